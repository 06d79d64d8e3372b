// A request from outside to stop the run: Ctrl-C, SIGTERM or SIGHUP on Linux; Ctrl-C,
// Ctrl-Break or closing the console window on Windows. While requests are caught they only raise
// a flag, and the run ends itself at a safe point, its record whole; at other times they end the
// process as the system's defaults do.
#pragma once

#include <atomic>
#include <string>

namespace tolbrisk {

// From now on a request raises the flag instead of ending the process. A signal the program was
// started to ignore (nohup, a background job) stays ignored.
void catchStopRequests();

// Requests end the process again as they did before catchStopRequests. The flag stays as it is,
// so a request that came just before is still seen.
void releaseStopRequests();

// Raised by the first request caught, never lowered: for the regex engine to watch.
const std::atomic<bool>& stopRequestFlag();

inline bool stopRequested() {
  return stopRequestFlag().load(std::memory_order_relaxed);
}

// What asked the run to stop, for its message: "Ctrl-C", "SIGTERM", "Ctrl-Break" and so on.
std::u16string stopRequestName();

// Writes what the console holds and ends the process as the request asked: on Linux by the same
// signal, its default action restored (so a shell sees 130 after Ctrl-C); on Windows with exit
// code 130.
[[noreturn]] void endStoppedRun();

}  // namespace tolbrisk
