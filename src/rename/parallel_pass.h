// Folders taken several at once (-j): each folder by one worker, which takes its files in order
// as a one-thread run does, and every line written by the calling thread in folder order.
#pragma once

#include <cstdint>
#include <functional>

namespace tolbrisk {

// How many folders past the first one not yet written the workers may begin, for each worker:
// what a run holds in memory, and what a kill can leave unwritten, however many folders wait.
inline constexpr std::uint32_t kFoldersAheadPerWorker = 4;

// Calls passFolder(worker, folder) once for each folder from 0 to folderCount - 1, on `workers`
// threads (worker from 0 to workers - 1, one thread each), a worker's folders in rising order.
// The lines a folder writes are held and written here once the folders before it are, with
// flushConsoleWhenDue after each. Once a stop is requested no folder is begun; the ones begun
// end as passFolder ends them, and their lines are written. An exception a folder throws is
// thrown here once every worker has ended, the lines of the folders before it written.
void passFoldersInParallel(std::uint32_t folderCount, int workers,
                           const std::function<void(int worker, std::uint32_t folder)>& passFolder);

}  // namespace tolbrisk
