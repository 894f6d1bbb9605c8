// The chain walk of the Canny hysteresis on worker threads. A chain moves only through cells of
// Q that touch each other (8-neighbourhood), so the chains of one connected set of Q cells never
// read or mark a cell of another set: the serial walk is, set by set, the walk of that set's
// seeds in reading order, and sets can be walked at the same time in any order. The work:
//
//   1. The rows are cut into bands, one per worker. Each worker cuts the Q cells of its band's
//      rows into runs (cells side by side in a row) and joins the runs that touch within the band
//      into sets. A set that does not reach the band's first or last row is complete: its seeds'
//      chains are walked at once, as the seeds come in reading order. The seeds of a set that does
//      reach them are put aside, with their set, in reading order: the set may go on in the next
//      band.
//   2. The sets are joined across each band border where their runs touch, and the seeds put
//      aside are grouped by joined set, each group still in reading order.
//   3. The groups are walked on the workers, the largest first; bytes of the bit rasters are now
//      shared between workers, so every access to them is atomic.
//
// The chains' checkpoints are counted as they are walked, and the calling thread makes them as
// the counts come in, while the workers walk on (the calling thread walks too when it has
// nothing to make). Only their number shows, so they may be made in any order; a cancel among
// them leaves the rest to the caller.
#include "skeleton/canny_bit_raster.h"

#include "core/parallel.h"
#include "core/progress_dlg.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <numeric>
#include <thread>
#include <vector>

namespace rastovec::skeleton {

namespace {
constexpr int32_t kMinRowsPerBand = 32;
constexpr int kBandsPerWorker = 3;
constexpr int kMaxWorkers = 4;  // the calling thread among them
// Checkpoints a worker counts before it hands them to the calling thread.
constexpr int64_t kChecksPerHandOver = 4096;
constexpr uint32_t kNone = UINT32_MAX;

// A run: the Q cells c0 ... c1 of one row. A run touches a run of the row above or below
// (8-neighbourhood) when each starts at most one column after the other ends.
struct Span {
    int32_t c0, c1;
};

// Union-find over indices, the smaller index the root.
class Sets {
public:
    void Resize(size_t n) {
        m_parent.resize(n);
        std::iota(m_parent.begin(), m_parent.end(), uint32_t{0});
    }
    uint32_t Find(uint32_t x) {
        while (m_parent[x] != x) x = m_parent[x] = m_parent[m_parent[x]];
        return x;
    }
    void Join(uint32_t x, uint32_t y) {
        x = Find(x);
        y = Find(y);
        if (x != y) m_parent[std::max(x, y)] = std::min(x, y);
    }
    size_t Size() const { return m_parent.size(); }

private:
    std::vector<uint32_t> m_parent;
};

// A seed put aside: its cell and its set (numbered among the band's sets put aside).
struct Deferred {
    int64_t cell;
    uint32_t set;
};

// What a worker leaves of its band for the later steps.
struct Band {
    int32_t top = 0, bottom = 0;             // rows [top, bottom)
    std::vector<Span> runs;                   // row by row, left to right
    std::vector<size_t> rowStart;            // first run of each row, and the end
    Sets sets;                               // over the runs
    std::vector<Deferred> deferred;          // in reading order
    std::vector<uint32_t> aside;             // the number of each set put aside (by its root run), or kNone
    uint32_t setsAside = 0;
    const Span* RowBegin(int32_t r) const { return runs.data() + rowStart[static_cast<size_t>(r - top)]; }
    const Span* RowEnd(int32_t r) const { return runs.data() + rowStart[static_cast<size_t>(r - top + 1)]; }
    uint32_t RunIndex(const Span* run) const { return static_cast<uint32_t>(run - runs.data()); }
};

// The runs of Q in row r, appended to `runs`. Q has no bits outside the columns.
void CutRuns(const BitRaster& q, int32_t r, int32_t cols, std::vector<Span>& runs) {
    const uint8_t* row = q.Row(r) + 1;  // byte 1 holds columns 0 ... 7
    int32_t start = -1;
    for (int32_t base = 0; base < cols; base += 64) {
        const uint64_t w = Load64(row + (base >> 3));
        int pos = 0;
        while (pos < 64) {
            if (start < 0) {
                const uint64_t ones = w >> pos;
                if (!ones) break;
                pos += std::countr_zero(ones);
                start = base + pos;
            }
            const uint64_t zeros = ~w >> pos;
            if (!zeros) break;  // the run goes on in the next word
            pos += std::countr_zero(zeros);
            runs.push_back({start, base + pos - 1});
            start = -1;
        }
    }
    if (start >= 0) runs.push_back({start, cols - 1});
}

class ParallelWalk {
public:
    ParallelWalk(BitRaster& q, BitRaster& m, const BitRaster& s, int32_t rows, int32_t cols, core::CProgressDlg& dlg,
                 const ParallelRows& work)
        : m_q(q), m_m(m), m_s(s), m_nRows(rows), m_nCols(cols), m_dlg(dlg), m_work(work) {}

    ParallelOutcome Run(int bands, int64_t fixedChecks);

private:
    void JoinRuns(Band& band) const;
    void WalkBand(Band& band);
    // Joins the bands' sets across the borders and groups the seeds put aside by joined set,
    // each group in reading order; the groups in `m_order`, largest first.
    void GroupSeeds(std::vector<Band>& bands);
    void WalkGroup(size_t g);
    // Walks the bands, then the groups, on all workers while the calling thread makes the
    // checkpoints handed over; the calling thread takes tasks too when no worker is there. The
    // worker that finishes the last band groups the seeds. Stops early at a cancel or when
    // memory runs out.
    void WalkAll(std::vector<Band>& bands);
    template <typename Work>
    void Guarded(Work&& work) {
        try {
            if (!m_bFailed) work();
        } catch (const std::bad_alloc&) {
            m_bFailed = true;
        }
    }
    // A chain walked on a worker: its checkpoints counted, handed over now and then.
    template <typename Access>
    void Walk(int32_t r, int32_t c, int64_t& counted);
    void HandOver(int64_t& counted) {
        m_nKnown += counted;
        counted = 0;
    }

    BitRaster& m_q;
    BitRaster& m_m;
    const BitRaster& m_s;
    const int32_t m_nRows, m_nCols;
    core::CProgressDlg& m_dlg;
    const ParallelRows& m_work;
    std::atomic<int64_t> m_nKnown{0};  // checkpoints handed over
    int64_t m_nMade = 0;               // checkpoints made (calling thread only)
    std::atomic<bool> m_bCancel{false};
    std::atomic<bool> m_bFailed{false};
    std::vector<int64_t> m_seeds;  // the seeds put aside, group after group
    std::vector<size_t> m_start;   // where each group starts in m_seeds, then the end
    std::vector<size_t> m_order;   // the groups, largest first
};

template <typename Access>
void ParallelWalk::Walk(int32_t r, int32_t c, int64_t& counted) {
    counted += WalkChainCounted<Access>(m_q, m_m, r, c);
    if (counted >= kChecksPerHandOver) HandOver(counted);
}

void ParallelWalk::WalkAll(std::vector<Band>& bands) {
    const size_t bandCount = bands.size();
    constexpr int32_t kRowsPerWrite = 64;
    const size_t writeCount = static_cast<size_t>((m_nRows + kRowsPerWrite - 1) / kRowsPerWrite);
    std::atomic<size_t> nextBand{0}, bandsDone{0}, nextGroup{0}, groupsDone{0}, nextWrite{0}, writesDone{0};
    std::atomic<bool> grouped{false};
    std::atomic<int> workers{0};
    const auto stopped = [this] { return m_bCancel || m_bFailed; };
    const auto done = [&] { return writesDone >= writeCount; };
    // One task, or false when none is to be had now.
    const auto take = [&]() -> bool {
        if (const size_t b = nextBand++; b < bandCount) {
            Guarded([&] { WalkBand(bands[b]); });
            if (++bandsDone == bandCount) {
                Guarded([&] { GroupSeeds(bands); });
                grouped = true;
            }
            return true;
        }
        // After a failure the groups may be half made: no task is left.
        if (!grouped || m_bFailed) return false;
        if (const size_t n = nextGroup++; n < m_order.size()) {
            WalkGroup(m_order[n]);
            ++groupsDone;
            return true;
        }
        if (groupsDone < m_order.size()) return false;
        // Every chain walked: the edge map.
        if (const size_t w = nextWrite++; w < writeCount) {
            const int32_t from = static_cast<int32_t>(w) * kRowsPerWrite;
            m_work.write(from, std::min(m_nRows, from + kRowsPerWrite));
            ++writesDone;
            return true;
        }
        return false;
    };
    const std::thread::id caller = std::this_thread::get_id();
    // A few workers keep ahead of the checkpoints; more would only take the processor from the
    // thread that makes them.
    core::ParallelFor(0, std::clamp(core::WorkerThreads(), 1, kMaxWorkers), 1, [&](int64_t, int64_t) {
        if (std::this_thread::get_id() != caller) {
            ++workers;
            while (!stopped() && !done())
                if (!take()) std::this_thread::yield();
            --workers;
            return;
        }
        while (!stopped()) {
            if (m_nMade < m_nKnown) {
                ++m_nMade;
                if (m_dlg.CheckCancel()) m_bCancel = true;
                continue;
            }
            if (done()) break;
            if (workers == 0 && take()) continue;
            std::this_thread::yield();
        }
    });
}

// The runs of the band's rows, joined into the band's sets.
void ParallelWalk::JoinRuns(Band& band) const {
    band.rowStart.push_back(0);
    for (int32_t r = band.top; r < band.bottom; ++r) {
        CutRuns(m_q, r, m_nCols, band.runs);
        band.rowStart.push_back(band.runs.size());
    }
    band.sets.Resize(band.runs.size());
    for (int32_t r = band.top + 1; r < band.bottom; ++r) {
        const Span* a = band.RowBegin(r - 1);
        const Span* aEnd = band.RowEnd(r - 1);
        for (const Span* b = band.RowBegin(r); b != band.RowEnd(r); ++b) {
            // Runs of the row above that end before b starts touch no later run of this row.
            while (a != aEnd && a->c1 + 1 < b->c0) ++a;
            for (const Span* x = a; x != aEnd && x->c0 <= b->c1 + 1; ++x)
                band.sets.Join(band.RunIndex(x), band.RunIndex(b));
        }
    }
}

void ParallelWalk::WalkBand(Band& band) {
    m_work.build(band.top, band.bottom);
    JoinRuns(band);
    // The sets that reach the band's first or last row (the raster's own first and last rows
    // have no band beyond them), numbered.
    band.aside.assign(band.runs.size(), kNone);
    for (const int32_t r : {band.top, band.bottom - 1}) {
        if (r == 0 || r == m_nRows - 1) continue;
        for (const Span* x = band.RowBegin(r); x != band.RowEnd(r); ++x) {
            uint32_t& number = band.aside[band.sets.Find(band.RunIndex(x))];
            if (number == kNone) number = band.setsAside++;
        }
    }
    int64_t counted = 0;
    // Seeds lie in rows 1 ... R - 2 and inside Q, so each has its run.
    for (int32_t r = std::max(band.top, 1); r < std::min(band.bottom, m_nRows - 1); ++r) {
        const uint8_t* seeds = m_s.Row(r) + 1;  // byte 1 holds columns 0 ... 7
        const Span* run = band.RowBegin(r);
        for (int32_t c0 = 0; c0 < m_nCols; c0 += 64) {
            for (uint64_t bits = Load64(seeds + (c0 >> 3)); bits; bits &= bits - 1) {
                const int32_t c = c0 + std::countr_zero(bits);
                while (run != band.RowEnd(r) && run->c1 < c) ++run;
                if (run == band.RowEnd(r) || run->c0 > c) throw std::bad_alloc();  // see WalkChainsInParallel
                const uint32_t number = band.aside[band.sets.Find(band.RunIndex(run))];
                if (number != kNone) {
                    band.deferred.push_back({CellIndex(r, c, m_nCols), number});
                } else if (!m_m.Test(r, c)) {
                    Walk<OwnBits>(r, c, counted);
                }
            }
        }
    }
    HandOver(counted);
}

void ParallelWalk::GroupSeeds(std::vector<Band>& bands) {
    std::vector<uint32_t> base(bands.size() + 1, 0);  // the first joined number of each band's sets put aside
    for (size_t b = 0; b < bands.size(); ++b) base[b + 1] = base[b] + bands[b].setsAside;
    Sets all;
    all.Resize(base.back());
    for (size_t b = 1; b < bands.size(); ++b) {
        Band& above = bands[b - 1];
        Band& below = bands[b];
        const Span* a = above.RowBegin(above.bottom - 1);
        const Span* aEnd = above.RowEnd(above.bottom - 1);
        for (const Span* x = below.RowBegin(below.top); x != below.RowEnd(below.top); ++x) {
            while (a != aEnd && a->c1 + 1 < x->c0) ++a;
            for (const Span* y = a; y != aEnd && y->c0 <= x->c1 + 1; ++y)
                all.Join(base[b] + below.aside[below.sets.Find(below.RunIndex(x))],
                         base[b - 1] + above.aside[above.sets.Find(above.RunIndex(y))]);
        }
    }
    // Groups numbered as they first appear; seeds counted, then placed in order.
    std::vector<uint32_t> group(all.Size(), kNone);
    std::vector<size_t> size;
    std::vector<uint32_t> of;  // the group of each seed put aside, bands in order
    for (size_t b = 0; b < bands.size(); ++b)
        for (const Deferred& d : bands[b].deferred) {
            const uint32_t root = all.Find(base[b] + d.set);
            if (group[root] == kNone) {
                group[root] = static_cast<uint32_t>(size.size());
                size.push_back(0);
            }
            of.push_back(group[root]);
            ++size[group[root]];
        }
    const size_t groups = size.size();
    m_order.resize(groups);
    std::iota(m_order.begin(), m_order.end(), size_t{0});
    std::sort(m_order.begin(), m_order.end(), [&size](size_t x, size_t y) { return size[x] > size[y]; });
    m_start.assign(groups + 1, 0);
    for (size_t g = 0; g < groups; ++g) m_start[g + 1] = m_start[g] + size[g];
    m_seeds.resize(m_start.back());
    std::vector<size_t> fill(m_start.begin(), m_start.end() - 1);
    size_t k = 0;
    for (const Band& band : bands)
        for (const Deferred& d : band.deferred) m_seeds[fill[of[k++]]++] = d.cell;
}

void ParallelWalk::WalkGroup(size_t g) {
    int64_t counted = 0;
    for (size_t i = m_start[g]; i < m_start[g + 1]; ++i) {
        const int32_t r = static_cast<int32_t>(m_seeds[i] / m_nCols), c = static_cast<int32_t>(m_seeds[i] % m_nCols);
        if (!m_m.Test<SharedBits>(r, c)) Walk<SharedBits>(r, c, counted);
    }
    HandOver(counted);
}

ParallelOutcome ParallelWalk::Run(int count, int64_t fixedChecks) {
    ParallelOutcome out;
    std::vector<Band> bands(static_cast<size_t>(count));
    for (int b = 0; b < count; ++b) {
        Band& band = bands[static_cast<size_t>(b)];
        // The first band takes the top ring row, the last the bottom one.
        band.top = b == 0 ? 0 : 1 + static_cast<int32_t>(int64_t{m_nRows - 2} * b / count);
        band.bottom = b == count - 1 ? m_nRows : 1 + static_cast<int32_t>(int64_t{m_nRows - 2} * (b + 1) / count);
    }
    m_nKnown = fixedChecks;
    WalkAll(bands);
    while (!m_bCancel && !m_bFailed && m_nMade < m_nKnown) {
        ++m_nMade;
        if (m_dlg.CheckCancel()) m_bCancel = true;
    }
    out.made = m_nMade;
    out.cancelled = m_bCancel;
    out.complete = !m_bCancel && !m_bFailed;
    return out;
}
}  // namespace

int ParallelWalkBands(int32_t rows) {
    // A few bands per worker, taken as the workers come free (see WalkAll).
    const int threads = std::min(core::WorkerThreads(), kMaxWorkers);
    return threads < 2 ? 1 : std::min<int>(kBandsPerWorker * threads, std::max(1, (rows - 2) / kMinRowsPerBand));
}

ParallelOutcome WalkChainsInParallel(BitRaster& q, BitRaster& m, const BitRaster& s, int32_t rows, int32_t cols,
                                     int64_t fixedChecks, core::CProgressDlg& dlg, const ParallelRows& work) {
    ParallelWalk walk(q, m, s, rows, cols, dlg, work);
    return walk.Run(std::max(2, ParallelWalkBands(rows)), fixedChecks);
}

}  // namespace rastovec::skeleton
