// The threads that one parallel loop may use, and the fork-join that every such loop goes through: the
// calling thread works, and helpers come from the shared thread pool, so that a loop started inside a
// pool task never puts more threads on the cores than the pool has.
#pragma once

#include <cstddef>
#include <functional>

namespace parallel {

// The most threads one loop uses, the calling thread included: the machine's, at most eight. Eight
// threads already bring a scan of a cached file to the speed of the copy out of the page cache; more
// only load a shared machine.
int threadBudget();

// Runs `work` on the calling thread and at the same time on up to `threads` - 1 helpers from the shared
// pool, and returns once every call has returned. A helper that has not started when the calling
// thread's call returns is withdrawn (the pool may be busy), so `work` must take its items from shared
// state and return when none is left: the calling thread alone may do them all.
void join(int threads, const std::function<void()> &work);

// work(i) once for every i in [0, count), on up to `threads` threads as join() runs them.
void forEach(std::size_t count, int threads, const std::function<void(std::size_t)> &work);

} // namespace parallel
