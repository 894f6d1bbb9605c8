// The Canny hysteresis with its checkpoints made beside the work. The chains are walked by one
// worker in the serial order without making checkpoints, only counting them, while the calling
// thread makes them as the counts come in; the bit rasters are built before the walk and the
// edge map written after it by every worker. The walk itself is the serial one, so its marks are
// those of the serial walk whatever the picture; only the checkpoints' number shows, and it is
// the same. A cancel among them leaves the rest to the caller, which walks again serially.
//
// Why one walker: a chain is short and its steps depend on each other, so the walk costs little
// more than the checkpoints it would make; making them on another thread at the same time halves
// the walk's time, where cutting the sets of cells apart for several walkers cost more than the
// walk itself.
#include "skeleton/canny_bit_raster.h"

#include "core/parallel.h"
#include "core/progress_dlg.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace rastovec::skeleton {

namespace {
constexpr int32_t kRowsPerTask = 64;
// Rows below which the threads cost more than they save.
constexpr int32_t kMinRows = 4 * kRowsPerTask;
// The calling thread and the walker. More threads would build and write a little sooner, but
// while they wait for the walk they slow the two that matter, whose memory they share.
constexpr int kMaxThreads = 2;
// Checkpoints the walker counts before it hands them to the calling thread.
constexpr int64_t kChecksPerHandOver = 2048;

// A moment's wait in a loop that waits for another thread.
inline void Pause() {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    __builtin_ia32_pause();
#endif
}

class PipelinedWalk {
public:
    PipelinedWalk(BitRaster& q, BitRaster& m, const BitRaster& s, int32_t rows, int32_t cols, core::CProgressDlg& dlg,
                  const ParallelRows& work)
        : m_q(q), m_m(m), m_s(s), m_nRows(rows), m_nCols(cols), m_dlg(dlg), m_work(work),
          m_nTasks((rows + kRowsPerTask - 1) / kRowsPerTask) {}

    ParallelOutcome Run(int64_t fixedChecks);

private:
    // One task (a band of rows to build, the walk, a band of rows to write), or false when none
    // is to be had now. The walk is taken only when `mayWalk`.
    bool Take(bool mayWalk);
    void Walk();
    bool Stopped() const { return m_bCancel.load(std::memory_order_relaxed); }
    bool Done() const { return m_nWritten.load() >= m_nTasks; }
    // The calling thread: one checkpoint when one is due; false when none is.
    bool MakeCheckpoint() {
        if (m_nMade >= m_nKnown.load(std::memory_order_acquire)) return false;
        ++m_nMade;
        if (m_dlg.CheckCancel()) m_bCancel = true;
        return true;
    }

    BitRaster& m_q;
    BitRaster& m_m;
    const BitRaster& m_s;
    const int32_t m_nRows, m_nCols;
    core::CProgressDlg& m_dlg;
    const ParallelRows& m_work;
    const int64_t m_nTasks;  // bands of rows, for building and for writing alike
    // The counters the workers take tasks by, the count the walker hands over and what only the
    // calling thread changes, each on its own line of memory.
    alignas(64) std::atomic<int64_t> m_nNextBuild{0}, m_nBuilt{0}, m_nNextWrite{0}, m_nWritten{0};
    std::atomic<bool> m_bWalkTaken{false}, m_bWalked{false};
    std::atomic<int> m_nWorkers{0};  // worker threads present
    alignas(64) std::atomic<int64_t> m_nKnown{0};  // checkpoints handed over
    alignas(64) int64_t m_nMade = 0;               // checkpoints made (calling thread only)
    std::atomic<bool> m_bCancel{false};
};

void PipelinedWalk::Walk() {
    int64_t counted = 0;
    // The seed rows' checkpoints are among the fixed ones; a chain's are counted and handed over
    // now and then. A cancel seen meanwhile ends the walk: it is walked again anyway.
    WalkSeeds<OwnBits>(
        m_q, m_m, m_s, m_nRows, m_nCols, [this] { return Stopped(); },
        [this, &counted] {
            if (++counted >= kChecksPerHandOver) {
                m_nKnown.fetch_add(counted, std::memory_order_release);
                counted = 0;
            }
            return false;
        });
    m_nKnown.fetch_add(counted, std::memory_order_release);
}

bool PipelinedWalk::Take(bool mayWalk) {
    // Each counter is read before it is taken, so that threads waiting for the walk only read
    // lines of memory that hardly change.
    if (m_nNextBuild.load(std::memory_order_relaxed) < m_nTasks) {
        const int64_t b = m_nNextBuild++;
        if (b >= m_nTasks) return true;
        const int32_t from = static_cast<int32_t>(b) * kRowsPerTask;
        m_work.build(from, std::min(m_nRows, from + kRowsPerTask));
        ++m_nBuilt;
        return true;
    }
    if (m_nBuilt.load() < m_nTasks) return false;
    if (!m_bWalked.load()) {
        if (!mayWalk || m_bWalkTaken.exchange(true)) return false;
        Walk();
        m_bWalked = true;
        return true;
    }
    if (m_nNextWrite.load(std::memory_order_relaxed) < m_nTasks) {
        const int64_t w = m_nNextWrite++;
        if (w >= m_nTasks) return true;
        const int32_t from = static_cast<int32_t>(w) * kRowsPerTask;
        m_work.write(from, std::min(m_nRows, from + kRowsPerTask));
        ++m_nWritten;
        return true;
    }
    return false;
}

ParallelOutcome PipelinedWalk::Run(int64_t fixedChecks) {
    m_nKnown = fixedChecks;
    const std::thread::id caller = std::this_thread::get_id();
    core::ParallelFor(0, std::clamp(core::WorkerThreads(), 1, kMaxThreads), 1, [&](int64_t, int64_t) {
        if (std::this_thread::get_id() != caller) {
            ++m_nWorkers;
            while (!Stopped() && !Done())
                if (!Take(true)) std::this_thread::yield();
            --m_nWorkers;
            return;
        }
        // The checkpoints come first; the calling thread builds and writes when none is due, and
        // walks only when no worker is there to do it.
        while (!Stopped()) {
            if (MakeCheckpoint()) continue;
            if (Done()) break;
            if (Take(m_nWorkers.load() == 0)) continue;
            // Waiting for the walker's next count: no yield, which may hand the processor to
            // another process for longer than the walker needs.
            Pause();
        }
    });
    while (!Stopped() && MakeCheckpoint()) {
    }
    ParallelOutcome out;
    out.made = m_nMade;
    out.cancelled = Stopped();
    out.complete = !out.cancelled;
    return out;
}
}  // namespace

bool HysteresisBesideCheckpoints(int32_t rows) { return core::WorkerThreads() >= 2 && rows >= kMinRows; }

ParallelOutcome WalkChainsInParallel(BitRaster& q, BitRaster& m, const BitRaster& s, int32_t rows, int32_t cols,
                                     int64_t fixedChecks, core::CProgressDlg& dlg, const ParallelRows& work) {
    PipelinedWalk walk(q, m, s, rows, cols, dlg, work);
    return walk.Run(fixedChecks);
}

}  // namespace rastovec::skeleton
