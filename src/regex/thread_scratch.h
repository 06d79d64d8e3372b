#pragma once

namespace tolbrisk::regex {

// A T of the calling thread's own (one for each type T), made at its first call and kept for the
// thread's life, for state reused from search to search. The thread holds it by a plain pointer,
// so that nothing is destroyed when the thread ends: in the Windows build the compiler's runtime
// emulates thread-local storage and frees a thread's block before the destructors of its
// thread_local objects run, so a -j worker that ended destroyed its state in freed memory and now
// and then crashed the run. The few a run makes go with the process.
template <class T>
T& threadScratch() {
  thread_local T* scratch = nullptr;
  if (scratch == nullptr) scratch = new T();
  return *scratch;
}

}  // namespace tolbrisk::regex
