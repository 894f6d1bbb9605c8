// The Canny kernel: weights, tap counts over sigma, checkpoints per tap.
#include "skeleton/canny_kernel.h"

#include "canny_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace rastovec::skeleton {
namespace {

using testing::CountingDlg;

TEST(CannyKernel, WeightIsTheMeanOfThreeSamplesOverTwoPiSigmaSquared) {
    // (exp(-1/8) + exp(-1/8) + 1) / 3 / (2 pi) for sigma 1 at the centre.
    EXPECT_NEAR(MeanGauss(0.0f, 1.0f), (2.0 * std::exp(-0.125) + 1.0) / 3.0 / (2.0 * std::numbers::pi), 1e-7);
    // (exp(-2.25/32) + exp(-6.25/32) + exp(-4/32)) / 3 / (32 pi) for sigma 4 at x = 2.
    const double g = (std::exp(-2.25 / 32) + std::exp(-6.25 / 32) + std::exp(-4.0 / 32)) / 3.0 / (32.0 * std::numbers::pi);
    EXPECT_NEAR(MeanGauss(2.0f, 4.0f), g, 1e-9);
}

TEST(CannyKernel, DerivativeWeightIsNegativeGaussTimesXOverSigmaSquared) {
    EXPECT_EQ(DGauss(0.0f, 4.0f), 0.0f);
    EXPECT_NEAR(DGauss(1.0f, 1.0f), -std::exp(-0.5), 1e-7);
    EXPECT_NEAR(DGauss(2.0f, 4.0f), -std::exp(-4.0 / 32) * 2.0 / 16.0, 1e-7);
    for (int i = 1; i < kCannyMaxTaps; ++i) EXPECT_LT(DGauss(static_cast<float>(i), 2.0f), 0.0f) << i;
}

TEST(CannyKernel, TapCountRisesThenFallsWithSigma) {
    struct Case {
        float sigma;
        int taps;
    } cases[] = {
        {0.5f, 2}, {1.0f, 3}, {1.5f, 4}, {2.0f, 5}, {3.0f, 5}, {4.0f, 5}, {4.5f, 5},
        {5.0f, 4}, {5.4f, 3}, {6.0f, 0}, {0.1f, 1},
    };
    for (const Case& c : cases) {
        CountingDlg dlg;
        CannyKernel kernel;
        ASSERT_TRUE(BuildCannyKernel(c.sigma, kernel, dlg));
        EXPECT_EQ(kernel.nTaps, c.taps) << "sigma " << c.sigma;
        // One checkpoint per tap tried: the kept ones and the one that failed.
        EXPECT_EQ(dlg.Checks(), c.taps + 1) << "sigma " << c.sigma;
        for (int i = 0; i < kernel.nTaps; ++i) EXPECT_GE(kernel.g[i], 0.005f) << c.sigma << " tap " << i;
    }
}

TEST(CannyKernel, CentreWeightIsKeptWhenNoTapPasses) {
    CountingDlg dlg;
    CannyKernel kernel;
    ASSERT_TRUE(BuildCannyKernel(6.0f, kernel, dlg));
    EXPECT_EQ(kernel.nTaps, 0);
    EXPECT_EQ(kernel.g[0], MeanGauss(0.0f, 6.0f));
    EXPECT_GT(kernel.g[0], 0.004f);
}

TEST(CannyKernel, SigmaZeroGivesWeightsThatAreNotNumbersAndAllTwentyTaps) {
    // Gauss is 0 for sigma 0, and 0 / 0 is no number: no weight fails the test.
    CountingDlg dlg;
    CannyKernel kernel;
    ASSERT_TRUE(BuildCannyKernel(0.0f, kernel, dlg));
    EXPECT_EQ(kernel.nTaps, kCannyMaxTaps);
    EXPECT_EQ(dlg.Checks(), kCannyMaxTaps);
    EXPECT_TRUE(std::isnan(kernel.g[1]));
}

TEST(CannyKernel, CancelStopsBeforeTheNextTap) {
    CountingDlg dlg(3);
    CannyKernel kernel;
    EXPECT_FALSE(BuildCannyKernel(4.0f, kernel, dlg));
    EXPECT_EQ(kernel.nTaps, 2);
    EXPECT_EQ(dlg.Checks(), 3);
}

TEST(CannyKernel, FloatMatrixStartsZeroAndAllocationFailureIsReported) {
    FloatMatrix m;
    ASSERT_TRUE(m.Allocate(3, 4));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(m.At(r, c), 0.0f);
    FailCannyMatrixAllocationAt(2);
    FloatMatrix a, b;
    EXPECT_TRUE(a.Allocate(2, 2));
    EXPECT_FALSE(b.Allocate(2, 2));
    EXPECT_EQ(b.Rows(), 0);
    EXPECT_TRUE(b.Allocate(2, 2));  // the plan fails one allocation only
}

}  // namespace
}  // namespace rastovec::skeleton
