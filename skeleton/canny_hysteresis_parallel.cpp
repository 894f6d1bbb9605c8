// The chain walk of the Canny hysteresis on worker threads. A chain moves only through cells of
// Q that touch each other (8-neighbourhood), so the chains of one connected set of Q cells never
// read or mark a cell of another set: the serial walk is, set by set, the walk of that set's
// seeds in reading order, and sets can be walked at the same time in any order. The work:
//
//   1. The rows are cut into bands, one per worker. In its band each worker finds, from every
//      seed not yet reached, the set of Q cells connected to it within the band (a flood fill).
//      A set that does not reach the band's first or last row is complete: the worker walks its
//      seeds' chains at once. A set that does may go on in the next band; it is put aside with
//      its seeds and the labels of its cells in those two rows. The Q cells of those rows that
//      no seed reached are labelled too, since they may join two sets of the bands around.
//   2. The sets put aside are joined across each band border where their cells touch.
//   3. The joined sets are walked on the workers, the largest first; bytes of the bit rasters are
//      now shared between workers, so every access to them is atomic.
//
// The checkpoints are only counted here; the caller makes them on its thread.
#include "skeleton/canny_bit_raster.h"

#include "core/parallel.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <numeric>
#include <vector>

namespace rastovec::skeleton {

namespace {
constexpr int32_t kMinRowsPerBand = 32;

struct Cell {
    int32_t r, c;
};

// What a worker leaves of its band for the later steps.
struct Band {
    int32_t top = 0, bottom = 0;  // rows [top, bottom)
    bool hasTop = false, hasBottom = false;  // a band lies above / below this one
    int64_t checks = 0;                      // checkpoints of the chains walked in the band
    // The sets put aside: the seeds of set k are seeds[firstSeed[k]] ... seeds[firstSeed[k + 1] - 1],
    // in reading order.
    std::vector<int64_t> seeds;
    std::vector<size_t> firstSeed;
    std::vector<int32_t> topLabel, bottomLabel;  // the set put aside of each Q cell of the first / last row, or -1
};

class ParallelWalk {
public:
    ParallelWalk(BitRaster& q, BitRaster& m, const BitRaster& s, BitRaster& reached, int32_t rows, int32_t cols)
        : m_q(q), m_m(m), m_s(s), m_reached(reached), m_nRows(rows), m_nCols(cols) {}

    int64_t Run(int bands);

private:
    // One worker's fill, reused from set to set.
    struct Scratch {
        std::vector<Cell> stack;
        std::vector<int64_t> seeds;
        std::vector<Cell> edge;
    };
    void WalkBand(Band& band);
    // The set of unreached Q cells connected to (r, c) within the band: marks them reached,
    // collects its seeds (in reading order) and its cells in the band's first and last rows.
    void Fill(const Band& band, int32_t r, int32_t c, Scratch& f);
    static void PutAside(Band& band, const Scratch& f);
    bool WalkJoinedSets(std::vector<Band>& bands);

    BitRaster& m_q;
    BitRaster& m_m;
    const BitRaster& m_s;
    BitRaster& m_reached;
    const int32_t m_nRows, m_nCols;
    std::atomic<int64_t> m_nChecks{0};
};

void ParallelWalk::Fill(const Band& band, int32_t r0, int32_t c0, Scratch& f) {
    f.stack.clear();
    f.seeds.clear();
    f.edge.clear();
    m_reached.Set(r0, c0);
    f.stack.push_back({r0, c0});
    while (!f.stack.empty()) {
        const Cell cell = f.stack.back();
        f.stack.pop_back();
        if (m_s.Test(cell.r, cell.c)) f.seeds.push_back(CellIndex(cell.r, cell.c, m_nCols));
        if ((band.hasTop && cell.r == band.top) || (band.hasBottom && cell.r == band.bottom - 1)) f.edge.push_back(cell);
        for (int32_t nr = std::max(band.top, cell.r - 1); nr <= std::min(band.bottom - 1, cell.r + 1); ++nr) {
            // Q has no bits outside the columns, so every bit found is a cell.
            unsigned open = m_q.Three(nr, cell.c) & ~m_reached.Three(nr, cell.c) & 7u;
            while (open) {
                const int32_t nc = cell.c + std::countr_zero(open) - 1;
                open &= open - 1;
                m_reached.Set(nr, nc);
                f.stack.push_back({nr, nc});
            }
        }
    }
    std::sort(f.seeds.begin(), f.seeds.end());
}

void ParallelWalk::PutAside(Band& band, const Scratch& f) {
    const int32_t label = static_cast<int32_t>(band.firstSeed.size());
    band.firstSeed.push_back(band.seeds.size());
    band.seeds.insert(band.seeds.end(), f.seeds.begin(), f.seeds.end());
    for (const Cell& cell : f.edge) {
        if (band.hasTop && cell.r == band.top) band.topLabel[static_cast<size_t>(cell.c)] = label;
        if (band.hasBottom && cell.r == band.bottom - 1) band.bottomLabel[static_cast<size_t>(cell.c)] = label;
    }
}

void ParallelWalk::WalkBand(Band& band) {
    Scratch f;
    if (band.hasTop) band.topLabel.assign(static_cast<size_t>(m_nCols), -1);
    if (band.hasBottom) band.bottomLabel.assign(static_cast<size_t>(m_nCols), -1);
    // Seeds lie in rows 1 ... R - 2 only.
    for (int32_t r = std::max(band.top, 1); r < std::min(band.bottom, m_nRows - 1); ++r) {
        const uint8_t* seeds = m_s.Row(r) + 1;  // byte 1 holds columns 0 ... 7
        const uint8_t* reached = m_reached.Row(r) + 1;
        for (int32_t c0 = 0; c0 < m_nCols; c0 += 64) {
            uint64_t open = Load64(seeds + (c0 >> 3));
            const uint64_t done = Load64(reached + (c0 >> 3));
            open &= ~done;
            while (open) {
                const int32_t c = c0 + std::countr_zero(open);
                open &= open - 1;
                if (m_reached.Test(r, c)) continue;  // reached by a fill from an earlier seed of this word
                Fill(band, r, c, f);
                if (!f.edge.empty()) {
                    PutAside(band, f);
                    continue;
                }
                for (const int64_t seed : f.seeds) {
                    const int32_t sr = static_cast<int32_t>(seed / m_nCols), sc = static_cast<int32_t>(seed % m_nCols);
                    if (!m_m.Test(sr, sc)) band.checks += WalkChainCounted<OwnBits>(m_q, m_m, sr, sc);
                }
            }
        }
    }
    // Q cells of the border rows that no seed of this band reached.
    for (const int32_t r : {band.hasTop ? band.top : -1, band.hasBottom ? band.bottom - 1 : -1}) {
        if (r < 0) continue;
        for (int32_t c = 0; c < m_nCols; ++c)
            if (m_q.Test(r, c) && !m_reached.Test(r, c)) {
                Fill(band, r, c, f);
                PutAside(band, f);
            }
    }
    band.firstSeed.push_back(band.seeds.size());
}

// Joins the sets put aside across the band borders and walks each joined set's seeds in reading
// order, the sets on all workers. False when memory ran out.
bool ParallelWalk::WalkJoinedSets(std::vector<Band>& bands) {
    std::vector<size_t> base(bands.size() + 1, 0);
    for (size_t b = 0; b < bands.size(); ++b) base[b + 1] = base[b] + bands[b].firstSeed.size() - 1;
    std::vector<size_t> parent(base.back());
    std::iota(parent.begin(), parent.end(), size_t{0});
    const auto find = [&parent](size_t x) {
        while (parent[x] != x) x = parent[x] = parent[parent[x]];
        return x;
    };
    for (size_t b = 1; b < bands.size(); ++b) {
        const std::vector<int32_t>& below = bands[b].topLabel;
        const std::vector<int32_t>& above = bands[b - 1].bottomLabel;
        for (int32_t c = 0; c < m_nCols; ++c) {
            if (below[static_cast<size_t>(c)] < 0) continue;
            for (int32_t ac = std::max(0, c - 1); ac <= std::min(m_nCols - 1, c + 1); ++ac) {
                if (above[static_cast<size_t>(ac)] < 0) continue;
                const size_t x = find(base[b] + static_cast<size_t>(below[static_cast<size_t>(c)]));
                const size_t y = find(base[b - 1] + static_cast<size_t>(above[static_cast<size_t>(ac)]));
                if (x != y) parent[std::max(x, y)] = std::min(x, y);
            }
        }
    }
    // The seeds of each joined set, in reading order; the sets largest first.
    std::vector<size_t> group(parent.size(), SIZE_MAX);
    std::vector<std::vector<int64_t>> sets;
    for (size_t b = 0; b < bands.size(); ++b)
        for (size_t k = 0; k + 1 < bands[b].firstSeed.size(); ++k) {
            const size_t from = bands[b].firstSeed[k], to = bands[b].firstSeed[k + 1];
            if (from == to) continue;
            const size_t root = find(base[b] + k);
            if (group[root] == SIZE_MAX) {
                group[root] = sets.size();
                sets.emplace_back();
            }
            std::vector<int64_t>& seeds = sets[group[root]];
            seeds.insert(seeds.end(), bands[b].seeds.begin() + static_cast<std::ptrdiff_t>(from),
                         bands[b].seeds.begin() + static_cast<std::ptrdiff_t>(to));
        }
    for (auto& seeds : sets) std::sort(seeds.begin(), seeds.end());
    std::sort(sets.begin(), sets.end(), [](const auto& x, const auto& y) { return x.size() > y.size(); });

    std::atomic<size_t> next{0};
    const int64_t workers = std::min<int64_t>(core::WorkerThreads(), static_cast<int64_t>(sets.size()));
    core::ParallelFor(0, workers, 1, [&](int64_t, int64_t) {
        int64_t checks = 0;
        for (size_t k = next++; k < sets.size(); k = next++)
            for (const int64_t seed : sets[k]) {
                const int32_t r = static_cast<int32_t>(seed / m_nCols), c = static_cast<int32_t>(seed % m_nCols);
                if (!m_m.Test<SharedBits>(r, c)) checks += WalkChainCounted<SharedBits>(m_q, m_m, r, c);
            }
        m_nChecks += checks;
    });
    return true;
}

int64_t ParallelWalk::Run(int count) {
    std::vector<Band> bands(static_cast<size_t>(count));
    for (int b = 0; b < count; ++b) {
        Band& band = bands[static_cast<size_t>(b)];
        // The first band takes the top ring row, the last the bottom one.
        band.top = b == 0 ? 0 : 1 + static_cast<int32_t>(int64_t{m_nRows - 2} * b / count);
        band.bottom = b == count - 1 ? m_nRows : 1 + static_cast<int32_t>(int64_t{m_nRows - 2} * (b + 1) / count);
        band.hasTop = b > 0;
        band.hasBottom = b < count - 1;
    }
    std::atomic<bool> failed{false};
    core::ParallelFor(0, count, 1, [&](int64_t from, int64_t to) {
        try {
            for (int64_t b = from; b < to; ++b) WalkBand(bands[static_cast<size_t>(b)]);
        } catch (const std::bad_alloc&) {
            failed = true;
        }
    });
    if (failed) return -1;
    for (const Band& band : bands) m_nChecks += band.checks;
    try {
        if (!WalkJoinedSets(bands)) return -1;
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return m_nChecks;
}
}  // namespace

int64_t WalkChainsInParallel(BitRaster& q, BitRaster& m, const BitRaster& s, int32_t rows, int32_t cols) {
    const int bands = std::min<int>(core::WorkerThreads(), std::max(1, (rows - 2) / kMinRowsPerBand));
    BitRaster reached;
    if (bands < 2 || !reached.Allocate(rows, cols)) return -1;
    ParallelWalk walk(q, m, s, reached, rows, cols);
    return walk.Run(bands);
}

}  // namespace rastovec::skeleton
