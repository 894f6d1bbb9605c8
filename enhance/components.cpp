// Run-based labelling of connected components.
//
// The runs of every row (the stretches of pixels of the kind labelled) are counted, then
// extracted into one array, row after row. Each run starts as its own set; runs of neighbouring
// rows that touch are joined, always under the smaller index, so a set's root is its first run
// and every run's parent comes before it. That makes one forward pass enough to point every run
// at its root. Bands of rows are joined inside on the worker threads (each touches only its own
// runs), then the rows where two bands meet on the calling thread. Sizes are summed per root,
// and the runs of the components chosen are written into the bits. The result does not depend
// on how many threads ran.
#include "enhance/components.h"

#include "core/memory_budget.h"
#include "core/parallel.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

namespace rastovec::enhance {

namespace {

struct Run {
    int32_t from;  // first column
    int32_t to;    // one past the last column
};

// The first column at or after c whose bit equals `ink`, or width.
int32_t NextWith(const uint64_t* row, int32_t words, int32_t width, int32_t c, bool ink) {
    if (c >= width) return width;
    int32_t k = c >> 6;
    uint64_t w = (ink ? row[k] : ~row[k]) & (~uint64_t{0} << (c & 63));
    while (w == 0) {
        if (++k >= words) return width;
        w = ink ? row[k] : ~row[k];
    }
    return std::min(width, 64 * k + std::countr_zero(w));
}

// Runs of one row of the kind `ink`, handed to emit(from, to).
template <class Emit>
void ForEachRun(const uint64_t* row, int32_t words, int32_t width, bool ink, Emit emit) {
    for (int32_t c = NextWith(row, words, width, 0, ink); c < width;) {
        const int32_t end = NextWith(row, words, width, c, !ink);
        emit(c, end);
        c = NextWith(row, words, width, end, ink);
    }
}

int64_t CountRuns(const uint64_t* row, int32_t words, int32_t width, bool ink) {
    // A run starts where a bit of the kind follows one that is not (or the row's start).
    int64_t count = 0;
    uint64_t carry = 0;  // the kind's bit of the column before
    const int32_t full = width / 64;
    for (int32_t k = 0; k < words; ++k) {
        uint64_t w = ink ? row[k] : ~row[k];
        if (k == full) w &= (uint64_t{1} << (width & 63)) - 1;  // the last, partial word
        const uint64_t before = (w << 1) | carry;
        count += CountBits(w & ~before);
        carry = w >> 63;
    }
    return count;
}

class Labelling {
public:
    Labelling(const InkBits& bits, bool ink, bool eightConnected) : m_bits(bits), m_ink(ink), m_eight(eightConnected) {}

    void Label() {
        const int32_t height = m_bits.height, width = m_bits.width, words = m_bits.words;
        RequireMemory(core::MulSize(static_cast<uint64_t>(height) + 1, sizeof(int64_t)));
        m_rowStart.assign(static_cast<size_t>(height) + 1, 0);
        core::ParallelFor(0, height, RowsPerShare(), [&](int64_t from, int64_t to) {
            for (int64_t r = from; r < to; ++r)
                m_rowStart[r + 1] = CountRuns(m_bits.Row(static_cast<int32_t>(r)), words, width, m_ink);
        });
        for (int32_t r = 0; r < height; ++r) m_rowStart[r + 1] += m_rowStart[r];
        const int64_t total = m_rowStart[height];
        if (total >= int64_t{std::numeric_limits<uint32_t>::max()}) throw std::bad_alloc();
        RequireMemory(core::MulSize(static_cast<uint64_t>(total), sizeof(Run) + sizeof(uint32_t)));
        m_runs.resize(static_cast<size_t>(total));
        m_parent.resize(static_cast<size_t>(total));
        core::ParallelFor(0, height, RowsPerShare(), [&](int64_t from, int64_t to) {
            for (int64_t r = from; r < to; ++r) {
                int64_t i = m_rowStart[r];
                ForEachRun(m_bits.Row(static_cast<int32_t>(r)), words, width, m_ink, [&](int32_t a, int32_t b) {
                    m_runs[i] = {a, b};
                    m_parent[i] = static_cast<uint32_t>(i);
                    ++i;
                });
            }
        });
        // Bands of rows joined inside on the workers, then across their borders here.
        const int threads = core::WorkerThreads();
        const int64_t bands = threads <= 1 || total < (int64_t{1} << 14) ? 1 : std::min<int64_t>(height, 4 * int64_t{threads});
        const auto bandStart = [&](int64_t b) { return static_cast<int32_t>(height * b / bands); };
        core::ParallelFor(0, bands, 1, [&](int64_t from, int64_t to) {
            for (int64_t b = from; b < to; ++b)
                for (int32_t r = bandStart(b) + 1; r < bandStart(b + 1); ++r) JoinRows(r - 1, r);
        });
        for (int64_t b = 1; b < bands; ++b)
            if (bandStart(b) > 0 && bandStart(b) < height) JoinRows(bandStart(b) - 1, bandStart(b));
        // Every parent comes before its run: one forward pass reaches the roots.
        for (size_t i = 0; i < m_parent.size(); ++i) m_parent[i] = m_parent[m_parent[i]];
    }

    int64_t RowStart(int32_t r) const { return m_rowStart[r]; }
    const Run& RunAt(int64_t i) const { return m_runs[i]; }
    uint32_t Root(int64_t i) const { return m_parent[i]; }
    int64_t Runs() const { return static_cast<int64_t>(m_runs.size()); }

private:
    int64_t RowsPerShare() const { return enhance::RowsPerShare(m_bits.width); }

    uint32_t Find(uint32_t x) {
        while (m_parent[x] != x) {
            m_parent[x] = m_parent[m_parent[x]];
            x = m_parent[x];
        }
        return x;
    }
    void Join(uint32_t a, uint32_t b) {
        a = Find(a);
        b = Find(b);
        if (a < b) m_parent[b] = a;
        else if (b < a) m_parent[a] = b;
    }
    // Joins the touching runs of row `above` and row `below` (= above + 1).
    void JoinRows(int32_t above, int32_t below) {
        int64_t i = m_rowStart[above], iEnd = m_rowStart[above + 1];
        int64_t j = m_rowStart[below], jEnd = m_rowStart[below + 1];
        const int32_t reach = m_eight ? 1 : 0;  // a diagonal touch counts for 8-connected runs
        while (i < iEnd && j < jEnd) {
            const Run& a = m_runs[i];
            const Run& b = m_runs[j];
            if (a.from < b.to + reach && b.from < a.to + reach) Join(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
            if (a.to < b.to) ++i;
            else ++j;
        }
    }

    const InkBits& m_bits;
    const bool m_ink;
    const bool m_eight;
    std::vector<int64_t> m_rowStart;
    std::vector<Run> m_runs;
    std::vector<uint32_t> m_parent;
};

// Writes `ink` into the runs whose root is chosen.
void WriteChosenRuns(InkBits& bits, const Labelling& labels, const std::vector<uint8_t>& chosen, bool ink) {
    core::ParallelFor(0, bits.height, RowsPerShare(bits.width),
                      [&](int64_t from, int64_t to) {
                          for (int64_t r = from; r < to; ++r) {
                              uint64_t* row = bits.Row(static_cast<int32_t>(r));
                              for (int64_t i = labels.RowStart(static_cast<int32_t>(r)); i < labels.RowStart(static_cast<int32_t>(r + 1)); ++i) {
                                  if (!chosen[labels.Root(i)]) continue;
                                  const Run& run = labels.RunAt(i);
                                  for (int32_t c = run.from; c < run.to;) {
                                      const int32_t k = c >> 6;
                                      const int32_t end = std::min(run.to, 64 * k + 64);
                                      const int span = end - c;
                                      const uint64_t mask = (span == 64 ? ~uint64_t{0} : ((uint64_t{1} << span) - 1)) << (c & 63);
                                      row[k] = ink ? (row[k] | mask) : (row[k] & ~mask);
                                      c = end;
                                  }
                              }
                          }
                      });
}

// Areas of the components by root (entries of other runs stay 0).
std::vector<uint64_t> Areas(const Labelling& labels) {
    RequireMemory(core::MulSize(static_cast<uint64_t>(labels.Runs()), sizeof(uint64_t) + 1));
    std::vector<uint64_t> area(static_cast<size_t>(labels.Runs()), 0);
    for (int64_t i = 0; i < labels.Runs(); ++i) area[labels.Root(i)] += static_cast<uint64_t>(labels.RunAt(i).to - labels.RunAt(i).from);
    return area;
}

}  // namespace

int64_t RemoveSmallInk(InkBits& bits, int64_t maxArea) {
    if (maxArea <= 0 || bits.bits.empty()) return 0;
    Labelling labels(bits, true, true);
    labels.Label();
    const std::vector<uint64_t> area = Areas(labels);
    std::vector<uint8_t> chosen(area.size(), 0);
    int64_t removed = 0;
    for (int64_t i = 0; i < labels.Runs(); ++i) {
        if (labels.Root(i) != i) continue;
        if (area[i] <= static_cast<uint64_t>(maxArea)) {
            chosen[i] = 1;
            ++removed;
        }
    }
    if (removed) WriteChosenRuns(bits, labels, chosen, false);
    return removed;
}

int64_t FillSmallHoles(InkBits& bits, int64_t maxArea) {
    if (maxArea <= 0 || bits.bits.empty()) return 0;
    Labelling labels(bits, false, false);
    labels.Label();
    const std::vector<uint64_t> area = Areas(labels);
    // A component with a run in the first or last row or at either side touches the border.
    std::vector<uint8_t> chosen(area.size(), 1);
    const int32_t lastRow = bits.height - 1;
    for (int64_t i = 0; i < labels.Runs(); ++i) {
        const Run& run = labels.RunAt(i);
        if (run.from == 0 || run.to == bits.width) chosen[labels.Root(i)] = 0;
    }
    for (int32_t r : {0, lastRow})
        for (int64_t i = labels.RowStart(r); i < labels.RowStart(r + 1); ++i) chosen[labels.Root(i)] = 0;
    int64_t filled = 0;
    for (int64_t i = 0; i < labels.Runs(); ++i) {
        if (labels.Root(i) != i) {
            continue;
        }
        if (chosen[i] && area[i] <= static_cast<uint64_t>(maxArea)) ++filled;
        else chosen[i] = 0;
    }
    if (filled) WriteChosenRuns(bits, labels, chosen, true);
    return filled;
}

}  // namespace rastovec::enhance
