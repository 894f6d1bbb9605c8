// WorkerTeam: helpers sleep on a generation counter between passes; a pass hands out items
// through one atomic counter and ends when the last helper reports back.
#include "skeleton/worker_team.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <vector>

namespace rastovec::skeleton {

namespace {

// Waits until the value differs from `old` and returns it. Passes of a step follow each other
// within microseconds, and waking a sleeping thread takes tens of microseconds (far more on a
// busy machine), so the wait first checks for a while, giving the processor away between
// checks, and only then sleeps.
template <class T>
T AwaitChange(const std::atomic<T>& value, T old) {
    constexpr int kChecks = 256, kChecksBeforeYield = 32;
    for (int i = 0; i < kChecks; ++i) {
        const T now = value.load(std::memory_order_acquire);
        if (now != old) return now;
        if (i >= kChecksBeforeYield) std::this_thread::yield();
    }
    for (;;) {
        value.wait(old, std::memory_order_acquire);
        const T now = value.load(std::memory_order_acquire);
        if (now != old) return now;
    }
}

}  // namespace

WorkerTeam::WorkerTeam(int threads) : m_nMembers(std::max(1, threads)) {
    if (m_nMembers == 1) return;
    // One helper starts the others and then works too: the calling thread goes on at once, and
    // passes begun meanwhile are shared by the helpers that have started.
    try {
        m_first = std::thread([this] { StartOthersAndWork(); });
    } catch (const std::system_error&) {
        m_nMembers = 1;
    } catch (const std::bad_alloc&) {
        m_nMembers = 1;
    }
}

WorkerTeam::~WorkerTeam() {
    if (!m_first.joinable()) return;
    m_bStop.store(true, std::memory_order_relaxed);
    m_nGeneration.fetch_add(1, std::memory_order_release);
    m_nGeneration.notify_all();
    m_first.join();
}

void WorkerTeam::StartOthersAndWork() {
    std::vector<std::thread> others;
    try {
        others.reserve(static_cast<size_t>(m_nMembers - 2));
        for (int i = 2; i < m_nMembers && !m_bStop.load(std::memory_order_relaxed); ++i)
            others.emplace_back([this] { HelperLoop(); });
    } catch (const std::system_error&) {
        // The team works with the helpers it has.
    } catch (const std::bad_alloc&) {
    }
    HelperLoop();
    for (auto& helper : others) helper.join();
}

// Claims and runs items of pass `generation` until none is left. The job is read before each
// claim; the claim succeeds only while the pass is still the latest, and a job slot is
// rewritten only two passes later, after the claim word has moved on, so a successful claim
// always ran with its own pass's job.
void WorkerTeam::TakeItems(uint32_t generation) {
    const Job& job = m_jobs[generation % 2];
    for (;;) {
        const ItemCall call = job.call.load(std::memory_order_acquire);
        const void* body = job.body.load(std::memory_order_acquire);
        const int64_t count = job.count.load(std::memory_order_acquire);
        uint64_t claim = m_nClaim.load(std::memory_order_acquire);
        int64_t item = -1;
        while (static_cast<uint32_t>(claim >> 32) == generation && static_cast<int64_t>(claim & 0xFFFFFFFFu) < count) {
            if (m_nClaim.compare_exchange_weak(claim, claim + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
                item = static_cast<int64_t>(claim & 0xFFFFFFFFu);
                break;
            }
        }
        if (item < 0) return;
        call(body, item);
        if (m_nDone.fetch_add(1, std::memory_order_acq_rel) + 1 == count) m_nDone.notify_one();
    }
}

void WorkerTeam::HelperLoop() {
    uint32_t seen = 0;
    for (;;) {
        seen = AwaitChange(m_nGeneration, seen);
        if (m_bStop.load(std::memory_order_relaxed)) return;
        TakeItems(seen);
    }
}

void WorkerTeam::RunItems(int64_t count, ItemCall call, const void* body) {
    if (count <= 0) return;
    // The claim word holds an item number in 32 bits; passes hand out a few items a member.
    if (m_nMembers == 1 || count < 2 || count > int64_t{0x7FFFFFFF}) {
        for (int64_t i = 0; i < count; ++i) call(body, i);
        return;
    }
    const uint32_t generation = ++m_nPasses;
    Job& job = m_jobs[generation % 2];
    job.call.store(call, std::memory_order_release);
    job.body.store(body, std::memory_order_release);
    job.count.store(count, std::memory_order_release);
    m_nDone.store(0, std::memory_order_relaxed);
    m_nClaim.store(uint64_t{generation} << 32, std::memory_order_release);
    m_nGeneration.store(generation, std::memory_order_release);
    m_nGeneration.notify_all();
    TakeItems(generation);
    for (int64_t done = m_nDone.load(std::memory_order_acquire); done != count;)
        done = AwaitChange(m_nDone, done);
}

}  // namespace rastovec::skeleton
