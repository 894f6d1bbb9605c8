// WorkAhead: a thinning step's work on a pool worker of its own, ahead of its checkpoints. A
// step polls once per row or column of every scan or pass, millions of times on a large
// picture; run after each other, the polls and the work add up, run side by side only the
// longer of the two counts. The checkpoints stay on the calling thread, the same in the same
// order as without the worker: the work runs each scan whole and publishes the first row where
// it removed a cell, which tells the polling thread everything it needs of the scan (whether a
// scan cut short by a cancel before row `end` would have removed a cell is whether that row is
// below `end`).
#pragma once

#include "core/thread_pool.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>

namespace rastovec::skeleton {

// Work: Load() before the first scan, Scan() -> the first row where the scan removed a cell or
// NoRemoval() when it removed none, Finish() after a scan that removed none.
template <class Work>
class WorkAhead {
public:
    explicit WorkAhead(Work& work) : m_work(work) {}
    ~WorkAhead() {
        Stop();
        Finish();
    }
    WorkAhead(const WorkAhead&) = delete;
    WorkAhead& operator=(const WorkAhead&) = delete;

    // False when the system gives no thread; the caller then does the work itself.
    bool Start() { return m_worker.Start(m_run); }
    // What Work::Scan returned for scan `index` (0 for the first); waits for it to end. Scans
    // must be asked for in order; asking for one lets the work run on past it.
    int32_t FirstRemoval(int32_t index) {
        for (int32_t done = m_nDone.load(std::memory_order_acquire); done <= index;)
            done = core::AwaitChange(m_nDone, done);
        const int32_t first = m_firstRemoval[static_cast<size_t>(index) % kAhead];
        m_nAsked.store(index + 1, std::memory_order_release);
        // A work held up is woken every half window: it has half a window of scans left to
        // run then, and this thread is spared a wake-up call per scan.
        if ((index + 1) % (kAhead / 2) == 0) m_nAsked.notify_one();
        return first;
    }
    // Ends the work at its next scan (after a cancel); what it leaves is then never read.
    void Stop() {
        m_bStop.store(true, std::memory_order_relaxed);
        m_nAsked.store(std::numeric_limits<int32_t>::max(), std::memory_order_release);
        m_nAsked.notify_one();
    }
    // Waits for the work to end; after that the caller may use what the work used again.
    void Finish() { m_worker.Join(); }

private:
    // The work runs at most this many scans ahead, so that the outcome of every scan not yet
    // polled is still held.
    static constexpr int32_t kAhead = 64;

    void Run() {
        m_work.Load();
        const int32_t none = m_work.NoRemoval();
        for (int32_t scan = 0; !m_bStop.load(std::memory_order_relaxed); ++scan) {
            // The slot of scan - kAhead is free once that scan was asked for.
            for (int32_t asked = m_nAsked.load(std::memory_order_acquire); asked <= scan - kAhead;)
                asked = core::AwaitChange(m_nAsked, asked);
            if (m_bStop.load(std::memory_order_relaxed)) return;
            const int32_t first = m_work.Scan();
            m_firstRemoval[static_cast<size_t>(scan) % kAhead] = first;
            m_nDone.store(scan + 1, std::memory_order_release);
            m_nDone.notify_one();
            if (first == none) break;
        }
        if (!m_bStop.load(std::memory_order_relaxed)) m_work.Finish();
    }

    Work& m_work;
    std::function<void()> m_run = [this] { Run(); };
    int32_t m_firstRemoval[kAhead] = {};
    std::atomic<int32_t> m_nDone{0};   // scans ended
    std::atomic<int32_t> m_nAsked{0};  // scans asked for
    std::atomic<bool> m_bStop{false};
    core::Companion m_worker;  // last: it is joined before the members its call uses go
};

}  // namespace rastovec::skeleton
