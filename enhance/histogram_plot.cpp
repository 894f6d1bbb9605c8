// The histogram window's painting rule as points and lines.
#include "enhance/histogram_plot.h"

#include <algorithm>
#include <limits>

namespace rastovec::enhance {

namespace {

constexpr int32_t kAxisX = 11;
constexpr int32_t kCurveX = 12;
constexpr int32_t kBaseRight = 270;
constexpr uint32_t kChannelColour[3] = {0x0000FFu, 0x00FF00u, 0xFF0000u};

// Height of a count above the baseline: a * count / scale, truncating toward zero.
int64_t CurveRise(int64_t plotHeight, int64_t count, int64_t scale) {
    return scale == 0 ? 0 : plotHeight * count / scale;
}

// A count above the scale (not possible while the maxima are kept) stays a drawable coordinate.
int32_t ToCoordinate(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

HistogramCurve MakeCurve(Channel channel, const PlotRect& client, const std::array<int32_t, 256>& h, int32_t scale) {
    HistogramCurve curve;
    curve.channel = channel;
    curve.colour = kChannelColour[static_cast<int>(channel)];
    const int64_t plotHeight = int64_t{client.bottom} - client.top - 45;
    const int64_t baseline = int64_t{client.bottom} - 30;
    for (int i = 0; i < 256; ++i) {
        curve.points[i] = {kCurveX + i, ToCoordinate(baseline - CurveRise(plotHeight, h[i], scale))};
    }
    return curve;
}

}  // namespace

HistogramPlot ComputeHistogramPlot(const PlotRect& client, const HistogramShowFlags& show, const ChannelCounts& counts,
                                   const ChannelMaxima& maxima) {
    HistogramPlot plot;
    plot.axes = {PlotPoint{kAxisX, client.top + 16}, PlotPoint{kAxisX, client.bottom - 29},
                 PlotPoint{kBaseRight, client.bottom - 29}};
    const bool flags[3] = {show.m_bShowRed, show.m_bShowGreen, show.m_bShowBlue};
    const int shown = int{flags[0]} + int{flags[1]} + int{flags[2]};
    for (int ch = 0; ch < 3; ++ch) {
        if (!flags[ch]) continue;
        const int32_t scale = shown >= 2 ? maxima[3] : maxima[ch];
        plot.curves.push_back(MakeCurve(static_cast<Channel>(ch), client, counts[ch], scale));
    }
    return plot;
}

}  // namespace rastovec::enhance
