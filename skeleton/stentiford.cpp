// The Stentiford thinning step, written as its definition reads: each pass visits every cell in
// its own order and tests the template and the two neighbourhood helpers on the raster as it
// stands, marks included.
#include "skeleton/stentiford.h"

#include "skeleton/thinner.h"

namespace rastovec::skeleton {

namespace {

// The side neighbours a pass compares: the template wants `open` (the side being peeled) to
// be background and `opposite` not to be.
struct Template {
    int32_t openDr, openDc;
    int32_t oppositeDr, oppositeDc;
};
constexpr Template kTop{-1, 0, 1, 0};
constexpr Template kLeft{0, -1, 0, 1};
constexpr Template kBottom{1, 0, -1, 0};
constexpr Template kRight{0, 1, 0, -1};

bool Matches(const core::WorkImage& P, int32_t r, int32_t c, const Template& t) {
    return P.pRow[r][c] == 0 && P.pRow[r + t.openDr][c + t.openDc] == 1 &&
           P.pRow[r + t.oppositeDr][c + t.oppositeDc] != 1 && CountInkNeighbours(P, r, c) != 1 &&
           ConnectivityNumber(P, r, c) == 1;
}

void MarkIfMatches(core::WorkImage& P, int32_t r, int32_t c, const Template& t) {
    if (Matches(P, r, c, t)) P.pRow[r][c] = 2;
}

// Pass 1: rows from the top, cells from the left. Each pass polls before each of its rows or
// columns; a cancel ends the pass.
void PassTop(core::WorkImage& P, core::ProgressSink* progress) {
    for (int32_t r = 1; r <= P.nRows - 2; ++r) {
        if (CheckCancel(progress)) return;
        for (int32_t c = 1; c <= P.nCols - 2; ++c) MarkIfMatches(P, r, c, kTop);
    }
}

// Pass 2: columns from the left, cells from the bottom.
void PassLeft(core::WorkImage& P, core::ProgressSink* progress) {
    for (int32_t c = 1; c <= P.nCols - 2; ++c) {
        if (CheckCancel(progress)) return;
        for (int32_t r = P.nRows - 2; r >= 1; --r) MarkIfMatches(P, r, c, kLeft);
    }
}

// Pass 3: rows from the bottom, cells from the right.
void PassBottom(core::WorkImage& P, core::ProgressSink* progress) {
    for (int32_t r = P.nRows - 2; r >= 1; --r) {
        if (CheckCancel(progress)) return;
        for (int32_t c = P.nCols - 2; c >= 1; --c) MarkIfMatches(P, r, c, kBottom);
    }
}

// Pass 4: columns from the right, cells from the top.
void PassRight(core::WorkImage& P, core::ProgressSink* progress) {
    for (int32_t c = P.nCols - 2; c >= 1; --c) {
        if (CheckCancel(progress)) return;
        for (int32_t r = 1; r <= P.nRows - 2; ++r) MarkIfMatches(P, r, c, kRight);
    }
}

// Every mark becomes background. Polls before each row; a cancel ends the deletion. Returns
// whether any cell turned.
bool DeleteMarks(core::WorkImage& P, core::ProgressSink* progress) {
    bool any = false;
    for (int32_t r = 1; r <= P.nRows - 2; ++r) {
        if (CheckCancel(progress)) break;
        for (int32_t c = 1; c <= P.nCols - 2; ++c)
            if (P.pRow[r][c] == 2) {
                P.pRow[r][c] = 1;
                any = true;
            }
    }
    return any;
}

// Recodes every cell, margin included, polling before each row; a cancel stops the recoding.
// Into the step: 255 -> 1 (background), anything else -> 0 (ink).
void RecodeToStep(core::WorkImage& P, core::ProgressSink* progress) {
    for (int32_t r = 0; r < P.nRows; ++r) {
        if (CheckCancel(progress)) return;
        for (int32_t c = 0; c < P.nCols; ++c) P.pRow[r][c] = P.pRow[r][c] == 255 ? 1 : 0;
    }
}

// Out of the step: every non-zero value (background or mark) -> 255, 0 stays 0.
void RecodeToFilled(core::WorkImage& P, core::ProgressSink* progress) {
    for (int32_t r = 0; r < P.nRows; ++r) {
        if (CheckCancel(progress)) return;
        for (int32_t c = 0; c < P.nCols; ++c) P.pRow[r][c] = P.pRow[r][c] ? 255 : 0;
    }
}

}  // namespace

int CountInkNeighbours(const core::WorkImage& P, int32_t r, int32_t c) {
    int count = 0;
    for (int32_t dr = -1; dr <= 1; ++dr)
        for (int32_t dc = -1; dc <= 1; ++dc)
            if ((dr || dc) && P.pRow[r + dr][c + dc] == 0) ++count;
    return count;
}

int ConnectivityNumber(const core::WorkImage& P, int32_t r, int32_t c) {
    const uint8_t* up = P.pRow[r - 1];
    const uint8_t* mid = P.pRow[r];
    const uint8_t* down = P.pRow[r + 1];
    // b[1] ... b[8] = E, NE, N, NW, W, SW, S, SE; b[9] wraps round to E.
    const int b[10] = {0,
                       mid[c + 1] != 0, up[c + 1] != 0, up[c] != 0,   up[c - 1] != 0,
                       mid[c - 1] != 0, down[c - 1] != 0, down[c] != 0, down[c + 1] != 0,
                       mid[c + 1] != 0};
    int sum = 0;
    for (int k = 1; k <= 7; k += 2) sum += b[k] * (1 - b[k + 1] * b[k + 2]);
    return sum;
}

int ThinStentiford(core::WorkImage& P, core::ProgressSink* progress) {
    RecodeToStep(P, progress);
    // After a cancel every later poll reports it, so each remaining pass and the deletion
    // stop at their first poll and the loop ends.
    bool turned = true;
    while (turned) {
        PassTop(P, progress);
        PassLeft(P, progress);
        PassBottom(P, progress);
        PassRight(P, progress);
        turned = DeleteMarks(P, progress);
    }
    RecodeToFilled(P, progress);
    return CheckCancel(progress) ? kStepCancelled : kStepDone;
}

}  // namespace rastovec::skeleton
