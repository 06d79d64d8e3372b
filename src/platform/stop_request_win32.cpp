// Stop requests on Windows are the console's control events, which the system hands to a
// handler on a thread of its own.
#include <windows.h>

#include "tolbrisk/platform/console.h"
#include "tolbrisk/platform/stop_request.h"

namespace tolbrisk {
namespace {

constexpr DWORD kNoEvent = 0xFFFFFFFF;  // CTRL_C_EVENT is 0

std::atomic<bool> flag{false};
std::atomic<DWORD> firstEvent{kNoEvent};

BOOL WINAPI onControlEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  DWORD none = kNoEvent;
  firstEvent.compare_exchange_strong(none, event);
  flag.store(true);
  // A closed console ends the process as soon as this returns (or some seconds later at the
  // latest), so the handler waits here while the run writes its record and ends itself.
  if (event == CTRL_CLOSE_EVENT) Sleep(INFINITE);
  return TRUE;
}

}  // namespace

void catchStopRequests() {
  SetConsoleCtrlHandler(onControlEvent, TRUE);
}

void releaseStopRequests() {
  SetConsoleCtrlHandler(onControlEvent, FALSE);
}

const std::atomic<bool>& stopRequestFlag() {
  return flag;
}

std::u16string stopRequestName() {
  switch (firstEvent.load()) {
    case CTRL_C_EVENT:
      return u"Ctrl-C";
    case CTRL_BREAK_EVENT:
      return u"Ctrl-Break";
    case CTRL_CLOSE_EVENT:
      return u"closing the console window";
    default:
      return u"a console event";
  }
}

void endStoppedRun() {
  flushConsole();
  ExitProcess(130);
}

}  // namespace tolbrisk
