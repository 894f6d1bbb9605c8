// The Canny hysteresis's chains walked on all worker threads, with the marks of the serial walk.
//
// Why the marks come out as the serial walk's: a chain moves only to a neighbour in Q, so it never
// leaves the 8-connected set of Q cells its seed lies in, and where it goes depends only on the
// marks inside that set. The serial walk therefore leaves in each such set the marks of that
// set's own seeds walked in reading order, whatever happens in the other sets, and the sets may
// be walked in any order and at the same time.
//
// The rows are cut into bands. A set that touches neither row of a border between two bands
// lies inside one band: that band's worker walks it, with the band's other such sets, in reading
// order. The sets that touch a border are found by flooding each band from its border rows (each
// flood a piece of a set), pieced together across the borders (union-find over the pieces of the
// two rows of each border), and each is then walked whole by one worker, its seeds gathered from
// its pieces and sorted into reading order. Sets walked at the same time share bytes of M, so
// that walk changes M atomically and only reads Q; the bands' own walks touch only their own rows.
//
// Checkpoints are made on the calling thread, one for every so much work done (chain steps,
// flooded seeds, rows) as the workers report it; their number depends on the rasters alone. A
// Cancel stops the workers at their next step.
#include "skeleton/canny_bit_raster.h"

#include "core/memory_budget.h"
#include "core/parallel.h"
#include "core/progress_sink.h"
#include "core/thread_pool.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <vector>

namespace rastovec::skeleton {

namespace {
// Taller bands leave fewer sets that cross them (on the A3 drawing half of the cells lie in such
// sets with bands of 128 rows, a third with bands of 234), shorter ones share the work out
// better among threads that the rest of the machine holds up.
constexpr int32_t kDefaultBandRows = 128;
int32_t g_nBandRows = 0;  // see SetCannyBandRowsForTesting
int g_nShortOfMemory = 0;  // see SetCannyWalkShortOfMemoryForTesting
// Steps of work between two checkpoints, well under a millisecond of a worker's time: a
// neighbourhood looked at by a chain, a seed flooded, a row of a band. Each seed is walked once
// and every chain step looks at a neighbourhood, so the steps are fewer than twice the plain
// walk's checkpoints plus the rows, and the walk never makes more checkpoints than the plain one.
constexpr int64_t kStepsPerCheckpoint = int64_t{1} << 16;
// Seeds of the sets that cross bands taken together as one item of work.
constexpr int64_t kSeedsPerBatch = 4096;

// Worker threads from which the raster is cut into bands. The floods and the walk of the sets
// that cross bands cost about as much again as the serial walk, so fewer threads walk the
// raster as one band.
constexpr int kThreadsForBands = 4;

// The rows of a band on a raster of `rows` rows.
int32_t BandRows(int32_t rows) {
    if (g_nBandRows > 0) return g_nBandRows;
    return core::WorkerThreads() < kThreadsForBands ? std::max(1, rows) : kDefaultBandRows;
}

uint64_t PackPosition(int32_t r, int32_t c) { return uint64_t{static_cast<uint32_t>(r)} << 32 | static_cast<uint32_t>(c); }

// The checkpoints of the walk: one for every kStepsPerCheckpoint steps of work done on any
// thread, made by the calling thread. Their number depends on the work alone, not on who did it.
class Checkpoints {
public:
    explicit Checkpoints(core::ProgressSink& dlg) : m_dlg(dlg) {}

    // `steps` more done by the thread of `slot` (0: the calling thread, which makes any checkpoint
    // they complete now; a worker wakes the calling thread instead).
    void Add(int slot, int64_t steps) {
        const int64_t before = m_nSteps.fetch_add(steps, std::memory_order_acq_rel);
        if ((before + steps) / kStepsPerCheckpoint == before / kStepsPerCheckpoint) return;
        if (slot == 0) Make();
        else Ring();
    }
    // Wakes the calling thread if it waits.
    void Ring() {
        m_nBell.fetch_add(1, std::memory_order_release);
        m_nBell.notify_one();
    }
    // The calling thread: makes every checkpoint due so far, until one answers Cancel.
    void Make() {
        while (!Stopped() && m_nMade < m_nSteps.load(std::memory_order_acquire) / kStepsPerCheckpoint) {
            ++m_nMade;
            bool cancel = true;
            try {
                cancel = m_dlg.CheckCancel();
            } catch (...) {
                Stop();  // the workers leave their work; the caller sees the exception
                throw;
            }
            if (cancel) Stop();
        }
    }
    bool Stopped() const { return m_bStop.load(std::memory_order_relaxed); }
    void Stop() { m_bStop.store(true, std::memory_order_relaxed); }
    std::atomic<uint32_t>& Bell() { return m_nBell; }

private:
    core::ProgressSink& m_dlg;
    alignas(64) std::atomic<int64_t> m_nSteps{0};
    std::atomic<uint32_t> m_nBell{0};
    alignas(64) int64_t m_nMade = 0;
    std::atomic<bool> m_bStop{false};
};

// The steps of one item of work, handed to the checkpoints a few thousand at a time and at the end.
class Steps {
public:
    Steps(Checkpoints& points, int slot) : m_points(points), m_nSlot(slot) {}
    ~Steps() { Flush(); }
    Steps(const Steps&) = delete;
    Steps& operator=(const Steps&) = delete;
    // One step; true when the work is to stop.
    bool Take() {
        if (++m_nSteps == kStepsPerHandOver) Flush();
        return m_points.Stopped();
    }
    void Take(int64_t steps) {
        m_nSteps += steps;
        if (m_nSteps >= kStepsPerHandOver) Flush();
    }
    bool Stopped() const { return m_points.Stopped(); }

private:
    static constexpr int64_t kStepsPerHandOver = 4096;
    void Flush() {
        if (m_nSteps == 0) return;
        m_points.Add(m_nSlot, m_nSteps);
        m_nSteps = 0;
    }
    Checkpoints& m_points;
    const int m_nSlot;
    int64_t m_nSteps = 0;
};

// Calls body(slot, item, steps) for every item of [0, count), the items taken by the calling
// thread and the workers as they come free; once stopped, the items left are passed over. The
// calling thread makes the checkpoints between its own steps and, when no item is left to take,
// while it waits for the workers'. Worker calls must not throw.
template <typename Body>
void RunItems(int64_t count, Checkpoints& points, const Body& body) {
    struct Shared {
        const Body& body;
        Checkpoints& points;
        int64_t count;
        std::atomic<int64_t> next{0};
        std::atomic<int64_t> done{0};
    } shared{body, points, count};
    const int helpers = static_cast<int>(std::clamp<int64_t>(count, 1, std::max(1, core::WorkerThreads())) - 1);
    core::RunShared(
        helpers,
        [](void* context, int slot) {
            auto& sh = *static_cast<Shared*>(context);
            for (int64_t i = sh.next++; i < sh.count; i = sh.next++) {
                if (!sh.points.Stopped()) {
                    Steps steps(sh.points, slot);
                    sh.body(slot, i, steps);
                }
                sh.done.fetch_add(1, std::memory_order_acq_rel);
                if (slot != 0) sh.points.Ring();
            }
            if (slot != 0) return;
            for (;;) {
                const uint32_t seen = sh.points.Bell().load(std::memory_order_acquire);
                if (sh.done.load(std::memory_order_acquire) >= sh.count) break;
                sh.points.Make();
                core::AwaitChange(sh.points.Bell(), seen);
            }
            sh.points.Make();
        },
        &shared);
}

struct Cell {
    int32_t r, c;
};

// A band of rows and what its flood found.
struct Band {
    int32_t first = 0, end = 0;
    // The piece of each cell of the band's first (top) and last (bottom) row, -1 where none;
    // empty when that row is no border.
    std::vector<int32_t> top, bottom;
    std::vector<uint64_t> seeds;     // the pieces' seeds, piece after piece
    std::vector<int64_t> pieceEnds;  // where each piece's seeds end in `seeds`
};

class BandedWalk {
public:
    BandedWalk(BitRaster& q, BitRaster& m, const BitRaster& s, BitRaster& x, int32_t rows, int32_t cols,
               core::ProgressSink& dlg)
        : m_q(q), m_m(m), m_s(s), m_x(x), m_nRows(rows), m_nCols(cols), m_points(dlg) {}

    bool Run();

private:
    void FloodBand(Band& band, std::vector<Cell>& stack, Steps& steps);
    void FloodPiece(Band& band, int32_t r, int32_t c, int32_t piece, std::vector<Cell>& stack, Steps& steps);
    void WalkBand(const Band& band, Steps& steps);
    // Pieces across the borders, the sets they make and the batches of sets; false when memory
    // ran out.
    bool JoinPieces();
    void WalkBatch(int64_t batch, std::vector<uint64_t>& seeds, Steps& steps);
    void WalkSet(const std::vector<uint64_t>& seeds, Steps& steps);
    // What no earlier walk reached (after memory ran out), serially in reading order.
    void WalkTheRest(Steps& steps);
    int32_t Find(int32_t p);

    BitRaster& m_q;
    BitRaster& m_m;
    const BitRaster& m_s;
    BitRaster& m_x;  // the cells of the pieces: the sets that touch a border
    const int32_t m_nRows, m_nCols;
    Checkpoints m_points;
    std::vector<Band> m_bands;
    std::atomic<bool> m_bShort{false};  // memory ran out on a worker

    // The pieces, numbered band after band, and the sets they make, batched.
    std::vector<int32_t> m_pieceBase;   // the first piece of each band
    std::vector<int32_t> m_pieceBand;   // the band of each piece
    std::vector<int32_t> m_parent;      // union-find
    std::vector<int32_t> m_setPieces;   // the pieces of each set, set after set
    std::vector<int64_t> m_setEnds;     // where each set's pieces end in m_setPieces
    std::vector<int64_t> m_batchEnds;   // where each batch's sets end
};

void BandedWalk::FloodPiece(Band& band, int32_t r, int32_t c, int32_t piece, std::vector<Cell>& stack,
                            Steps& steps) {
    // The rasters through row 0's bytes and the stride, held here: the bytes changed below could
    // otherwise be any of the objects the loop reads, which would be read again at every cell.
    const int64_t stride = BitRaster::Stride(m_nCols);
    const uint8_t* const q0 = m_q.Row(0);
    const uint8_t* const s0 = m_s.Row(0);
    uint8_t* const x0 = m_x.Row(0);
    int32_t* const top = band.top.empty() ? nullptr : band.top.data();
    int32_t* const bottom = band.bottom.empty() ? nullptr : band.bottom.data();
    const int32_t first = band.first, last = band.end - 1;
    const auto mark = [&](int32_t row, int32_t col) {
        x0[row * stride + ((col + 8) >> 3)] |= static_cast<uint8_t>(1u << ((col + 8) & 7));
    };
    if (stack.size() < 256) stack.resize(256);
    Cell* cells = stack.data();
    size_t held = 0, room = stack.size();
    mark(r, c);
    cells[held++] = {r, c};
    while (held > 0) {
        const Cell cell = cells[--held];
        if (top && cell.r == first) top[cell.c] = piece;
        if (bottom && cell.r == last) bottom[cell.c] = piece;
        if ((s0[cell.r * stride + ((cell.c + 8) >> 3)] >> ((cell.c + 8) & 7)) & 1) {
            band.seeds.push_back(PackPosition(cell.r, cell.c));
            // After a Cancel nothing reads X any more: the flood may stop half done.
            if (steps.Take()) return;
        }
        // Columns c - 1 ... c + 1 of a row: bits (c + 7) % 8 ... of the two bytes from (c + 7) / 8.
        const int64_t at = (cell.c + 7) >> 3;
        const int shift = (cell.c + 7) & 7;
        for (int32_t rr = std::max(first, cell.r - 1); rr <= std::min(last, cell.r + 1); ++rr) {
            const int64_t off = rr * stride + at;
            const unsigned q = q0[off] | static_cast<unsigned>(q0[off + 1]) << 8;
            const unsigned x = x0[off] | static_cast<unsigned>(x0[off + 1]) << 8;
            unsigned open = ((q & ~x) >> shift) & 7u;
            while (open) {
                const int32_t cc = cell.c + std::countr_zero(open) - 1;
                open &= open - 1;
                mark(rr, cc);
                if (held == room) {
                    stack.resize(2 * room);
                    cells = stack.data();
                    room = stack.size();
                }
                cells[held++] = {rr, cc};
            }
        }
    }
}

void BandedWalk::FloodBand(Band& band, std::vector<Cell>& stack, Steps& steps) {
    const size_t cols = static_cast<size_t>(m_nCols);
    if (band.first > 0) band.top.assign(cols, -1);
    if (band.end < m_nRows) band.bottom.assign(cols, -1);
    for (const int32_t row : {band.first, band.end - 1}) {
        if ((row == band.first && band.top.empty()) || (row == band.end - 1 && band.bottom.empty())) continue;
        const uint8_t* qRow = m_q.Row(row) + 1;  // byte 1 holds columns 0 ... 7
        const uint8_t* xRow = m_x.Row(row) + 1;
        for (int32_t c0 = 0; c0 < m_nCols; c0 += 64) {
            uint64_t open = Load64(qRow + (c0 >> 3)) & ~Load64(xRow + (c0 >> 3));
            while (open) {
                const int32_t c = c0 + std::countr_zero(open);
                open &= open - 1;
                if (m_x.Test(row, c)) continue;  // reached by an earlier piece's flood
                FloodPiece(band, row, c, static_cast<int32_t>(band.pieceEnds.size()), stack, steps);
                band.pieceEnds.push_back(static_cast<int64_t>(band.seeds.size()));
                if (steps.Stopped()) return;
            }
        }
    }
}

void BandedWalk::WalkBand(const Band& band, Steps& steps) {
    WalkSeedRows<OwnBits>(
        m_q, m_m, m_s, &m_x, false, band.first, band.end, m_nCols, [&steps] { return steps.Take(); },
        [&steps] { return steps.Stopped(); });
}

int32_t BandedWalk::Find(int32_t p) {
    while (m_parent[static_cast<size_t>(p)] != p) {
        const int32_t up = m_parent[static_cast<size_t>(m_parent[static_cast<size_t>(p)])];
        m_parent[static_cast<size_t>(p)] = up;
        p = up;
    }
    return p;
}

bool BandedWalk::JoinPieces() {
    try {
        if (g_nShortOfMemory == 1) throw std::bad_alloc();
        const size_t bands = m_bands.size();
        m_pieceBase.assign(bands + 1, 0);
        for (size_t b = 0; b < bands; ++b)
            m_pieceBase[b + 1] = m_pieceBase[b] + static_cast<int32_t>(m_bands[b].pieceEnds.size());
        const int32_t pieces = m_pieceBase[bands];
        m_pieceBand.resize(static_cast<size_t>(pieces));
        m_parent.resize(static_cast<size_t>(pieces));
        for (size_t b = 0; b < bands; ++b)
            for (int32_t p = m_pieceBase[b]; p < m_pieceBase[b + 1]; ++p) m_pieceBand[static_cast<size_t>(p)] = static_cast<int32_t>(b);
        for (int32_t p = 0; p < pieces; ++p) m_parent[static_cast<size_t>(p)] = p;
        // Across each border: a cell of the upper band's last row and its three neighbours in the
        // lower band's first row. The smaller number becomes the root, so the sets come out in the
        // same order however the threads ran.
        // Only the columns whose cell above is in X and has a cell of X among its three below are
        // looked at, 64 at a time: every cell of a piece is in X, so the others join nothing.
        for (size_t b = 0; b + 1 < bands; ++b) {
            const std::vector<int32_t>& above = m_bands[b].bottom;
            const std::vector<int32_t>& below = m_bands[b + 1].top;
            const uint8_t* xAbove = m_x.Row(m_bands[b].end - 1);
            const uint8_t* xBelow = m_x.Row(m_bands[b + 1].first);
            for (int32_t c0 = 0; c0 < m_nCols; c0 += 64) {
                // Byte k of a row holds columns 8k - 8 ... 8k - 1 and the margin bytes are 0:
                // columns c0 - 1 and c0 + 64 are bit 7 of the byte before the word and bit 0 of
                // the byte after it.
                const int64_t at = 1 + (c0 >> 3);
                const uint64_t up = Load64(xAbove + at);
                const uint64_t mid = Load64(xBelow + at);
                const uint64_t left = xBelow[at - 1] >> 7, right = xBelow[at + 8] & 1u;
                const uint64_t near = mid | (mid << 1 | left) | (mid >> 1 | right << 63);
                for (uint64_t open = up & near; open; open &= open - 1) {
                    const int32_t c = c0 + std::countr_zero(open);
                    if (c >= m_nCols || above[static_cast<size_t>(c)] < 0) continue;
                    const int32_t p = m_pieceBase[b] + above[static_cast<size_t>(c)];
                    for (int32_t c2 = std::max(0, c - 1); c2 <= std::min(m_nCols - 1, c + 1); ++c2) {
                        if (below[static_cast<size_t>(c2)] < 0) continue;
                        const int32_t a = Find(p), z = Find(m_pieceBase[b + 1] + below[static_cast<size_t>(c2)]);
                        if (a != z) m_parent[static_cast<size_t>(std::max(a, z))] = std::min(a, z);
                    }
                }
            }
        }
        // The sets numbered by their first piece, their pieces grouped set by set.
        std::vector<int32_t> setOf(static_cast<size_t>(pieces), -1);
        std::vector<int64_t> counts;
        int32_t sets = 0;
        for (int32_t p = 0; p < pieces; ++p) {
            const int32_t root = Find(p);
            if (setOf[static_cast<size_t>(root)] < 0) {
                setOf[static_cast<size_t>(root)] = sets++;
                counts.push_back(0);
            }
            setOf[static_cast<size_t>(p)] = setOf[static_cast<size_t>(root)];
            ++counts[static_cast<size_t>(setOf[static_cast<size_t>(p)])];
        }
        m_setEnds.resize(static_cast<size_t>(sets));
        int64_t end = 0;
        for (int32_t k = 0; k < sets; ++k) m_setEnds[static_cast<size_t>(k)] = end += counts[static_cast<size_t>(k)];
        m_setPieces.resize(static_cast<size_t>(pieces));
        std::vector<int64_t> fill(static_cast<size_t>(sets));
        for (int32_t k = 0; k < sets; ++k) fill[static_cast<size_t>(k)] = m_setEnds[static_cast<size_t>(k)] - counts[static_cast<size_t>(k)];
        for (int32_t p = 0; p < pieces; ++p) m_setPieces[static_cast<size_t>(fill[static_cast<size_t>(setOf[static_cast<size_t>(p)])]++)] = p;
        // Batches of whole sets, each of about kSeedsPerBatch seeds.
        int64_t seeds = 0;
        for (int32_t k = 0; k < sets; ++k) {
            for (int64_t i = k == 0 ? 0 : m_setEnds[static_cast<size_t>(k - 1)]; i < m_setEnds[static_cast<size_t>(k)]; ++i) {
                const int32_t p = m_setPieces[static_cast<size_t>(i)];
                const Band& band = m_bands[static_cast<size_t>(m_pieceBand[static_cast<size_t>(p)])];
                const int32_t local = p - m_pieceBase[static_cast<size_t>(m_pieceBand[static_cast<size_t>(p)])];
                seeds += band.pieceEnds[static_cast<size_t>(local)] - (local == 0 ? 0 : band.pieceEnds[static_cast<size_t>(local - 1)]);
            }
            if (seeds >= kSeedsPerBatch || k == sets - 1) {
                m_batchEnds.push_back(k + 1);
                seeds = 0;
            }
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void BandedWalk::WalkSet(const std::vector<uint64_t>& seeds, Steps& steps) {
    const auto check = [&steps] { return steps.Take(); };
    for (const uint64_t position : seeds) {
        const int32_t r = static_cast<int32_t>(position >> 32), c = static_cast<int32_t>(position & 0xFFFFFFFFu);
        if (m_m.Test<SharedBits>(r, c)) continue;
        WalkChainBesideOthers(m_q, m_m, r, c, check);
        if (steps.Stopped()) return;
    }
}

void BandedWalk::WalkBatch(int64_t batch, std::vector<uint64_t>& seeds, Steps& steps) {
    const int64_t firstSet = batch == 0 ? 0 : m_batchEnds[static_cast<size_t>(batch - 1)];
    for (int64_t k = firstSet; k < m_batchEnds[static_cast<size_t>(batch)]; ++k) {
        if (g_nShortOfMemory == 2 && k == firstSet + 1) throw std::bad_alloc();
        // The pieces come band after band, and the seeds of a band precede those of the next in
        // reading order: only the seeds of each band need sorting.
        seeds.clear();
        size_t bandStart = 0;
        int32_t lastBand = -1;
        for (int64_t i = k == 0 ? 0 : m_setEnds[static_cast<size_t>(k - 1)]; i < m_setEnds[static_cast<size_t>(k)]; ++i) {
            const int32_t p = m_setPieces[static_cast<size_t>(i)];
            const int32_t b = m_pieceBand[static_cast<size_t>(p)];
            if (b != lastBand) {
                std::sort(seeds.begin() + static_cast<std::ptrdiff_t>(bandStart), seeds.end());
                bandStart = seeds.size();
                lastBand = b;
            }
            const Band& band = m_bands[static_cast<size_t>(b)];
            const int32_t local = p - m_pieceBase[static_cast<size_t>(b)];
            const auto from = band.seeds.begin() + (local == 0 ? 0 : band.pieceEnds[static_cast<size_t>(local - 1)]);
            const auto to = band.seeds.begin() + band.pieceEnds[static_cast<size_t>(local)];
            seeds.insert(seeds.end(), from, to);
        }
        std::sort(seeds.begin() + static_cast<std::ptrdiff_t>(bandStart), seeds.end());
        WalkSet(seeds, steps);
        if (steps.Stopped()) return;
    }
}

void BandedWalk::WalkTheRest(Steps& steps) {
    // Every seed of a set already walked is marked: what is left are the seeds of the sets no
    // walk reached, and those are walked here as the serial walk would. (The sets walked beside
    // others left their marked cells in Q; a chain here looks only at cells of its own set.)
    WalkSeedRows<OwnBits>(
        m_q, m_m, m_s, nullptr, false, 0, m_nRows, m_nCols, [&steps] { return steps.Take(); },
        [&steps] { return steps.Stopped(); });
}

bool BandedWalk::Run() {
    const int32_t bandRows = BandRows(m_nRows);
    const int32_t bands = (m_nRows + bandRows - 1) / bandRows;
    m_bands.resize(static_cast<size_t>(bands));
    for (int32_t b = 0; b < bands; ++b) {
        m_bands[static_cast<size_t>(b)].first = b * bandRows;
        m_bands[static_cast<size_t>(b)].end = std::min(m_nRows, (b + 1) * bandRows);
    }
    std::vector<std::vector<Cell>> stacks(static_cast<size_t>(std::max(1, core::WorkerThreads())));
    std::vector<std::vector<uint64_t>> scratch(stacks.size());

    // Each band: its pieces, then its own sets. A band whose flood ran out of memory walks
    // nothing here (its X is not whole).
    RunItems(bands, m_points, [&](int slot, int64_t b, Steps& steps) {
        Band& band = m_bands[static_cast<size_t>(b)];
        steps.Take(band.end - band.first);
        try {
            FloodBand(band, stacks[static_cast<size_t>(slot)], steps);
        } catch (const std::bad_alloc&) {
            m_bShort = true;
            return;
        }
        if (!steps.Stopped()) WalkBand(band, steps);
    });
    if (m_points.Stopped()) return false;

    bool rest = m_bShort.load() || !JoinPieces();

    if (!rest) {
        RunItems(static_cast<int64_t>(m_batchEnds.size()), m_points, [&](int slot, int64_t batch, Steps& steps) {
            try {
                WalkBatch(batch, scratch[static_cast<size_t>(slot)], steps);
            } catch (const std::bad_alloc&) {
                m_bShort = true;  // the set being gathered is not walked
            }
        });
        if (m_points.Stopped()) return false;
        rest = m_bShort.load();
    }
    if (rest) RunItems(1, m_points, [&](int, int64_t, Steps& steps) { WalkTheRest(steps); });
    return !m_points.Stopped();
}
}  // namespace

void SetCannyBandRowsForTesting(int32_t rows) { g_nBandRows = std::max(0, rows); }
void SetCannyWalkShortOfMemoryForTesting(int mode) { g_nShortOfMemory = mode; }

uint64_t BandedWalkBytes(int32_t rows, int32_t cols) {
    // X, and the pieces of the two border rows of every band.
    const uint64_t bands = static_cast<uint64_t>(std::max(0, rows)) / static_cast<uint64_t>(BandRows(rows)) + 1;
    return BitRaster::Bytes(rows, cols) +
           core::MulSize(bands, 2 * sizeof(int32_t) * static_cast<uint64_t>(std::max(0, cols)) + sizeof(Band));
}

bool WalkChainsOnBands(BitRaster& q, BitRaster& m, const BitRaster& s, BitRaster& x, int32_t rows, int32_t cols,
                       core::ProgressSink& dlg) {
    BandedWalk walk(q, m, s, x, rows, cols, dlg);
    return walk.Run();
}

}  // namespace rastovec::skeleton
