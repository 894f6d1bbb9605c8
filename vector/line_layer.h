// Layers of traced lines: each polyline may belong to a layer, named by the class of its ink's
// colour or of its stroke width, with the colour it is drawn and written in. The colour of a
// line is the median of its ink along the centre line; the colours of all lines are clustered
// into at most a given number of classes; widths fall into classes bounded by given widths.
#pragma once

#include "vector/arc_fit.h"
#include "vector/polyline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rastovec::vector {

// A layer as a file or the view shows it. Layers are shared by their polylines and never
// change once made, so copies of a polyline (Undo, the clipboard) keep the same layer.
struct LineLayer {
    std::string name;      // letters, digits, '_', '-' and '.' only: a valid layer name in DXF
    uint32_t nColour = 0;  // 0xRRGGBB
    int32_t nOrder = 0;    // the layers' order in a file's layer list, smallest first
};
using LayerRef = std::shared_ptr<const LineLayer>;

// The most colour classes a picture's lines are sorted into.
constexpr int32_t kMaxColourClasses = 16;

// Calls visit(x, y) for every pixel of the traced line through these points (pixel centres,
// 0-based; each next point a neighbour or joined by a straight run of pixels), the first point
// once and each run's pixels after it. Points beyond the picture's coordinates visit -1.
template <class Visit>
void ForEachLinePixel(const PointList& points, Visit&& visit) {
    if (points.nCount <= 0 || !points.pX || !points.pY) return;
    auto pixel = [](double v) {
        return std::isfinite(v) ? static_cast<int32_t>(std::clamp(std::lround(v), -1L, 1L << 30)) : -1;
    };
    int32_t px = pixel(points.pX[0]), py = pixel(points.pY[0]);
    visit(px, py);
    for (int32_t i = 1; i < points.nCount; ++i) {
        const int32_t qx = pixel(points.pX[i]), qy = pixel(points.pY[i]);
        // The pixels of a straight run between two points that are not neighbours.
        const int32_t steps = std::max(std::abs(qx - px), std::abs(qy - py));
        for (int32_t s = 1; s <= steps; ++s) {
            const double t = static_cast<double>(s) / steps;
            visit(static_cast<int32_t>(std::lround(px + t * (qx - px))),
                  static_cast<int32_t>(std::lround(py + t * (qy - py))));
        }
        px = qx;
        py = qy;
    }
}

// The colour of the ink at (x, y), 0xRRGGBB, or nothing when the pixel is background or lies
// outside the picture. Called from several threads at once.
using InkColourFn = std::function<std::optional<uint32_t>(int32_t x, int32_t y)>;

// One line's colour: the median, channel by channel, of the ink colours along its pixels (of a
// line longer than 128 pixels, of evenly spaced samples, 64 or more), and how many ink pixels
// it stands for (0, colour 0, when none of the pixels read is ink).
struct LineColour {
    uint32_t nColour = 0;
    int64_t nPixels = 0;
};
LineColour MeasureLineColour(const CPolyline& polyline, const InkColourFn& inkColour);

// Clusters colours (each with its weight, the pixels it was taken over) into at most
// maxClasses classes: a colour farther than a fixed distance from every class found so far,
// heaviest first, starts a class of its own; then each colour goes to its nearest class and
// the classes move to their weighted means, a few times over. Returns each colour's class
// (-1 for a weight of 0) and sets `centres` to the classes' colours, heaviest class first.
std::vector<int32_t> ClassifyColours(std::span<const LineColour> colours, int32_t maxClasses,
                                     std::vector<uint32_t>& centres);

// The class of a stroke width among classes bounded by ascending widths W1 < W2 < ...: 0 below
// W1, i from Wi up to W(i+1), n at Wn and above; -1 for a width not measured (0 or less).
int32_t WidthClass(double width, std::span<const double> bounds);

// The names layers take: "COLOUR_RRGGBB" by a colour class's colour, "WIDTH_a-b" by a width
// class ("WIDTH_0-W1" ... "WIDTH_Wn+"), numbers as short as they read exactly to 0.1.
std::string ColourLayerName(uint32_t colour);
std::string WidthLayerName(int32_t widthClass, std::span<const double> bounds);
// The colour a width class is drawn in: distinct colours that show on white paper.
uint32_t WidthClassColour(int32_t widthClass);

// The widest stroke a width class may be bounded by, in pixels: the distance map saturates
// well above it.
constexpr double kWidestLayerBound = 1000.0;

// Reads width class bounds from "W1,W2,...": ascending numbers above 0 and at most
// kWidestLayerBound, separated by commas (blanks around each are allowed). False, and bounds
// left alone, for anything else, an empty text included.
bool ParseWidthBounds(std::string_view text, std::vector<double>& bounds);

// Width class bounds as ParseWidthBounds reads them: "2,4.5,10" ("" for none).
std::string WidthBoundsText(std::span<const double> bounds);

// The colours from nLower to nUpper in every channel, both included (0xRRGGBB each).
struct ColourRange {
    uint32_t nLower = 0;
    uint32_t nUpper = 0xFFFFFF;
    bool Holds(uint32_t colour) const;
};

// What puts the lines into layers: colour classes (0: none), width class bounds (none: no
// width classes). With both, a line's layer is its colour class and its width class together.
// With a colour range too, the lines whose colour it holds are the first colour class (named
// "COLOUR_RRGGBB-RRGGBB" by the range, in their mean colour) and the others are clustered into
// the classes left.
struct LayerRequest {
    int32_t nColourClasses = 0;
    std::vector<double> widthBounds;
    std::optional<ColourRange> colourRange = std::nullopt;
    bool IsEmpty() const { return nColourClasses <= 0 && widthBounds.empty(); }
};

// Gives every polyline the layer of its classes. Colours come from `colours` (one per polyline,
// in array order; ignored without colour classes), widths from each polyline's m_dWidth. A line
// with neither class it asked for known (no ink under it, no width measured) keeps no layer;
// one with one of the two known gets the layer of that one. Returns the layers made, in order.
std::vector<LayerRef> AssignLayers(PolylineArray& polylines, const LayerRequest& request,
                                   std::span<const LineColour> colours);

// The layers of these polylines, each once, in their order (nOrder, then name).
std::vector<LayerRef> LayersOf(const PolylineArray& polylines);

}  // namespace rastovec::vector
