// An in-memory registry for unit tests, linked in place of the real one. Keys are known by
// their full names exactly as created; each operation can be made to fail.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

#include "tolbrisk/platform/registry.h"

namespace tolbrisk::testing {

struct FakeRegistry {
  // What opening Directory\shell yields; the reason goes with Refused and Unreadable.
  OpenStatus shellOpening = OpenStatus::Opened;
  std::u16string openReason;
  // What opening the user's own Directory\shell yields, with Refused's reason "Access is denied."
  OpenStatus userShellOpening = OpenStatus::Opened;
  // Full names whose creation fails, and keys whose default value can't be set.
  std::set<std::u16string> refuseToCreate;
  std::set<std::u16string> refuseToSet;
  // Keys whose closing says their changes could not be kept.
  std::set<std::u16string> refuseToClose;
  // Every key created or opened so far, by full name, with its default value where set.
  std::map<std::u16string, std::optional<std::u16string>> keys;
};

// The registry the fake functions work on; assign {} to start afresh.
FakeRegistry& fakeRegistry();

}  // namespace tolbrisk::testing
