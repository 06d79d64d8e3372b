#include "program_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

extern char** environ;

namespace tolbrisk::e2e {
namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void failSystemCall(const char* what) {
  throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

// The test's environment with the run's entries replacing those of the same name.
std::vector<std::string> environmentFor(const ProgramRun& run) {
  std::vector<std::string> entries;
  for (char** e = environ; *e != nullptr; ++e) entries.emplace_back(*e);
  for (const std::string& entry : run.environment) {
    const std::string name = entry.substr(0, entry.find('=') + 1);
    std::erase_if(entries, [&](const std::string& old) { return old.starts_with(name); });
    entries.push_back(entry);
  }
  return entries;
}

// Runs in the child after fork: only async-signal-safe calls from here on.
[[noreturn]] void execProgram(const ProgramRun& run, char* const* argv, char* const* envp) {
  if (!run.workingDirectory.empty() && chdir(run.workingDirectory.c_str()) != 0) _exit(126);
  // The test runner may have blocked or ignored signals; the program starts with defaults.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT}) signal(s, SIG_DFL);
  execve(run.program.c_str(), argv, envp);
  _exit(127);
}

// Forks and execs the program; `prepareChild` arranges its standard streams first.
template <typename PrepareChild>
pid_t startProgram(const ProgramRun& run, PrepareChild prepareChild) {
  std::vector<std::string> args{run.program};
  args.insert(args.end(), run.arguments.begin(), run.arguments.end());
  std::vector<std::string> env = environmentFor(run);
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  for (std::string& e : env) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) failSystemCall("fork");
  if (pid == 0) {
    prepareChild();
    execProgram(run, argv.data(), envp.data());
  }
  return pid;
}

void recordExit(int status, ProgramResult& result) {
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
}

// Kills the program when the deadline has passed; true once it has ended (status recorded).
bool reapIfEnded(pid_t pid, Clock::time_point deadline, ProgramResult& result) {
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) == pid) {
    recordExit(status, result);
    return true;
  }
  if (Clock::now() < deadline) return false;
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  result.timedOut = true;
  result.exitCode = -1;
  result.signal = 0;
  return true;
}

// Appends what fd has to offer now; false at end of file or on an error (EIO: the other side
// of a terminal has closed).
bool readAvailable(int fd, std::string& into) {
  char buffer[4096];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n > 0) into.append(buffer, static_cast<size_t>(n));
  return n > 0 || (n < 0 && (errno == EAGAIN || errno == EINTR));
}

void writeAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failSystemCall("write to the program");
    done += static_cast<size_t>(n);
  }
}

void setNonBlocking(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

bool sameMode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Reads a non-blocking fd until nothing more is there.
void drain(int fd, std::string& into) {
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) into.append(buffer, static_cast<size_t>(n));
}

// Reading key by key: no line editing and no echo by the terminal.
bool isRaw(int terminal) {
  termios mode{};
  return tcgetattr(terminal, &mode) == 0 && (mode.c_lflag & (ICANON | ECHO)) == 0;
}

// Whatever is still queued on the terminal's input after the program has gone.
std::string drainInput(int slave) {
  termios mode{};
  tcgetattr(slave, &mode);
  mode.c_lflag &= ~static_cast<tcflag_t>(ICANON);
  mode.c_cc[VMIN] = 0;
  mode.c_cc[VTIME] = 0;
  tcsetattr(slave, TCSANOW, &mode);
  setNonBlocking(slave);
  std::string unread;
  drain(slave, unread);
  return unread;
}

}  // namespace

std::string tolbriskPath() {
  return TOLBRISK_EXE;
}

ProgramResult runProgram(const ProgramRun& run) {
  int in[2] = {-1, -1}, out[2], err[2];
  if ((run.input && pipe2(in, O_CLOEXEC) != 0) || pipe2(out, O_CLOEXEC) != 0 ||
      pipe2(err, O_CLOEXEC) != 0) {
    failSystemCall("pipe");
  }
  const pid_t pid = startProgram(run, [&] {
    const int stdinFd = run.input ? in[0] : open("/dev/null", O_RDONLY);
    dup2(stdinFd, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
  });
  close(out[1]);
  close(err[1]);
  if (run.input) close(in[0]);

  ProgramResult result;
  const Clock::time_point deadline = Clock::now() + run.timeout;
  std::string pending = run.input.value_or("");
  int inFd = in[1];
  if (inFd >= 0) setNonBlocking(inFd);
  if (inFd >= 0 && pending.empty()) close(std::exchange(inFd, -1));
  bool outOpen = true, errOpen = true;
  signal(SIGPIPE, SIG_IGN);  // a program that stops reading must not end the test

  while (outOpen || errOpen) {
    pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {inFd, POLLOUT, 0}};
    if (!outOpen) fds[0].fd = -1;
    if (!errOpen) fds[1].fd = -1;
    poll(fds, 3, 50);
    if (fds[0].revents != 0) outOpen = readAvailable(out[0], result.output);
    if (fds[1].revents != 0) errOpen = readAvailable(err[0], result.errorOutput);
    if (inFd >= 0 && fds[2].revents != 0) {
      const ssize_t n = write(inFd, pending.data(), pending.size());
      if (n > 0) pending.erase(0, static_cast<size_t>(n));
      if (pending.empty() || (n < 0 && errno == EPIPE)) close(std::exchange(inFd, -1));
    }
    if (Clock::now() >= deadline) break;
  }
  if (inFd >= 0) close(inFd);
  while (!reapIfEnded(pid, deadline, result)) poll(nullptr, 0, 10);
  close(out[0]);
  close(err[0]);
  return result;
}

ProgramResult runOnTerminal(const ProgramRun& run) {
  int master = -1, slave = -1;
  winsize size{24, 80, 0, 0};
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) failSystemCall("openpty");
  fcntl(master, F_SETFD, FD_CLOEXEC);
  termios before{};
  tcgetattr(slave, &before);

  ProgramResult result;
  for (; result.stepsSent < run.keys.size(); ++result.stepsSent) {
    const KeyStep& step = run.keys[result.stepsSent];
    if (!step.after.empty() || step.awaitRawMode || step.signal != 0) break;
    writeAll(master, step.keys);
  }

  const pid_t pid = startProgram(run, [&] {
    if (login_tty(slave) != 0) _exit(125);
  });
  // Only the master: the slave's open file is shared with the program, which reads it blocking.
  setNonBlocking(master);

  const Clock::time_point deadline = Clock::now() + run.timeout;
  size_t searchFrom = 0;  // each step looks only at output written after the previous match
  for (;;) {
    pollfd fd{master, POLLIN, 0};
    poll(&fd, 1, 20);
    if (fd.revents != 0) readAvailable(master, result.output);
    while (result.stepsSent < run.keys.size()) {
      const KeyStep& step = run.keys[result.stepsSent];
      std::string after = step.after;  // the terminal turns each LF into CR LF
      replaceAll(after, "\n", "\r\n");
      const size_t at = result.output.find(after, searchFrom);
      if (at == std::string::npos || (step.awaitRawMode && !isRaw(slave))) break;
      searchFrom = at + after.size();
      writeAll(master, step.keys);
      if (step.signal != 0) kill(pid, step.signal);
      ++result.stepsSent;
    }
    if (reapIfEnded(pid, deadline, result)) break;
  }
  // The harness holds the terminal open, so what the program wrote last is still queued.
  drain(master, result.output);
  termios after{};
  tcgetattr(slave, &after);
  result.terminalModeRestored = sameMode(before, after);
  result.unreadInput = drainInput(slave);
  replaceAll(result.output, "\r\n", "\n");
  close(master);
  close(slave);
  return result;
}

ProgramResult runToFileAndSignal(const ProgramRun& run, const std::filesystem::path& outputFile,
                                 const std::string& after, int signal) {
  return runToFileAndThen(run, outputFile, after, [signal](pid_t pid) { kill(pid, signal); });
}

ProgramResult runToFileAndThen(const ProgramRun& run, const std::filesystem::path& outputFile,
                               const std::string& after, const std::function<void(pid_t)>& act) {
  const int out = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) failSystemCall("open the output file");
  const pid_t pid = startProgram(run, [&] {
    dup2(open("/dev/null", O_RDONLY), 0);
    dup2(out, 1);
    dup2(out, 2);
  });
  close(out);

  ProgramResult result;
  const Clock::time_point deadline = Clock::now() + run.timeout;
  bool signalled = false;
  while (!reapIfEnded(pid, deadline, result)) {
    if (!signalled && readFile(outputFile).find(after) != std::string::npos) {
      act(pid);
      signalled = true;
    }
    poll(nullptr, 0, 10);
  }
  result.output = readFile(outputFile);
  return result;
}

}  // namespace tolbrisk::e2e
