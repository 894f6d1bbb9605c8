// Prune as its rule reads, for comparisons with the engine: before every removal the whole
// picture is scanned, the branch of every end walked, and the shortest branch (of equals, the
// one whose end comes first in the rows) removed; until no branch shorter than the length is
// left. Written with neighbour lists rather than ring masks, slow and plain.
#pragma once

#include "enhance/ink_bits.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace rastovec::testing {

namespace plain_prune {

struct Cell {
    int32_t x, y;
    bool operator==(const Cell&) const = default;
};

// The eight neighbours in ring order: N, NE, E, SE, S, SW, W, NW (y down).
constexpr int kRingX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kRingY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

// The ring positions of the ink neighbours of c that are not in `leftOut`, in ring order.
inline std::vector<int> InkAround(const enhance::InkBits& bits, Cell c, const std::vector<Cell>& leftOut = {}) {
    std::vector<int> positions;
    for (int i = 0; i < 8; ++i) {
        const Cell n{c.x + kRingX[i], c.y + kRingY[i]};
        if (bits.Get(n.x, n.y) && std::find(leftOut.begin(), leftOut.end(), n) == leftOut.end()) positions.push_back(i);
    }
    return positions;
}

// How many unbroken stretches of the ring the positions make (all eight: none, as no stretch
// begins).
inline int Stretches(const std::vector<int>& positions) {
    const auto has = [&](int i) { return std::find(positions.begin(), positions.end(), (i + 8) % 8) != positions.end(); };
    int stretches = 0;
    for (const int i : positions) stretches += has(i - 1) ? 0 : 1;
    return stretches;
}

inline bool IsEnd(const enhance::InkBits& bits, Cell c) {
    if (!bits.Get(c.x, c.y)) return false;
    const std::vector<int> around = InkAround(bits, c);
    if (around.empty() || around.size() > 3 || Stretches(around) != 1) return false;
    // Three from a side position (N, NE, E and the like) close a 2 x 2 block: a thick corner.
    for (const int side : {0, 2, 4, 6}) {
        std::vector<int> block = {side, side + 1, (side + 2) % 8};
        std::sort(block.begin(), block.end());
        if (around == block) return false;
    }
    return true;
}

// The branch from end e when it is one shorter than `length`: its cells in walking order.
inline std::optional<std::vector<Cell>> ShortBranch(const enhance::InkBits& bits, Cell e, int64_t length) {
    std::vector<Cell> path;
    Cell cur = e;
    for (;;) {
        const std::vector<Cell> recent(path.end() - std::min<std::ptrdiff_t>(4, static_cast<std::ptrdiff_t>(path.size())), path.end());
        const std::vector<int> candidates = InkAround(bits, cur, recent);
        int next = -1;
        if (candidates.empty()) return std::nullopt;  // a line
        if (candidates.size() == 1) {
            next = candidates[0];
        } else if (candidates.size() == 2 && Stretches(candidates) == 1) {
            next = candidates[0] % 2 == 0 ? candidates[0] : candidates[1];  // the side one
        } else if (Stretches(candidates) == 1) {
            path.push_back(cur);  // the stem's last cell, beside the line it joins
            return static_cast<int64_t>(path.size()) < length ? std::optional(path) : std::nullopt;
        } else {
            return static_cast<int64_t>(path.size()) < length ? std::optional(path) : std::nullopt;
        }
        path.push_back(cur);
        if (static_cast<int64_t>(path.size()) >= length) return std::nullopt;
        cur = {cur.x + kRingX[next], cur.y + kRingY[next]};
    }
}

}  // namespace plain_prune

// Prunes `bits` in place as the rule reads; returns the branches removed.
inline int64_t PlainPrune(enhance::InkBits& bits, int64_t length) {
    if (length <= 1) return 0;
    int64_t removed = 0;
    for (;;) {
        std::optional<std::vector<plain_prune::Cell>> shortest;
        for (int32_t y = 0; y < bits.height; ++y)
            for (int32_t x = 0; x < bits.width; ++x) {
                if (!plain_prune::IsEnd(bits, {x, y})) continue;
                auto branch = plain_prune::ShortBranch(bits, {x, y}, length);
                if (branch && (!shortest || branch->size() < shortest->size())) shortest = std::move(branch);
            }
        if (!shortest) return removed;
        for (const plain_prune::Cell& c : *shortest) bits.Set(c.x, c.y, false);
        ++removed;
    }
}

}  // namespace rastovec::testing
