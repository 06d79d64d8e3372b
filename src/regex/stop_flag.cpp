// The one flag outside the engine that it watches while it runs; see watchStopFlag.
#include "stop_flag.h"

#include "tolbrisk/regex/dotnet_regex.h"

namespace tolbrisk::regex {
namespace {

std::atomic<const std::atomic<bool>*> watched{nullptr};

}  // namespace

void watchStopFlag(const std::atomic<bool>* flag) {
  watched.store(flag);
}

bool stopFlagRaised() {
  const std::atomic<bool>* flag = watched.load(std::memory_order_relaxed);
  return flag != nullptr && flag->load(std::memory_order_relaxed);
}

}  // namespace tolbrisk::regex
