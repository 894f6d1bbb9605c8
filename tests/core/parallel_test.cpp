// ParallelFor: every index of the range is visited exactly once, with threads and without, and
// also when the system cannot give the threads (their ranges then run on the calling thread).
#include "core/parallel.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <vector>

namespace rastovec::core {
namespace {

// Visits [0, n) with the given bound and says whether every index was visited once.
bool VisitsEachIndexOnce(int64_t n, int threads) {
    const int before = WorkerThreads();
    SetWorkerThreads(threads);
    std::vector<int> visits(static_cast<size_t>(n), 0);
    ParallelFor(0, n, 1, [&visits](int64_t a, int64_t b) {
        for (int64_t i = a; i < b; ++i) ++visits[static_cast<size_t>(i)];
    });
    SetWorkerThreads(before);
    for (int v : visits)
        if (v != 1) return false;
    return true;
}

TEST(ParallelFor, VisitsEveryIndexOnce) {
    for (int threads : {1, 2, 7, 16})
        for (int64_t n : {1, 5, 16, 1000}) EXPECT_TRUE(VisitsEachIndexOnce(n, threads)) << threads << " " << n;
}

TEST(ParallelFor, ThreadsTheSystemRefusesRunOnTheCallingThread) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "an address-space limit stops the sanitizer itself";
#else
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Room for no thread stack at all: the address space as it is plus two megabytes.
        std::vector<int> visits(4096, 0);
        uint64_t pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const rlim_t limit = static_cast<rlim_t>(pages * 4096 + (2u << 20));
        const rlimit as{limit, limit};
        if (::setrlimit(RLIMIT_AS, &as) != 0) ::_exit(3);
        SetWorkerThreads(8);
        ParallelFor(0, 4096, 1, [&visits](int64_t a, int64_t b) {
            for (int64_t i = a; i < b; ++i) ++visits[static_cast<size_t>(i)];
        });
        for (int v : visits)
            if (v != 1) ::_exit(1);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the loop ended the process (signal " << WTERMSIG(status) << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

}  // namespace
}  // namespace rastovec::core
