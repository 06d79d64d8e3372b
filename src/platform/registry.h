// HKEY_CLASSES_ROOT of the Windows registry: the real one on Windows, a hive file of our own
// elsewhere.
#pragma once

namespace tolbrisk {}  // namespace tolbrisk
