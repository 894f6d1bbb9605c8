// Worker threads: a bound and a blocking parallel loop over ranges.
#include "core/parallel.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace rastovec::core {

namespace {
int g_nThreads = 0;  // 0: not set, use the hardware's count
}

int WorkerThreads() {
    if (g_nThreads > 0) return g_nThreads;
    const unsigned hw = std::thread::hardware_concurrency();
    return hw ? static_cast<int>(hw) : 1;
}

void SetWorkerThreads(int count) { g_nThreads = std::max(1, count); }

void ParallelFor(int64_t begin, int64_t end, int64_t minPerThread,
                 const std::function<void(int64_t, int64_t)>& body) {
    const int64_t n = end - begin;
    if (n <= 0) return;
    int64_t threads = std::min<int64_t>(WorkerThreads(), n / std::max<int64_t>(1, minPerThread));
    if (threads <= 1) {
        body(begin, end);
        return;
    }
    std::vector<std::thread> pool;
    pool.reserve(static_cast<size_t>(threads - 1));
    // Every thread started is joined on every way out, also when a body throws.
    struct Joiner {
        std::vector<std::thread>& threads;
        ~Joiner() {
            for (auto& th : threads)
                if (th.joinable()) th.join();
        }
    } joiner{pool};
    const int64_t chunk = n / threads;
    const int64_t extra = n % threads;
    int64_t from = begin;
    for (int64_t t = 0; t < threads; ++t) {
        const int64_t to = from + chunk + (t < extra ? 1 : 0);
        if (t == threads - 1) {
            body(from, to);
        } else {
            // A thread the system cannot give (no memory for its stack, a process limit): its
            // range runs here instead; the ranges are independent, so the result is the same.
            try {
                pool.emplace_back(body, from, to);
            } catch (const std::system_error&) {
                body(from, to);
            } catch (const std::bad_alloc&) {
                body(from, to);
            }
        }
        from = to;
    }
}

}  // namespace rastovec::core
