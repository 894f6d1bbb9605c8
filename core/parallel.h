// Worker threads for kernels whose rows are independent, on the shared pool (thread_pool.h).
// The batch front end and the desktop set the bound once; 1 means no worker threads at all
// (everything on the calling thread).
// Workers never touch the platform layer: progress and Cancel stay on the calling thread.
#pragma once

#include <cstdint>
#include <functional>

namespace rastovec::core {

// Number of threads kernels may use (default: every core of the machine).
int WorkerThreads();
void SetWorkerThreads(int count);  // values below 1 mean 1

// Calls body(begin, end) on disjoint sub-ranges covering [begin, end), in parallel when the
// range is at least minPerThread long per thread; returns when all have finished.
void ParallelFor(int64_t begin, int64_t end, int64_t minPerThread,
                 const std::function<void(int64_t, int64_t)>& body);

}  // namespace rastovec::core
