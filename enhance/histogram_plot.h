// The picture of the histogram window as data: for a client rectangle, the three channel flags
// and a document's counts and maxima, the two axis lines and the 256 points of each shown curve,
// computed as the window's painting rule does. The desktop window only draws what this returns.
//
//   (11, top + 16)
//        |            curves: x = 12 + i for value i = 0 ... 255,
//        |            y(i) = bottom - 30 - a * h[i] / d, a = bottom - top - 45
//        |
//   (11, bottom - 29) ---------------- (270, bottom - 29)
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace rastovec::enhance {

struct PlotPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const PlotPoint&) const = default;
};

// A client rectangle in pixels.
struct PlotRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

enum class Channel { Red = 0, Green = 1, Blue = 2 };

// One curve: a polyline through 256 points drawn with a solid pen of width 1 in the channel's
// pure colour (packed, red in the lowest byte: red 0x0000FF, green 0x00FF00, blue 0xFF0000).
struct HistogramCurve {
    Channel channel = Channel::Red;
    uint32_t colour = 0;
    std::array<PlotPoint, 256> points{};
};

struct HistogramPlot {
    // The axes, a polyline drawn in solid black of width 1: up the count axis and along the base.
    std::array<PlotPoint, 3> axes{};
    // The shown curves, in the order red, green, blue.
    std::vector<HistogramCurve> curves;
};

// The check boxes of the window; all three ticked when it is built.
struct HistogramShowFlags {
    bool m_bShowRed = true;
    bool m_bShowGreen = true;
    bool m_bShowBlue = true;
};

using ChannelCounts = std::array<std::array<int32_t, 256>, 3>;  // red, green, blue
using ChannelMaxima = std::array<int32_t, 4>;                   // red, green, blue, largest of them

// With two or more channels shown every curve is scaled by the largest count of all, otherwise
// by its own channel's largest count. A scale of 0 puts the curve on the baseline (bottom - 30).
// The product a * h[i] is taken in 64 bits, so large counts cannot overflow it.
HistogramPlot ComputeHistogramPlot(const PlotRect& client, const HistogramShowFlags& show, const ChannelCounts& counts,
                                   const ChannelMaxima& maxima);

}  // namespace rastovec::enhance
