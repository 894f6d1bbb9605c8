// WorkerTeam: helpers sleep on a generation counter between passes; a pass hands out items
// through one atomic counter and ends when the last helper reports back.
#include "skeleton/worker_team.h"

#include <new>
#include <system_error>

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

WorkerTeam::WorkerTeam(int threads) {
    if (threads <= 1) return;
    try {
        m_helpers.reserve(static_cast<size_t>(threads - 1));
    } catch (const std::bad_alloc&) {
        return;
    }
    for (int i = 1; i < threads; ++i) {
        try {
            m_helpers.emplace_back([this] { HelperLoop(); });
        } catch (const std::system_error&) {
            break;
        } catch (const std::bad_alloc&) {
            break;
        }
    }
}

WorkerTeam::~WorkerTeam() {
    if (m_helpers.empty()) return;
    m_bStop.store(true, std::memory_order_relaxed);
    m_nGeneration.fetch_add(1, std::memory_order_release);
    m_nGeneration.notify_all();
    for (auto& helper : m_helpers) helper.join();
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
    if (m_helpers.empty() || count < 2 || count > int64_t{0x7FFFFFFF}) {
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
