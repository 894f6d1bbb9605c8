// Plain reference versions of the clean-up steps: components by breadth-first search, one pass
// of neighbour counts, branch walks from each end.
#include "enhance/morphology_reference.h"

#include "enhance/picture_access.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <limits>
#include <new>
#include <vector>

namespace rastovec::enhance::reference {

namespace {

// Offsets of the 8 neighbours in ring order, north first, clockwise.
constexpr std::array<int, 8> kRingDx = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr std::array<int, 8> kRingDy = {-1, -1, 0, 1, 1, 1, 0, -1};

struct Raster {
    uint8_t* cells;
    int32_t width, height;
    bool Inside(int64_t x, int64_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    uint8_t At(int64_t x, int64_t y) const { return Inside(x, y) ? cells[y * width + x] : 0; }
    uint8_t& Cell(int64_t x, int64_t y) { return cells[y * width + x]; }
};

// Visits the component of value `value` holding cell `start` (4- or 8-connected): its cells in
// `members`, whether it touches the border.
void Component(const Raster& raster, int64_t start, uint8_t value, bool eight, std::vector<uint8_t>& seen,
               std::vector<int64_t>& members, bool* border) {
    members.clear();
    *border = false;
    members.push_back(start);
    seen[static_cast<std::size_t>(start)] = 1;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const int64_t x = members[i] % raster.width, y = members[i] / raster.width;
        if (x == 0 || y == 0 || x == raster.width - 1 || y == raster.height - 1) *border = true;
        for (int k = 0; k < 8; ++k) {
            if (!eight && (k % 2)) continue;  // the diagonals are the odd ring positions
            const int64_t nx = x + kRingDx[k], ny = y + kRingDy[k];
            if (!raster.Inside(nx, ny)) continue;
            const int64_t at = ny * raster.width + nx;
            if (seen[static_cast<std::size_t>(at)] || raster.cells[at] != value) continue;
            seen[static_cast<std::size_t>(at)] = 1;
            members.push_back(at);
        }
    }
}

// Sets to `to` every component of value `from` with at most `most` cells (holes only: not
// touching the border).
void RemoveSmall(Raster raster, uint8_t from, uint8_t to, bool eight, bool holesOnly, int64_t most) {
    if (most <= 0) return;
    const int64_t count = int64_t{raster.width} * raster.height;
    std::vector<uint8_t> seen(static_cast<std::size_t>(count), 0);
    std::vector<int64_t> members;
    for (int64_t i = 0; i < count; ++i) {
        if (seen[static_cast<std::size_t>(i)] || raster.cells[i] != from) continue;
        bool border = false;
        Component(raster, i, from, eight, seen, members, &border);
        if (static_cast<int64_t>(members.size()) > most || (holesOnly && border)) continue;
        for (const int64_t m : members) raster.cells[m] = to;
    }
}

int InkNeighbours(const Raster& raster, int64_t x, int64_t y) {
    int n = 0;
    for (int k = 0; k < 8; ++k) n += raster.At(x + kRingDx[k], y + kRingDy[k]) ? 1 : 0;
    return n;
}

// Runs of ink around the cell, in ring order (all 8 ink: one run).
int Runs(const Raster& raster, int64_t x, int64_t y) {
    int runs = 0, ink = 0;
    for (int k = 0; k < 8; ++k) {
        const bool here = raster.At(x + kRingDx[k], y + kRingDy[k]) != 0;
        const bool before = raster.At(x + kRingDx[(k + 7) % 8], y + kRingDy[(k + 7) % 8]) != 0;
        ink += here ? 1 : 0;
        runs += (here && !before) ? 1 : 0;
    }
    return ink == 8 ? 1 : runs;
}

// An end branch: its cells from the end cell on, and the junction cell it leads to.
struct Branch {
    std::vector<int64_t> cells;
    int64_t junction = -1;
};

// The branch from end cell (x, y) when it meets a junction within minLength - 1 cells; else
// one without cells.
Branch ShortBranch(const Raster& raster, int64_t x, int64_t y, int32_t minLength) {
    Branch branch;
    std::vector<int64_t>& path = branch.cells;
    path.push_back(y * raster.width + x);
    const auto onPath = [&path](int64_t at) {
        for (const int64_t p : path)
            if (p == at) return true;
        return false;
    };
    for (;;) {
        // The next cell: 4-neighbours first (even ring positions), then the diagonals.
        int64_t next = -1;
        for (int pass = 0; pass < 2 && next < 0; ++pass)
            for (int k = pass; k < 8; k += 2) {
                const int64_t nx = x + kRingDx[k], ny = y + kRingDy[k];
                if (!raster.At(nx, ny) || onPath(ny * raster.width + nx)) continue;
                next = ny * raster.width + nx;
                break;
            }
        if (next < 0) return {};  // a line without a junction
        x = next % raster.width;
        y = next / raster.width;
        if (Runs(raster, x, y) >= 3) {
            branch.junction = next;
            return branch;
        }
        if (static_cast<int64_t>(path.size()) >= minLength - 1) return {};  // long enough to stay
        path.push_back(next);
    }
}

// Runs `rule` on the picture's ink raster and writes it back; false when the raster could not
// be had.
bool OnInk(core::DibImage& image, const std::function<void(uint8_t*, int32_t, int32_t)>& rule) {
    try {
        const int32_t width = image.GetWidth(), height = image.GetHeight();
        std::vector<uint8_t> ink(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        FillInkRaster(image, ink.data());
        rule(ink.data(), width, height);
        WriteTwoTone(image, ink.data());
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace

bool Despeckle(core::DibImage& image, int64_t maxSpeck, int64_t maxHole, core::ProgressSink&) {
    return OnInk(image, [&](uint8_t* ink, int32_t w, int32_t h) { DespeckleInk(ink, w, h, maxSpeck, maxHole); });
}

bool FillHoles(core::DibImage& image, int64_t maxArea, core::ProgressSink&) {
    return OnInk(image, [&](uint8_t* ink, int32_t w, int32_t h) { FillHolesInk(ink, w, h, maxArea); });
}

bool SnapEdges(core::DibImage& image, core::ProgressSink&) {
    return OnInk(image, [](uint8_t* ink, int32_t w, int32_t h) { SnapEdgesInk(ink, w, h); });
}

bool Prune(core::DibImage& image, int64_t length, core::ProgressSink&) {
    const auto minLength = static_cast<int32_t>(std::min<int64_t>(length, std::numeric_limits<int32_t>::max()));
    return OnInk(image, [&](uint8_t* ink, int32_t w, int32_t h) { PruneInk(ink, w, h, minLength); });
}

void DespeckleInk(uint8_t* ink, int32_t width, int32_t height, int64_t maxSpeck, int64_t maxHole) {
    if (width <= 0 || height <= 0) return;
    const Raster raster{ink, width, height};
    RemoveSmall(raster, 1, 0, true, false, maxSpeck);
    RemoveSmall(raster, 0, 1, false, true, maxHole);
}

void FillHolesInk(uint8_t* ink, int32_t width, int32_t height, int64_t maxArea) {
    if (width <= 0 || height <= 0) return;
    RemoveSmall(Raster{ink, width, height}, 0, 1, false, true, maxArea);
}

void SnapEdgesInk(uint8_t* ink, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return;
    const std::vector<uint8_t> before(ink, ink + int64_t{width} * height);
    const Raster old{const_cast<uint8_t*>(before.data()), width, height};
    Raster raster{ink, width, height};
    for (int64_t y = 0; y < height; ++y)
        for (int64_t x = 0; x < width; ++x) {
            const int n = InkNeighbours(old, x, y);
            if (!old.At(x, y)) {
                if (n >= 6) raster.Cell(x, y) = 1;
                continue;
            }
            if (n > 2) continue;
            bool line = false;
            for (int k = 0; k < 8 && !line; ++k) {
                const int64_t nx = x + kRingDx[k], ny = y + kRingDy[k];
                line = old.At(nx, ny) && (InkNeighbours(old, nx, ny) <= 2 || Runs(old, nx, ny) >= 3);
            }
            if (!line) raster.Cell(x, y) = 0;
        }
}

void PruneInk(uint8_t* ink, int32_t width, int32_t height, int32_t minLength) {
    if (width <= 0 || height <= 0 || minLength <= 1) return;
    Raster raster{ink, width, height};
    for (bool changed = true; changed;) {
        changed = false;
        // Every short branch of the raster as it stands, the shortest first (raster order
        // among equals); each goes only while its junction is still one and its cells are all
        // still there, so that of two short branches at a junction the shorter goes and the
        // other, no longer an end branch, is looked at again in the next round.
        std::vector<Branch> branches;
        for (int64_t y = 0; y < height; ++y)
            for (int64_t x = 0; x < width; ++x) {
                if (!raster.At(x, y) || Runs(raster, x, y) != 1) continue;
                Branch branch = ShortBranch(raster, x, y, minLength);
                if (!branch.cells.empty()) branches.push_back(std::move(branch));
            }
        std::stable_sort(branches.begin(), branches.end(),
                         [](const Branch& a, const Branch& b) { return a.cells.size() < b.cells.size(); });
        for (const Branch& branch : branches) {
            const int64_t jx = branch.junction % width, jy = branch.junction / width;
            bool whole = raster.At(jx, jy) && Runs(raster, jx, jy) >= 3;
            for (const int64_t at : branch.cells) whole = whole && ink[at];
            if (!whole) continue;
            for (const int64_t at : branch.cells) ink[at] = 0;
            changed = true;
        }
    }
}

}  // namespace rastovec::enhance::reference
