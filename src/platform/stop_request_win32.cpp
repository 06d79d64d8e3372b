// Stop requests on Windows are the console's control events, which the system hands to a
// handler on a thread of its own.
#include <windows.h>

#include "tolbrisk/platform/console.h"
#include "tolbrisk/platform/stop_request.h"

namespace tolbrisk {
namespace {

constexpr DWORD kNoEvent = 0xFFFFFFFF;  // CTRL_C_EVENT is 0

std::atomic<bool> flag{false};
std::atomic<bool> catching{false};
std::atomic<DWORD> firstEvent{kNoEvent};

// The system calls the handlers one by one on a thread of its own, holding the lock that
// SetConsoleCtrlHandler takes, so the handler is installed once and never removed: released, it
// passes events on to the system's default, which ends the process as before.
BOOL WINAPI onControlEvent(DWORD event) {
  if (!catching.load()) return FALSE;
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  DWORD none = kNoEvent;
  firstEvent.compare_exchange_strong(none, event);
  flag.store(true);
  // The run ends the process itself once it has written its record, killing this thread, so the
  // handler waits here for that instead of returning. A thread that returns is on its way out
  // while the run ends the process, and a thread killed on that way (under Wine inside the C
  // library's thread exit, while it loads its unwinder) leaves a lock held that the process's
  // own exit then waits for until the Wine server kills the process. Waiting also keeps a closed
  // console from ending the process as soon as the handler returns, before the record is whole.
  Sleep(INFINITE);
  return TRUE;
}

}  // namespace

void catchStopRequests() {
  static const BOOL installed = SetConsoleCtrlHandler(onControlEvent, TRUE);
  catching.store(installed != FALSE);
}

void releaseStopRequests() {
  catching.store(false);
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
