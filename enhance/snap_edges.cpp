// Snap Edges on bits: 64 pixels at once, the neighbour counts formed by bit-sliced adders.
#include "enhance/snap_edges.h"

#include "core/memory_budget.h"
#include "core/parallel.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace rastovec::enhance {

namespace {

// Word k of a row shifted so that bit b holds column 64 k + b - 1 (West) or + 1 (East).
inline uint64_t West(const uint64_t* row, int32_t k) { return (row[k] << 1) | (k > 0 ? row[k - 1] >> 63 : 0); }
inline uint64_t East(const uint64_t* row, int32_t k, int32_t words) {
    return (row[k] >> 1) | (k + 1 < words ? row[k + 1] << 63 : 0);
}

// The thick pixels of row r (inside some 2 x 2 block of ink) into out; rows outside give 0.
void ThickRow(const InkBits& bits, int32_t r, const uint64_t* zero, uint64_t* out) {
    const int32_t words = bits.words;
    if (r < 0 || r >= bits.height) {
        std::fill(out, out + words, 0);
        return;
    }
    const auto rowOf = [&](int32_t y) { return y < 0 || y >= bits.height ? zero : bits.Row(y); };
    const uint64_t* up = rowOf(r - 1);
    const uint64_t* mid = rowOf(r);
    const uint64_t* down = rowOf(r + 1);
    // A block's top-left pixel at (x, y) needs (x + 1, y), (x, y + 1), (x + 1, y + 1): blocks
    // with their top row r - 1 or r, and their left column x - 1 or x.
    for (int32_t k = 0; k < words; ++k) {
        // Only an ink pixel is thick.
        if (mid[k] == 0) {
            out[k] = 0;
            continue;
        }
        const uint64_t midE = East(mid, k, words), midW = West(mid, k);
        const uint64_t above = up[k] & mid[k];  // columns whose pixel and the one above are ink
        const uint64_t below = mid[k] & down[k];
        const uint64_t aboveE = East(up, k, words) & midE, aboveW = West(up, k) & midW;
        const uint64_t belowE = midE & East(down, k, words), belowW = midW & West(down, k);
        out[k] = (above & (aboveE | aboveW)) | (below & (belowE | belowW));
    }
}

struct Sum {
    uint64_t b0, b1, b2, b3;  // the bits of a count 0 ... 8
};

inline void FullAdd(uint64_t a, uint64_t b, uint64_t c, uint64_t& sum, uint64_t& carry) {
    const uint64_t ab = a ^ b;
    sum = ab ^ c;
    carry = (a & b) | (c & ab);
}

inline Sum Count8(const uint64_t (&n)[8]) {
    uint64_t s1, c1, s2, c2, s4, c4;
    FullAdd(n[0], n[1], n[2], s1, c1);
    FullAdd(n[3], n[4], n[5], s2, c2);
    const uint64_t s3 = n[6] ^ n[7], c3 = n[6] & n[7];
    uint64_t b0, carry;
    FullAdd(s1, s2, s3, b0, carry);
    // Weight two: c1, c2, c3 and carry.
    FullAdd(c1, c2, c3, s4, c4);
    const uint64_t b1 = s4 ^ carry, c5 = s4 & carry;
    return {b0, b1, c4 ^ c5, c4 & c5};
}

}  // namespace

int64_t SnapEdgesBits(const InkBits& before, InkBits& after) {
    const int32_t words = before.words, height = before.height;
    const int threads = core::WorkerThreads();
    // A zero row, and three rows of thick pixels for each thread.
    RequireMemory(AddSize(core::MulSize(static_cast<uint64_t>(words), 8, 1 + 3 * static_cast<uint64_t>(threads)),
                          core::MulSize(static_cast<uint64_t>(height), sizeof(int64_t))));
    std::vector<uint64_t> zero(static_cast<size_t>(words), 0);
    std::vector<std::vector<uint64_t>> scratch(static_cast<size_t>(threads), std::vector<uint64_t>(3 * static_cast<size_t>(words)));
    std::vector<int64_t> changedByRow(static_cast<size_t>(height), 0);
    const int64_t rowsPerShare = RowsPerShare(before.width);
    ForEachRange(height, rowsPerShare, threads, [&](int slot, int64_t from, int64_t to) {
        uint64_t* tUp = scratch[static_cast<size_t>(slot)].data();
        uint64_t* tMid = tUp + words;
        uint64_t* tDown = tMid + words;
        ThickRow(before, static_cast<int32_t>(from) - 1, zero.data(), tUp);
        ThickRow(before, static_cast<int32_t>(from), zero.data(), tMid);
        for (int64_t r64 = from; r64 < to; ++r64) {
            const auto r = static_cast<int32_t>(r64);
            ThickRow(before, r + 1, zero.data(), tDown);
            const uint64_t* up = r > 0 ? before.Row(r - 1) : zero.data();
            const uint64_t* mid = before.Row(r);
            const uint64_t* down = r + 1 < height ? before.Row(r + 1) : zero.data();
            uint64_t* out = after.Row(r);
            int64_t changed = 0;
            for (int32_t k = 0; k < words; ++k) {
                // Most words of a drawing have no ink above, in or below them: their pixels have at
                // most three ink neighbours (in the columns either side), so they stay background.
                if ((up[k] | mid[k] | down[k]) == 0) {
                    out[k] = 0;
                    continue;
                }
                // The ring in order: N, NE, E, SE, S, SW, W, NW.
                const uint64_t n[8] = {up[k],   East(up, k, words), East(mid, k, words), East(down, k, words),
                                       down[k], West(down, k),      West(mid, k),        West(up, k)};
                const Sum s = Count8(n);
                const uint64_t none = ~(s.b0 | s.b1 | s.b2 | s.b3);
                const uint64_t one = s.b0 & ~s.b1 & ~s.b2 & ~s.b3;
                const uint64_t two = ~s.b0 & s.b1 & ~s.b2 & ~s.b3;
                const uint64_t sixOrMore = s.b3 | (s.b2 & s.b1);
                uint64_t touching = 0;  // two ring neighbours next to each other are both ink
                for (int i = 0; i < 8; ++i) touching |= n[i] & n[(i + 1) & 7];
                const uint64_t nearThick = tUp[k] | East(tUp, k, words) | West(tUp, k) | East(tMid, k, words) |
                                           West(tMid, k) | tDown[k] | East(tDown, k, words) | West(tDown, k);
                const uint64_t end = one | (two & touching);
                const uint64_t remove = mid[k] & (none | (end & nearThick));
                const uint64_t add = ~mid[k] & sixOrMore;
                uint64_t word = (mid[k] & ~remove) | add;
                if (k == words - 1 && (before.width & 63)) word &= (uint64_t{1} << (before.width & 63)) - 1;
                out[k] = word;
                changed += CountBits(word ^ mid[k]);
            }
            changedByRow[r] = changed;
            std::swap(tUp, tMid);
            std::swap(tMid, tDown);
        }
    });
    int64_t changed = 0;
    for (int64_t c : changedByRow) changed += c;
    return changed;
}

}  // namespace rastovec::enhance
