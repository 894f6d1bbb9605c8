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
    m_bStop = true;
    m_nGeneration.fetch_add(1, std::memory_order_release);
    m_nGeneration.notify_all();
    for (auto& helper : m_helpers) helper.join();
}

void WorkerTeam::TakeItems() {
    for (int64_t i = m_nNext.fetch_add(1, std::memory_order_relaxed); i < m_nCount;
         i = m_nNext.fetch_add(1, std::memory_order_relaxed))
        m_pCall(m_pBody, i);
}

void WorkerTeam::HelperLoop() {
    uint32_t seen = 0;
    for (;;) {
        seen = AwaitChange(m_nGeneration, seen);
        if (m_bStop) return;
        TakeItems();
        if (m_nPending.fetch_sub(1, std::memory_order_acq_rel) == 1) m_nPending.notify_one();
    }
}

void WorkerTeam::RunItems(int64_t count, ItemCall call, const void* body) {
    if (count <= 0) return;
    if (m_helpers.empty() || count < 2) {
        for (int64_t i = 0; i < count; ++i) call(body, i);
        return;
    }
    // Every helper finished the previous pass before Run returned, so each one is waiting for
    // exactly this new generation.
    m_pCall = call;
    m_pBody = body;
    m_nCount = count;
    m_nNext.store(0, std::memory_order_relaxed);
    m_nPending.store(static_cast<int32_t>(m_helpers.size()), std::memory_order_relaxed);
    m_nGeneration.fetch_add(1, std::memory_order_release);
    m_nGeneration.notify_all();
    TakeItems();
    for (int32_t left = m_nPending.load(std::memory_order_acquire); left != 0;)
        left = AwaitChange(m_nPending, left);
}

}  // namespace rastovec::skeleton
