// The stages of the Canny core and hysteresis on small hand-made rasters: cyclic smoothing,
// derivative signs, suppression with its interpolated sides and ties, threshold estimation,
// edge following without branches or recursion, and the hysteresis as a whole.
#include "skeleton/canny_core.h"

#include "canny_test_support.h"
#include "core/memory_budget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace rastovec::skeleton {
namespace {

using testing::CountingDlg;
using testing::Dice;
using testing::MakeRaster;

CannyKernel KernelFor(float sigma) {
    CountingDlg dlg;
    CannyKernel kernel;
    BuildCannyKernel(sigma, kernel, dlg);
    return kernel;
}

TEST(CannySmoothing, NeighboursWrapAroundRowsAndColumns) {
    const CannyKernel k = KernelFor(1.0f);  // three taps
    ASSERT_EQ(k.nTaps, 3);
    auto grey = MakeRaster(5, 6, 0);
    grey->pRow[2][5] = 100;  // the last column: two columns left of column 1, cyclically
    grey->pRow[4][2] = 100;  // the last row: two rows above row 1, cyclically
    FloatMatrix a, b;
    ASSERT_TRUE(a.Allocate(5, 6));
    ASSERT_TRUE(b.Allocate(5, 6));
    SmoothPlain(*grey.get(), k, a, b);
    EXPECT_EQ(a.At(2, 1), k.g[2] * 100.0f);  // reaches column 5 through column -1
    EXPECT_EQ(a.At(2, 4), k.g[1] * 100.0f);
    EXPECT_EQ(a.At(2, 3), k.g[2] * 100.0f);
    EXPECT_EQ(a.At(2, 2), 0.0f);
    EXPECT_EQ(b.At(1, 2), k.g[2] * 100.0f);  // reaches row 4 through row -1
    EXPECT_EQ(b.At(3, 2), k.g[1] * 100.0f);
    EXPECT_EQ(b.At(2, 2), k.g[2] * 100.0f);
    // The ring stays 0 although the grey raster is not 0 there.
    EXPECT_EQ(a.At(2, 5), 0.0f);
    EXPECT_EQ(b.At(4, 2), 0.0f);
}

TEST(CannySmoothing, SumsAreDoubleAndRoundedOnlyWhenStored) {
    // On noise, Dx and Dy of the plain stages are those of the double reference in every cell,
    // and float sums would have given other values.
    Dice dice(17);
    auto grey = MakeRaster(24, 31, 255);
    for (int32_t r = 1; r < 23; ++r)
        for (int32_t c = 1; c < 30; ++c) grey->pRow[r][c] = static_cast<uint8_t>(dice.Below(256));
    for (float sigma : {1.0f, 2.5f, 4.0f}) {
        const CannyKernel k = KernelFor(sigma);
        FloatMatrix a, b, dx, dy, refDx, refDy, floatDx, floatDy;
        for (FloatMatrix* m : {&a, &b, &dx, &dy}) ASSERT_TRUE(m->Allocate(24, 31));
        SmoothPlain(*grey.get(), k, a, b);
        DifferentiatePlain(k, a, b, dx, dy);
        testing::ReferenceGradients<double>(*grey.get(), k, refDx, refDy);
        testing::ReferenceGradients<float>(*grey.get(), k, floatDx, floatDy);
        int differ = 0, floatDiffer = 0;
        for (int32_t r = 0; r < 24; ++r)
            for (int32_t c = 0; c < 31; ++c) {
                differ += dx.At(r, c) != refDx.At(r, c) || dy.At(r, c) != refDy.At(r, c);
                floatDiffer += dx.At(r, c) != floatDx.At(r, c) || dy.At(r, c) != floatDy.At(r, c);
            }
        EXPECT_EQ(differ, 0) << "sigma " << sigma;
        EXPECT_GT(floatDiffer, 0) << "sigma " << sigma;
    }
}

TEST(CannyDerivatives, PositiveWhereTheGreyRisesRightwardsAndDownwards) {
    const CannyKernel k = KernelFor(1.0f);
    FloatMatrix a, b, dx, dy;
    for (FloatMatrix* m : {&a, &b, &dx, &dy}) ASSERT_TRUE(m->Allocate(9, 9));
    for (int32_t r = 1; r <= 7; ++r)
        for (int32_t c = 1; c <= 7; ++c) {
            a.At(r, c) = static_cast<float>(c);  // rises to the right
            b.At(r, c) = static_cast<float>(r);  // rises downwards
        }
    DifferentiatePlain(k, a, b, dx, dy);
    // The sum is formed in double and rounded once.
    const double d1 = k.d[1], d2 = k.d[2];
    const float expected = static_cast<float>((0.0 + d1 * (3.0 - 5.0)) + d2 * (2.0 - 6.0));
    EXPECT_GT(expected, 0.0f);
    EXPECT_EQ(dx.At(4, 4), expected);
    EXPECT_EQ(dy.At(4, 4), expected);
    EXPECT_EQ(dx.At(0, 4), 0.0f);
    EXPECT_EQ(dy.At(4, 8), 0.0f);
}

struct Gradient {
    int32_t r, c;
    float dx, dy;
};

// The suppressed magnitude of cell (2, 2) of a 5 x 5 field with the given gradients.
int SuppressedCentre(const std::vector<Gradient>& cells) {
    FloatMatrix dx, dy;
    dx.Allocate(5, 5);
    dy.Allocate(5, 5);
    for (const Gradient& g : cells) {
        dx.At(g.r, g.c) = g.dx;
        dy.At(g.r, g.c) = g.dy;
    }
    auto magnitude = MakeRaster(5, 5, 0);
    CountingDlg dlg;
    EXPECT_TRUE(NonMaxSuppress(dx, dy, *magnitude.get(), dlg));
    EXPECT_EQ(dlg.Checks(), 3);  // one checkpoint per interior row
    return magnitude->pRow[2][2];
}

TEST(CannySuppression, KeepsMaximaAcrossTheGradientOnly) {
    struct Case {
        const char* what;
        std::vector<Gradient> cells;
        int expected;
    } cases[] = {
        {"lone gradient, 20 x 1", {{2, 2, 1, 0}}, 20},
        {"equal neighbour across the gradient: a tie suppresses", {{2, 2, 1, 0}, {2, 3, 1, 0}}, 0},
        {"equal neighbour on the other side", {{2, 2, 1, 0}, {2, 1, -1, 0}}, 0},
        {"weaker neighbour across", {{2, 2, 1, 0}, {2, 3, 0.5f, 0}}, 20},
        {"stronger neighbour along the edge does not count", {{2, 2, 1, 0}, {1, 2, 3, 0}, {3, 2, 3, 0}}, 20},
        {"260 is clamped", {{2, 2, 13, 0}}, 255},
        {"250", {{2, 2, 12.5f, 0}}, 250},
        {"0.8 truncates to 0", {{2, 2, 0.04f, 0}}, 0},
        // |Dy| > |Dx|, t = 1/2; g = sqrt(5), 20 g = 44.7.
        {"vertical, same signs: side 1 leans to column j - 1", {{2, 2, 1, 2}, {1, 1, 0, 5}}, 0},
        {"vertical, same signs: column j + 1 is not side 1", {{2, 2, 1, 2}, {1, 3, 0, 5}}, 44},
        {"vertical, same signs: side 2 leans to column j + 1", {{2, 2, 1, 2}, {3, 3, 0, 5}}, 0},
        {"vertical, same signs: column j - 1 is not side 2", {{2, 2, 1, 2}, {3, 1, 0, 5}}, 44},
        {"vertical, opposite signs: side 1 leans to column j + 1", {{2, 2, -1, 2}, {1, 3, 0, 5}}, 0},
        {"vertical, opposite signs: column j - 1 is not side 1", {{2, 2, -1, 2}, {1, 1, 0, 5}}, 44},
        // |Dy| < |Dx|, t = 1/2.
        {"horizontal, same signs: side 1 leans to row i + 1", {{2, 2, 2, 1}, {3, 3, 5, 0}}, 0},
        {"horizontal, same signs: row i - 1 is not side 1", {{2, 2, 2, 1}, {1, 3, 5, 0}}, 44},
        {"horizontal, same signs: side 2 leans to row i - 1", {{2, 2, 2, 1}, {1, 1, 5, 0}}, 0},
        {"horizontal, opposite signs: side 1 leans to row i - 1", {{2, 2, 2, -1}, {1, 3, 5, 0}}, 0},
        {"horizontal, opposite signs: side 2 leans to row i + 1", {{2, 2, 2, -1}, {3, 1, 5, 0}}, 0},
        {"horizontal, opposite signs: row i - 1 is not side 2", {{2, 2, 2, -1}, {1, 1, 5, 0}}, 44},
        // |Dx| = |Dy| takes the horizontal rule with t = 1: the diagonal neighbours alone.
        {"diagonal, 20 sqrt 2", {{2, 2, 1, 1}}, 28},
        {"diagonal neighbour below right", {{2, 2, 1, 1}, {3, 3, 1.5f, 0}}, 0},
        {"diagonal neighbour above left", {{2, 2, 1, 1}, {1, 1, 1.5f, 0}}, 0},
        {"the other diagonal does not count", {{2, 2, 1, 1}, {1, 3, 1.5f, 0}, {3, 1, 1.5f, 0}}, 28},
    };
    for (const Case& c : cases) EXPECT_EQ(SuppressedCentre(c.cells), c.expected) << c.what;
}

TEST(CannySuppression, CancelLeavesLaterRowsAsTheyWere) {
    FloatMatrix dx, dy;
    dx.Allocate(6, 5);
    dy.Allocate(6, 5);
    for (int32_t r = 1; r <= 4; ++r) dx.At(r, 2) = 1.0f;
    auto magnitude = MakeRaster(6, 5, 0);
    CountingDlg dlg(3);  // Cancel at the checkpoint of row 3
    EXPECT_FALSE(NonMaxSuppress(dx, dy, *magnitude.get(), dlg));
    EXPECT_EQ(magnitude->pRow[1][2], 20);
    EXPECT_EQ(magnitude->pRow[2][2], 20);
    EXPECT_EQ(magnitude->pRow[3][2], 0);
    EXPECT_EQ(magnitude->pRow[4][2], 0);
}

TEST(CannyThresholds, EstimatedFromTheHistogramInsideTheHalfWidth) {
    auto m = MakeRaster(10, 10, 0);
    // Rows and columns 1 ... 8 count for h = 1; 0.9 x 10 = 9 cells make the high threshold.
    const int32_t cells[][2] = {{1, 1}, {2, 5}, {3, 3}, {4, 8}, {8, 8}, {5, 5}, {6, 2}, {7, 7}, {8, 1}};
    for (int i = 0; i < 5; ++i) m->pRow[cells[i][0]][cells[i][1]] = 100;
    for (int i = 5; i < 9; ++i) m->pRow[cells[i][0]][cells[i][1]] = 50;
    for (int32_t c = 0; c < 10; ++c) m->pRow[9][c] = 255;  // outside: not counted
    CannyThresholds t = EstimateThresholds(*m.get(), 1);
    EXPECT_EQ(t.nHigh, 50);
    EXPECT_EQ(t.nLow, 25);

    for (int32_t r = 1; r <= 8; ++r)
        for (int32_t c = 1; c <= 8; ++c)
            if (m->pRow[r][c] == 0) m->pRow[r][c] = 7;
    t = EstimateThresholds(*m.get(), 1);
    EXPECT_EQ(t.nHigh, 50);
    EXPECT_EQ(t.nLow, 28);  // (50 + 7) / 2
}

TEST(CannyThresholds, FewerCellsThanNeededGiveMinusOne) {
    auto m = MakeRaster(10, 10, 0);
    m->pRow[4][4] = 20;
    m->pRow[4][5] = 30;
    m->pRow[5][4] = 40;
    m->pRow[5][5] = 50;
    const CannyThresholds t = EstimateThresholds(*m.get(), 4);  // four cells, nine needed
    EXPECT_EQ(t.nHigh, -1);
    EXPECT_EQ(t.nLow, 9);  // (-1 + 20) / 2
}

TEST(CannyThresholds, EmptyHistogramReadsNothing) {
    // h = 5 leaves rows 5 ... 4 of a 10 x 10 raster: no cell at all.
    for (uint8_t fill : {0, 200, 255}) {
        auto m = MakeRaster(10, 10, fill);
        const CannyThresholds t = EstimateThresholds(*m.get(), 5);
        EXPECT_EQ(t.nHigh, -1) << int{fill};
        EXPECT_EQ(t.nLow, 0) << int{fill};  // (-1 + 0) / 2 truncates toward zero
    }
    auto narrow = MakeRaster(40, 3, 9);
    const CannyThresholds t = EstimateThresholds(*narrow.get(), 2);  // columns 2 ... 0
    EXPECT_EQ(t.nHigh, -1);
    EXPECT_EQ(t.nLow, 0);
}

TEST(CannyThresholds, LargeRasterCountsEveryRow) {
    // Enough rows for several worker threads; 0.9 x 1000 = 900 cells needed.
    auto m = MakeRaster(1000, 800, 0);
    Dice dice(7);
    const auto place = [&](uint8_t value, int count) {
        while (count > 0) {
            uint8_t& cell = m->pRow[dice.Between(2, 997)][dice.Between(2, 797)];
            if (cell != 0) continue;
            cell = value;
            --count;
        }
    };
    place(77, 900);
    place(200, 899);
    const CannyThresholds t = EstimateThresholds(*m.get(), 2);
    EXPECT_EQ(t.nHigh, 77);  // 899 cells at 200 are one short
    EXPECT_EQ(t.nLow, 38);
}

struct EdgeField {
    testing::Raster magnitude;
    testing::Raster edge;
    EdgeField(int32_t rows, int32_t cols) : magnitude(MakeRaster(rows, cols, 0)), edge(MakeRaster(rows, cols, 255)) {
        for (int32_t r = 1; r < rows - 1; ++r)
            for (int32_t c = 1; c < cols - 1; ++c) edge->pRow[r][c] = 0;
    }
    int Marked() const {
        int n = 0;
        for (int32_t r = 1; r < edge->nRows - 1; ++r)
            for (int32_t c = 1; c < edge->nCols - 1; ++c) n += edge->pRow[r][c] != 0;
        return n;
    }
};

TEST(CannyTraceEdge, FollowsTheFirstQualifyingNeighbourAndNoBranch) {
    EdgeField f(7, 7);
    f.magnitude->pRow[2][3] = 10;
    f.magnitude->pRow[3][2] = 4;  // first in reading order
    f.magnitude->pRow[3][4] = 4;  // a second branch
    f.magnitude->pRow[4][1] = 2;  // below the low threshold
    CountingDlg dlg;
    TraceEdge(*f.magnitude.get(), *f.edge.get(), 2, 3, 3, dlg);
    EXPECT_EQ(f.edge->pRow[2][3], 255);
    EXPECT_EQ(f.edge->pRow[3][2], 255);
    EXPECT_EQ(f.edge->pRow[3][4], 0);
    EXPECT_EQ(f.edge->pRow[4][1], 0);
    EXPECT_EQ(f.Marked(), 2);
    // From (2, 3): rows 1, 2, 3 polled, (3, 2) found; from (3, 2): rows 2, 3, 4, nothing.
    EXPECT_EQ(dlg.Checks(), 6);

    CountingDlg again;
    TraceEdge(*f.magnitude.get(), *f.edge.get(), 2, 3, 3, again);  // already marked
    EXPECT_EQ(again.Checks(), 0);
    EXPECT_EQ(f.Marked(), 2);
}

TEST(CannyTraceEdge, NeverEntersTheRing) {
    EdgeField f(5, 6);
    CountingDlg dlg;
    TraceEdge(*f.magnitude.get(), *f.edge.get(), 1, 1, 0, dlg);  // every interior cell qualifies
    for (int32_t c = 0; c < 6; ++c) EXPECT_EQ(f.edge->pRow[0][c], 255);
    for (int32_t c = 0; c < 6; ++c) EXPECT_EQ(f.edge->pRow[4][c], 255);
    EXPECT_GE(f.Marked(), 8);
}

TEST(CannyTraceEdge, CancelEndsTheChain) {
    EdgeField f(5, 14);
    for (int32_t c = 1; c <= 10; ++c) f.magnitude->pRow[2][c] = 9;
    CountingDlg dlg(4);  // (2, 1): rows 1 and 2 polled; (2, 2): row 1, then Cancel at row 2
    TraceEdge(*f.magnitude.get(), *f.edge.get(), 2, 1, 3, dlg);
    EXPECT_EQ(f.Marked(), 2);
}

TEST(CannyTraceEdge, ChainAsLongAsTheRasterNeedsNoRecursion) {
    // A serpentine through 1000 x 1000 interior cells: the odd rows full, joined alternately
    // at the right (rows 2, 6, ...) and at the left (rows 4, 8, ...). The first-neighbour rule
    // cuts each right-hand corner diagonally, so cell (r, 1000) of rows 3, 7, 11, ... is left out.
    const int32_t n = 1000;
    EdgeField f(n + 2, n + 2);
    const auto onPath = [n](int32_t r, int32_t c) {
        if (r % 2 == 1) return r < n;
        if (r >= n) return false;
        return (r % 4 == 2) ? c == n : c == 1;
    };
    for (int32_t r = 1; r <= n; ++r)
        for (int32_t c = 1; c <= n; ++c)
            if (onPath(r, c)) f.magnitude->pRow[r][c] = 9;
    CountingDlg dlg;
    TraceEdge(*f.magnitude.get(), *f.edge.get(), 1, 1, 5, dlg);
    int wrong = 0;
    for (int32_t r = 1; r <= n; ++r)
        for (int32_t c = 1; c <= n; ++c) {
            const bool expected = onPath(r, c) && !(c == n && r % 4 == 3);
            wrong += (f.edge->pRow[r][c] == 255) != expected;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(f.Marked(), 500 * n + 499 - 250);
}

TEST(CannyHysteresis, StrongCellsCarryWeakChainsAndTheMapIsInverted) {
    auto magnitude = MakeRaster(6, 12, 0);
    const uint8_t strongChain[] = {10, 4, 4, 4, 4};
    for (int32_t c = 1; c <= 5; ++c) {
        magnitude->pRow[2][c] = strongChain[c - 1];
        magnitude->pRow[4][c] = 4;  // weak only
    }
    auto edge = MakeRaster(6, 12, 255);
    for (int32_t r = 1; r <= 4; ++r)
        for (int32_t c = 1; c <= 10; ++c) edge->pRow[r][c] = 77;  // cleared by the hysteresis
    CountingDlg dlg;
    CannyHysteresis(*magnitude.get(), *edge.get(), {5, 3}, 2, dlg);
    for (int32_t r = 0; r < 6; ++r)
        for (int32_t c = 0; c < 12; ++c) {
            const bool edgeCell = r == 2 && c >= 1 && c <= 5;
            EXPECT_EQ(edge->pRow[r][c], edgeCell ? 0 : 255) << r << "," << c;
        }
}

TEST(CannyHysteresis, HighBelowLowUsesTheEstimate) {
    auto magnitude = MakeRaster(40, 50, 0);
    Dice dice(11);
    for (int32_t r = 1; r <= 38; ++r)
        for (int32_t c = 1; c <= 48; ++c)
            if (dice.Below(3) == 0) magnitude->pRow[r][c] = static_cast<uint8_t>(dice.Below(60));
    const CannyThresholds estimate = EstimateThresholds(*magnitude.get(), 2);
    ASSERT_GT(estimate.nHigh, 5);
    auto byEstimate = MakeRaster(40, 50, 255);
    auto swapped = MakeRaster(40, 50, 255);
    auto asGiven = MakeRaster(40, 50, 255);
    CountingDlg d1, d2, d3;
    CannyHysteresis(*magnitude.get(), *byEstimate.get(), estimate, 2, d1);
    CannyHysteresis(*magnitude.get(), *swapped.get(), {3, 5}, 2, d2);
    CannyHysteresis(*magnitude.get(), *asGiven.get(), {5, 3}, 2, d3);
    int differ = 0, differFromGiven = 0;
    for (int32_t r = 0; r < 40; ++r)
        for (int32_t c = 0; c < 50; ++c) {
            differ += byEstimate->pRow[r][c] != swapped->pRow[r][c];
            differFromGiven += asGiven->pRow[r][c] != swapped->pRow[r][c];
        }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(differFromGiven, 0);
}

TEST(CannyHysteresis, MarksHandedToTheWriteBackSpreadToTheEdgeMapItWouldHaveWritten) {
    // Only a fast run on its bit rasters hands its marks over, leaving the edge map's interior
    // as it came; every other run writes the edge map and hands nothing.
    auto magnitude = MakeRaster(40, 70, 0);
    Dice dice(29);
    for (int32_t r = 1; r <= 38; ++r)
        for (int32_t c = 1; c <= 68; ++c)
            if (dice.Below(2) == 0) magnitude->pRow[r][c] = static_cast<uint8_t>(dice.Below(9));
    auto expected = MakeRaster(40, 70, 255);
    CountingDlg plainDlg;
    CannyHysteresis(*magnitude.get(), *expected.get(), {5, 3}, 2, plainDlg, core::Variant::Plain);
    struct Case {
        core::Variant variant;
        std::optional<uint64_t> budget;  // memory for the bit rasters, or none to spare
        bool handed;
    };
    for (const Case& k : {Case{core::Variant::Fast, std::nullopt, true}, Case{core::Variant::Fast, 1, false},
                          Case{core::Variant::Plain, std::nullopt, false}}) {
        auto edge = MakeRaster(40, 70, 255);
        for (int32_t r = 1; r <= 38; ++r)
            for (int32_t c = 1; c <= 68; ++c) edge->pRow[r][c] = 77;
        CannyMarks marks;
        CountingDlg dlg;
        core::SetMemoryBudgetForTesting(k.budget);
        CannyHysteresis(*magnitude.get(), *edge.get(), {5, 3}, 2, dlg, k.variant, &marks);
        core::SetMemoryBudgetForTesting(std::nullopt);
        ASSERT_EQ(!marks.Empty(), k.handed);
        int wrong = 0, spreadWrong = 0, marked = 0;
        std::vector<uint8_t> row(70);
        for (int32_t r = 1; r <= 38; ++r) {
            if (k.handed) marks.SpreadRow(r, 70, row.data());
            for (int32_t c = 1; c <= 68; ++c) {
                marked += expected->pRow[r][c] == 0;
                wrong += edge->pRow[r][c] != (k.handed ? 77 : expected->pRow[r][c]);
                if (k.handed) spreadWrong += row[static_cast<size_t>(c)] != expected->pRow[r][c];
            }
        }
        EXPECT_GT(marked, 50);
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(spreadWrong, 0);
    }
}

}  // namespace
}  // namespace rastovec::skeleton
