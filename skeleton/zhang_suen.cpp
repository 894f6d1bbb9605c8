// The Zhang-Suen thinning step, written as its definition reads: one cell at a time, the edge
// test recomputed for every cell and neighbour that asks for it, removals recorded in a marker
// raster so that every test of a scan sees the raster as it was when the scan began.
#include "skeleton/zhang_suen.h"

#include "skeleton/thinner.h"

namespace rastovec::skeleton {

namespace {

// One (corner, side, corner) triple of the ring, values taken as zero or non-zero.
void CheckTriple(uint8_t a, uint8_t side, uint8_t b, EdgeTestFlags& flags) {
    if (!side && (!a || !b)) flags.fBgPair = 1;
    if (side && (a || b)) flags.fInkPair = 1;
    if ((!a && side) || (!side && b)) {
        flags.fSecondStep = flags.fStep;
        flags.fStep = 1;
    }
}

// Recodes every cell, margin included: 255 -> 0, anything else -> 1. Polls before each row;
// a cancel stops the recoding.
void RecodeToBinary(core::WorkImage& P, core::ProgressSink* progress) {
    for (int32_t r = 0; r < P.nRows; ++r) {
        if (CheckCancel(progress)) return;
        for (int32_t c = 0; c < P.nCols; ++c) P.pRow[r][c] = P.pRow[r][c] != 255 ? 1 : 0;
    }
}

// Recodes every cell back: non-zero (ink) -> 0, 0 -> 255. Polls before each row.
void RecodeToFilled(core::WorkImage& P, core::ProgressSink* progress) {
    for (int32_t r = 0; r < P.nRows; ++r) {
        if (CheckCancel(progress)) return;
        for (int32_t c = 0; c < P.nCols; ++c) P.pRow[r][c] = P.pRow[r][c] ? 0 : 255;
    }
}

// One parallel scan: marks every ink cell that does not survive. Polls before each row; a
// cancel ends the scan. Returns whether any cell was marked.
bool ScanOnce(const core::WorkImage& P, core::WorkImage& marker, core::ProgressSink* progress) {
    EdgeTestFlags flags;
    bool again = false;
    for (int32_t r = 1; r <= P.nRows - 2; ++r) {
        if (CheckCancel(progress)) break;
        for (int32_t c = 1; c <= P.nCols - 2; ++c) {
            if (P.pRow[r][c] != 1) continue;
            const bool survives = SurvivesScan(P, r, c, flags);
            marker.pRow[r][c] = survives ? 0 : 1;
            if (!survives) again = true;
        }
    }
    return again;
}

}  // namespace

int IsEdgePixel(const core::WorkImage& P, int32_t r, int32_t c, EdgeTestFlags& flags) {
    if (P.pRow[r][c] == 0) return 0;
    flags = EdgeTestFlags{};
    const uint8_t* up = P.pRow[r - 1];
    const uint8_t* mid = P.pRow[r];
    const uint8_t* down = P.pRow[r + 1];
    const uint8_t nw = up[c - 1], n = up[c], ne = up[c + 1];
    const uint8_t w = mid[c - 1], e = mid[c + 1];
    const uint8_t sw = down[c - 1], s = down[c], se = down[c + 1];
    CheckTriple(nw, n, ne, flags);
    CheckTriple(ne, e, se, flags);
    CheckTriple(se, s, sw, flags);
    CheckTriple(sw, w, nw, flags);
    return (flags.fBgPair && flags.fInkPair && !flags.fSecondStep) ? 1 : 0;
}

int IsEdgePixel(const core::WorkImage& P, int32_t r, int32_t c) {
    EdgeTestFlags flags;
    return IsEdgePixel(P, r, c, flags);
}

bool SurvivesScan(const core::WorkImage& P, int32_t r, int32_t c, EdgeTestFlags& flags) {
    if (IsEdgePixel(P, r, c, flags) == 0) return true;  // (a)
    const int eastEdge = IsEdgePixel(P, r, c + 1, flags);
    if (eastEdge && P.pRow[r - 1][c] && P.pRow[r + 1][c]) return true;  // (b)
    const int southEdge = IsEdgePixel(P, r + 1, c, flags);
    if (southEdge && P.pRow[r][c - 1] && P.pRow[r][c + 1]) return true;  // (c)
    return eastEdge && southEdge && IsEdgePixel(P, r + 1, c + 1, flags);  // (d)
}

void RemoveStaircase(const core::WorkImage& P, core::WorkImage& marker, StaircaseDirection direction) {
    const bool north = direction == StaircaseDirection::North;
    for (int32_t r = 1; r <= P.nRows - 2; ++r) {
        const uint8_t* up = P.pRow[r - 1];
        const uint8_t* mid = P.pRow[r];
        const uint8_t* down = P.pRow[r + 1];
        for (int32_t c = 1; c <= P.nCols - 2; ++c) {
            const bool c0 = mid[c], n = up[c], s = down[c], w = mid[c - 1], e = mid[c + 1];
            const bool nw = up[c - 1], ne = up[c + 1], sw = down[c - 1], se = down[c + 1];
            bool corner;
            if (north)
                corner = c0 && n && ((e && !ne && !sw && (!w || !s)) || (w && !nw && !se && (!e || !s)));
            else
                corner = c0 && s && ((e && !se && !nw && (!w || !n)) || (w && !sw && !ne && (!e || !n)));
            marker.pRow[r][c] = corner ? 1 : 0;
        }
    }
}

void DeleteMarked(core::WorkImage& P, core::WorkImage& marker) {
    for (int32_t r = 1; r <= P.nRows - 2; ++r)
        for (int32_t c = 1; c <= P.nCols - 2; ++c)
            if (marker.pRow[r][c] == 1) {
                P.pRow[r][c] = 0;
                marker.pRow[r][c] = 0;
            }
}

int ThinZhangSuen(core::WorkImage& P, core::ProgressSink* progress) {
    core::WorkImageHolder marker(core::NewWorkImage(P.nRows, P.nCols, core::MessagesOf(progress)));
    if (!marker) return kStepNoMemory;
    for (int32_t r = 0; r < P.nRows; ++r)
        for (int32_t c = 0; c < P.nCols; ++c) marker->pRow[r][c] = 0;

    // After a cancel every later poll reports it too, so a cancelled recoding ends the loop at
    // its first poll.
    RecodeToBinary(P, progress);
    for (bool again = true; again;) {
        if (CheckCancel(progress)) break;
        again = ScanOnce(P, *marker.get(), progress);
        DeleteMarked(P, *marker.get());
    }
    if (!CheckCancel(progress)) {
        RemoveStaircase(P, *marker.get(), StaircaseDirection::North);
        DeleteMarked(P, *marker.get());
        RemoveStaircase(P, *marker.get(), StaircaseDirection::South);
        DeleteMarked(P, *marker.get());
    }
    RecodeToFilled(P, progress);
    return CheckCancel(progress) ? kStepCancelled : kStepDone;
}

}  // namespace rastovec::skeleton
