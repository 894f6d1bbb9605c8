// The histogram window's picture: axes, curve points, the common or own scale, and the cases
// where the scale is 0 or was never computed.
#include "enhance/histogram_plot.h"

#include <gtest/gtest.h>

namespace rastovec::enhance {
namespace {

// A start of all zeros, so any point off the baseline comes from a count the test itself has set.
ChannelCounts NoCounts() {
    ChannelCounts counts;
    for (auto& channel : counts) channel.fill(0);
    return counts;
}

TEST(HistogramPlot, AxesRunUpTheCountAxisAndAlongTheBase) {
    // Empty flags show all three channels. The baseline is bottom - 30 = 170 and the plot height
    // is 200 - 45 = 155; value i is drawn at x = 12 + i.
    const HistogramPlot plot = ComputeHistogramPlot({0, 0, 300, 200}, {}, NoCounts(), {-1, -1, -1, -1});
    EXPECT_EQ(plot.axes[0], (PlotPoint{11, 16}));
    EXPECT_EQ(plot.axes[1], (PlotPoint{11, 171}));
    EXPECT_EQ(plot.axes[2], (PlotPoint{270, 171}));
    // Never computed (scale -1, counts 0): three flat curves on the baseline.
    ASSERT_EQ(plot.curves.size(), 3u);
    for (const auto& curve : plot.curves)
        for (int i = 0; i < 256; ++i) EXPECT_EQ(curve.points[i], (PlotPoint{12 + i, 170}));
}

// The maxima are 4 like the counts, so the height is 155 * 4 / 4 = 155 and y = 170 - 155 = 15. The
// neighbouring value 254 has count 0 and stays on the baseline.
TEST(HistogramPlot, FourWhitePixelsJumpToTheTopAtTheLastValue) {
    ChannelCounts counts = NoCounts();
    for (auto& channel : counts) channel[255] = 4;
    const HistogramPlot plot = ComputeHistogramPlot({0, 0, 300, 200}, {}, counts, {4, 4, 4, 4});
    ASSERT_EQ(plot.curves.size(), 3u);
    const Channel order[3] = {Channel::Red, Channel::Green, Channel::Blue};
    // Colours are packed with red in the lowest byte, so 0x0000FF is red and 0xFF0000 is blue.
    const uint32_t colours[3] = {0x0000FF, 0x00FF00, 0xFF0000};
    for (int ch = 0; ch < 3; ++ch) {
        const HistogramCurve& curve = plot.curves[static_cast<size_t>(ch)];
        EXPECT_EQ(curve.channel, order[ch]);
        EXPECT_EQ(curve.colour, colours[ch]);
        EXPECT_EQ(curve.points[254], (PlotPoint{266, 170}));
        EXPECT_EQ(curve.points[255], (PlotPoint{267, 15}));  // top + 15
    }
}

TEST(HistogramPlot, OneChannelUsesItsOwnScaleTwoUseTheLargest) {
    ChannelCounts counts = NoCounts();
    counts[0][10] = 50;   // red maximum 50
    counts[1][20] = 200;  // green maximum 200
    // The order is red, green, blue, then the overall maximum.
    const ChannelMaxima maxima{50, 200, 0, 200};
    const PlotRect rect{0, 0, 300, 245};  // plot height a = 200, baseline 215

    HistogramShowFlags redOnly{true, false, false};
    HistogramPlot plot = ComputeHistogramPlot(rect, redOnly, counts, maxima);
    ASSERT_EQ(plot.curves.size(), 1u);
    EXPECT_EQ(plot.curves[0].channel, Channel::Red);
    // Red alone is scaled by its own 50: 200 * 50 / 50 fills the height, and 215 - 200 = 15.
    // Beside green the same count reaches only 50, as both curves then share the scale 200.
    EXPECT_EQ(plot.curves[0].points[10].y, 15);

    HistogramShowFlags redGreen{true, true, false};
    plot = ComputeHistogramPlot(rect, redGreen, counts, maxima);
    ASSERT_EQ(plot.curves.size(), 2u);
    EXPECT_EQ(plot.curves[0].points[10].y, 215 - 50);  // 200 * 50 / 200
    EXPECT_EQ(plot.curves[1].points[20].y, 15);

    // Blue alone has scale 0: flat on the baseline although nothing divides.
    HistogramShowFlags blueOnly{false, false, true};
    // A count of 7 with a maximum of 0 shows that the scale decides: the point stays at 215 even
    // though the count is not 0.
    counts[2][3] = 7;
    plot = ComputeHistogramPlot(rect, blueOnly, counts, maxima);
    ASSERT_EQ(plot.curves.size(), 1u);
    EXPECT_EQ(plot.curves[0].channel, Channel::Blue);
    EXPECT_EQ(plot.curves[0].points[3].y, 215);

    HistogramShowFlags none{false, false, false};
    EXPECT_TRUE(ComputeHistogramPlot(rect, none, counts, maxima).curves.empty());
}

// The height is 155 * count / scale. For a count of 2000000000 the product is 310000000000, far
// beyond 32 bits, so it needs a wider type.
TEST(HistogramPlot, HeightsTruncateAndLargeCountsDoNotOverflow) {
    ChannelCounts counts = NoCounts();
    counts[0][0] = 1;
    counts[0][1] = 2;
    counts[0][2] = 2000000000;
    counts[0][3] = 1000000000;
    const PlotRect rect{5, 40, 300, 240};  // a = 155, baseline 210
    const HistogramPlot plot = ComputeHistogramPlot(rect, {true, false, false}, counts, {2000000000, 0, 0, 2000000000});
    EXPECT_EQ(plot.axes[0], (PlotPoint{11, 56}));  // x stays at 11 whatever the left edge
    EXPECT_EQ(plot.curves[0].points[0], (PlotPoint{12, 210}));  // 155 / 2e9 truncates to 0
    EXPECT_EQ(plot.curves[0].points[2], (PlotPoint{14, 55}));   // the scale itself: top + 15
    // The height is truncated, not the finished coordinate: 210 - 77 gives 133, whereas cutting
    // off 132.5 would give 132.
    EXPECT_EQ(plot.curves[0].points[3], (PlotPoint{15, 210 - 77}));  // 77.5 truncated

    const HistogramPlot third = ComputeHistogramPlot(rect, {true, false, false}, counts, {3, 0, 0, 3});
    EXPECT_EQ(third.curves[0].points[0].y, 210 - 51);   // 155 / 3 = 51.67
    // The product has to come before the division: truncating 155 / 3 to 51 first and then
    // doubling would give 102, not 103.
    EXPECT_EQ(third.curves[0].points[1].y, 210 - 103);  // 310 / 3 = 103.3
}

}  // namespace
}  // namespace rastovec::enhance
