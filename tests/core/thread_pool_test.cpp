// The shared pool: items taken as threads come free visit every item once and never give two
// threads running at once the same slot; a lower bound holds at once; team members run at once
// (a barrier across all of them passes, also with more members than the bound, beside another
// team and inside a member of one); parallel work inside a member finishes; a companion runs
// beside its caller; and when the system gives no thread, all of it runs on the calling thread.
#include "core/parallel.h"
#include "core/thread_pool.h"

#include "tests/support/worker_threads.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#if defined(__has_feature)
#define RASTOVEC_HAS_THREAD_SANITIZER __has_feature(thread_sanitizer)
#else
#define RASTOVEC_HAS_THREAD_SANITIZER 0
#endif

namespace rastovec::core {
namespace {

using rastovec::testing::ScopedWorkerThreads;

TEST(ThreadPool, ForEachItemVisitsEveryItemOnceWithSlotsOfItsOwn) {
    for (int threads : {1, 2, 5, 16}) {
        const ScopedWorkerThreads bound(16);
        constexpr int64_t kItems = 5000;
        std::vector<std::atomic<int>> visits(kItems);
        std::vector<std::atomic<int>> busy(static_cast<size_t>(threads));
        std::atomic<bool> shared{false}, outside{false};
        ForEachItem(kItems, threads, [&](int slot, int64_t item) {
            if (slot < 0 || slot >= threads) {
                outside = true;
                return;
            }
            if (busy[static_cast<size_t>(slot)].fetch_add(1) != 0) shared = true;
            ++visits[static_cast<size_t>(item)];
            busy[static_cast<size_t>(slot)].fetch_sub(1);
        });
        EXPECT_FALSE(outside) << threads;
        EXPECT_FALSE(shared) << threads;
        for (const auto& v : visits) ASSERT_EQ(v.load(), 1) << threads;
    }
}

TEST(ThreadPool, ALowerBoundHoldsAtOnce) {
    // Workers are started for eight threads first; then the bound of two counts at once.
    {
        const ScopedWorkerThreads eight(8);
        ParallelFor(0, 8000, 1, [](int64_t, int64_t) {});
    }
    const ScopedWorkerThreads two(2);
    for (int round = 0; round < 20; ++round) {
        std::mutex lock;
        std::set<std::thread::id> ids;
        ForEachItem(400, 16, [&](int, int64_t) {
            const std::lock_guard<std::mutex> hold(lock);
            ids.insert(std::this_thread::get_id());
        });
        ASSERT_LE(ids.size(), 2u) << round;
    }
}

// Every member of the team arrives at the barrier `rounds` times; returns the arrivals.
int MeetRounds(Team& team, int rounds) {
    std::atomic<int> arrivals{0};
    Barrier barrier(team.Size());
    team.RunMembers([&](int) {
        for (int r = 0; r < rounds; ++r) {
            ++arrivals;
            barrier.Wait();
        }
    });
    return arrivals.load();
}

TEST(ThreadPool, TeamMembersRunAtOnceBeyondTheBound) {
    const ScopedWorkerThreads one(1);
    Team team(6);
    ASSERT_EQ(team.Size(), 6);
    EXPECT_EQ(MeetRounds(team, 50), 6 * 50);
}

TEST(ThreadPool, TwoTeamsAndANestedOneMeetWithoutWaitingForEachOther) {
    const ScopedWorkerThreads four(4);
    Team outer(4), other(4);
    ASSERT_EQ(outer.Size(), 4);
    ASSERT_EQ(other.Size(), 4);
    std::atomic<int> inner{0}, visited{0};
    Barrier barrier(outer.Size());
    outer.RunMembers([&](int member) {
        barrier.Wait();
        if (member == 1) inner += MeetRounds(other, 10);
        if (member == 2) {
            Team nested(3);
            inner += MeetRounds(nested, 10);
        }
        // A parallel range inside a member: whatever workers are idle take part.
        ParallelFor(0, 1000, 1, [&](int64_t a, int64_t b) { visited += static_cast<int>(b - a); });
        barrier.Wait();
    });
    EXPECT_EQ(inner.load(), 4 * 10 + 3 * 10);
    EXPECT_EQ(visited.load(), 4 * 1000);
}

TEST(ThreadPool, TeamItemsAndRangesCoverEveryIndexOnce) {
    const ScopedWorkerThreads eight(8);
    Team team(5);
    for (int pass = 0; pass < 200; ++pass) {
        const int64_t count = 1 + pass * 7 % 300;
        std::vector<std::atomic<int>> visits(static_cast<size_t>(count));
        if (pass % 2) {
            team.Run(count, [&](int64_t i) { ++visits[static_cast<size_t>(i)]; });
        } else {
            team.RunRanges(count, 3, [&](int64_t a, int64_t b) {
                for (int64_t i = a; i < b; ++i) ++visits[static_cast<size_t>(i)];
            });
        }
        for (const auto& v : visits) ASSERT_EQ(v.load(), 1) << pass;
        // A job for every member between item passes, as the Stentiford step mixes them.
        if (pass % 10 == 0) {
            ASSERT_EQ(MeetRounds(team, 2), 2 * team.Size());
        }
    }
}

TEST(ThreadPool, ACompanionRunsBesideItsCaller) {
    const ScopedWorkerThreads one(1);
    // Each side waits for the other's step: only two threads at once get through.
    std::atomic<uint32_t> ping{0}, pong{0};
    auto body = [&] {
        for (uint32_t i = 1; i <= 100; ++i) {
            for (uint32_t seen = ping.load(); seen < i;) seen = AwaitChange(ping, seen);
            pong.store(i);
            pong.notify_one();
        }
    };
    Companion companion;
    ASSERT_TRUE(companion.Start(body));
    for (uint32_t i = 1; i <= 100; ++i) {
        ping.store(i);
        ping.notify_one();
        for (uint32_t seen = pong.load(); seen < i;) seen = AwaitChange(pong, seen);
    }
    companion.Join();
    EXPECT_EQ(pong.load(), 100u);
}

TEST(ThreadPool, WithoutThreadsFromTheSystemEverythingRunsOnTheCallingThread) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "an address-space limit stops the sanitizer itself";
#elif defined(__SANITIZE_THREAD__) || RASTOVEC_HAS_THREAD_SANITIZER
    GTEST_SKIP() << "the thread sanitizer starts no thread in a child of a process with threads";
#else
    // Workers made before the fork are not in the child: it starts a pool of its own.
    ParallelFor(0, 64, 1, [](int64_t, int64_t) {});
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The stacks of the parent's threads may wait for reuse in the child: a large team
        // takes them, and every worker there is, before the limit comes.
        SetWorkerThreads(8);
        const Team holder(64);
        uint64_t pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const rlim_t limit = static_cast<rlim_t>(pages * 4096 + (2u << 20));
        const rlimit as{limit, limit};
        if (::setrlimit(RLIMIT_AS, &as) != 0) ::_exit(3);
        Team team(4);
        if (team.Size() != 1) ::_exit(4);
        if (MeetRounds(team, 3) != 3) ::_exit(5);
        int items = 0;
        team.Run(10, [&](int64_t) { ++items; });
        ForEachItem(10, 8, [&](int slot, int64_t) { items += slot == 0 ? 1 : 100; });
        if (items != 20) ::_exit(6);
        int called = 0;
        auto body = [&] { ++called; };
        Companion companion;
        if (companion.Start(body) || called != 0) ::_exit(7);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

}  // namespace
}  // namespace rastovec::core
