#include "parallel_pass.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "tolbrisk/platform/console.h"
#include "tolbrisk/platform/stop_request.h"

namespace tolbrisk {
namespace {

struct FolderSlot {
  CapturedLines lines;  // the worker's until done, then the writer's until written
  bool done = false;
};

struct Schedule {
  std::uint32_t folderCount = 0;
  std::uint32_t window = 0;  // how many folders may be begun and not yet written
  std::mutex mutex;
  std::condition_variable changed;  // a folder was begun, done or written, or a worker ended
  std::uint32_t begun = 0;
  std::uint32_t written = 0;
  int running = 0;
  std::exception_ptr failure;
  std::vector<FolderSlot> slots;  // folder f's is slots[f % window]
};

// The next folder for a worker to take, once the window has room for it; none when every folder
// is taken, a stop was requested or a folder failed. A worker that waits here waits for the
// writer, which waits only for folders under way.
bool beginFolder(Schedule& schedule, std::uint32_t& folder) {
  std::unique_lock lock(schedule.mutex);
  schedule.changed.wait(lock, [&] {
    return schedule.begun < schedule.written + schedule.window || schedule.begun == schedule.folderCount ||
           stopRequested() || schedule.failure;
  });
  if (schedule.begun == schedule.folderCount || stopRequested() || schedule.failure) return false;
  folder = schedule.begun++;
  return true;
}

void work(Schedule& schedule, int worker, const std::function<void(int, std::uint32_t)>& passFolder) {
  std::uint32_t folder = 0;
  while (beginFolder(schedule, folder)) {
    FolderSlot& slot = schedule.slots[folder % schedule.window];
    std::exception_ptr failure;
    captureLines(&slot.lines);
    try {
      passFolder(worker, folder);
    } catch (...) {
      failure = std::current_exception();
    }
    captureLines(nullptr);
    {
      const std::lock_guard lock(schedule.mutex);
      slot.done = true;
      if (failure && !schedule.failure) schedule.failure = failure;
    }
    schedule.changed.notify_all();
  }
  {
    const std::lock_guard lock(schedule.mutex);
    --schedule.running;
  }
  schedule.changed.notify_all();
}

// Writes the folders' lines in folder order as each is done, until every folder begun is written.
void writeInOrder(Schedule& schedule) {
  while (schedule.written < schedule.folderCount) {
    FolderSlot& slot = schedule.slots[schedule.written % schedule.window];
    {
      std::unique_lock lock(schedule.mutex);
      schedule.changed.wait(lock, [&] { return slot.done || schedule.running == 0; });
      if (!slot.done) return;  // never begun: the workers stopped before it
    }
    writeCaptured(slot.lines);
    flushConsoleWhenDue();  // every line so far names a move finished
    {
      const std::lock_guard lock(schedule.mutex);
      slot.done = false;
      ++schedule.written;
    }
    schedule.changed.notify_all();
  }
}

}  // namespace

void passFoldersInParallel(std::uint32_t folderCount, int workers,
                           const std::function<void(int worker, std::uint32_t folder)>& passFolder) {
  Schedule schedule;
  schedule.folderCount = folderCount;
  schedule.window = kFoldersAheadPerWorker * static_cast<std::uint32_t>(workers);
  schedule.slots = std::vector<FolderSlot>(schedule.window);
  schedule.running = workers;
  std::vector<std::thread> threads;
  threads.reserve(static_cast<size_t>(workers));
  for (int worker = 0; worker < workers; ++worker) {
    threads.emplace_back(work, std::ref(schedule), worker, std::cref(passFolder));
  }
  writeInOrder(schedule);
  for (std::thread& thread : threads) thread.join();
  if (schedule.failure) std::rethrow_exception(schedule.failure);
}

}  // namespace tolbrisk
