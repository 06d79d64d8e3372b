// One run from banner to exit code.
#pragma once

#include <string>
#include <vector>

namespace tolbrisk {

// Returns the process exit code: 0 when the run reaches its end, 1 when a pattern is invalid,
// -1 when the Explorer shell key is not there.
int run(std::vector<std::u16string>& cmdArgs);

}  // namespace tolbrisk
