// Stop requests on Linux are the signals a terminal or a service manager sends to end a program.
#include <signal.h>
#include <unistd.h>

#include <iterator>

#include "tolbrisk/platform/console.h"
#include "tolbrisk/platform/stop_request.h"

namespace tolbrisk {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<bool> flag{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is raised in a signal handler");
volatile sig_atomic_t firstSignal = 0;
struct sigaction previous[std::size(kStopSignals)];

void onStopSignal(int signalNumber) {
  if (firstSignal == 0) firstSignal = signalNumber;
  flag.store(true);
}

}  // namespace

void catchStopRequests() {
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // a write or a rename under way goes on as if nothing had come
  for (size_t i = 0; i < std::size(kStopSignals); ++i) {
    sigaction(kStopSignals[i], nullptr, &previous[i]);
    if (previous[i].sa_handler != SIG_IGN) sigaction(kStopSignals[i], &action, nullptr);
  }
}

void releaseStopRequests() {
  for (size_t i = 0; i < std::size(kStopSignals); ++i) {
    if (previous[i].sa_handler != SIG_IGN) sigaction(kStopSignals[i], &previous[i], nullptr);
  }
}

const std::atomic<bool>& stopRequestFlag() {
  return flag;
}

std::u16string stopRequestName() {
  switch (firstSignal) {
    case SIGINT:
      return u"Ctrl-C";
    case SIGTERM:
      return u"SIGTERM";
    case SIGHUP:
      return u"SIGHUP";
    default:
      return u"a signal";
  }
}

void endStoppedRun() {
  flushConsole();
  const int signalNumber = firstSignal != 0 ? firstSignal : SIGINT;
  signal(signalNumber, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signalNumber);
  _exit(128 + signalNumber);  // not reached: the signal's default action ends the process
}

}  // namespace tolbrisk
