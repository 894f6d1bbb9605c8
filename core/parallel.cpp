// Worker threads: a bound and a blocking parallel loop over ranges, on the shared pool.
#include "core/parallel.h"

#include "core/thread_pool.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace rastovec::core {

namespace {
std::atomic<int> g_nThreads{0};  // 0: not set, use the hardware's count
}

int WorkerThreads() {
    if (const int n = g_nThreads.load(std::memory_order_relaxed); n > 0) return n;
    const unsigned hw = std::thread::hardware_concurrency();
    return hw ? static_cast<int>(hw) : 1;
}

void SetWorkerThreads(int count) { g_nThreads.store(std::max(1, count), std::memory_order_relaxed); }

void ParallelFor(int64_t begin, int64_t end, int64_t minPerThread,
                 const std::function<void(int64_t, int64_t)>& body) {
    const int64_t n = end - begin;
    if (n <= 0) return;
    const int64_t threads = std::min<int64_t>(WorkerThreads(), n / std::max<int64_t>(1, minPerThread));
    if (threads <= 1) {
        body(begin, end);
        return;
    }
    // The same ranges whichever threads take them (workers the pool cannot give leave theirs
    // to the others): range t of `threads` nearly equal ones, the first n % threads one longer.
    const int64_t chunk = n / threads;
    const int64_t extra = n % threads;
    ForEachItem(threads, static_cast<int>(threads), [&](int, int64_t t) {
        const int64_t from = begin + t * chunk + std::min(t, extra);
        body(from, from + chunk + (t < extra ? 1 : 0));
    });
}

}  // namespace rastovec::core
