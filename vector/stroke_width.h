// Stroke widths of traced centre lines: the exact Euclidean distance of every ink pixel of the
// picture before thinning to the nearest background pixel (a lower envelope of parabolas a row
// at a time over the distances down each column, linear in the pixels, rows and columns on the
// worker threads), and the width of a centre line read from it as the median over its pixels.
#pragma once

#include "vector/polyline.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace rastovec::vector {

// Fills cells[0 ... width - 1] of picture row y (0-based from the top) with 1 for ink and 0 for
// background. Called for different rows from several threads at once.
using InkRowFn = std::function<void(int32_t y, uint8_t* cells)>;

// The stroke width at a centre-line pixel read off a distance function (distance(x, y): the
// distance from pixel (x, y) to the nearest background, 0 off the ink), as
// CStrokeWidths::WidthAt describes it.
template <class DistanceFn>
double RidgeWidth(int32_t x, int32_t y, const DistanceFn& distance) {
    if (!(distance(x, y) > 0.0)) return 0.0;
    // Across the stroke: the direction whose two neighbours fall furthest below the pixel.
    static constexpr int32_t kSteps[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    int32_t best = 0;
    double bestFall = -1e300;
    for (int32_t k = 0; k < 4; ++k) {
        const double fall = 2.0 * distance(x, y) - distance(x - kSteps[k][0], y - kSteps[k][1]) -
                            distance(x + kSteps[k][0], y + kSteps[k][1]);
        if (fall > bestFall) {
            bestFall = fall;
            best = k;
        }
    }
    const int32_t dx = kSteps[best][0], dy = kSteps[best][1];
    // Up to the ridge along that direction.
    for (int step = 0; step < 3; ++step) {
        const double b = distance(x, y);
        if (distance(x + dx, y + dy) > b) {
            x += dx;
            y += dy;
        } else if (distance(x - dx, y - dy) > b) {
            x -= dx;
            y -= dy;
        } else {
            break;
        }
    }
    const double a = distance(x - dx, y - dy), b = distance(x, y), c = distance(x + dx, y + dy);
    return 2.0 * (b + (a > c ? a - c : c - a) / 2.0) - 1.0;
}

class CStrokeWidths {
public:
    // A distance is kept in one byte (a conversion's memory is mostly one byte a pixel or less,
    // and the map must not raise its peak): in 1/16 pixel up to 10 pixels, then in steps of
    // 3.5 % up to 255 pixels, where it saturates. The rounding error is at most 1/32 pixel up
    // to 10 pixels and 1.7 % beyond; strokes up to about 500 pixels wide measure true.
    static constexpr double kLinearLimit = 10.0;
    static constexpr double kLargest = 255.0;
    // The distance a byte stands for, and the byte that stands for a distance (0 for 0).
    static double Decode(uint8_t code);
    static uint8_t Encode(double distance);

    // Builds the distance map of a width x height picture whose ink the rows give. Everything
    // outside the picture counts as background, as the thinning's margin does. False, and
    // empty, for a size without pixels or when the memory for the map (a byte a pixel) cannot
    // be had.
    bool Build(int32_t width, int32_t height, const InkRowFn& inkRow);
    bool IsEmpty() const { return !m_distance; }
    int32_t Width() const { return m_nWidth; }
    int32_t Height() const { return m_nHeight; }

    // Distance in pixels from the centre of pixel (x, y) to the centre of the nearest
    // background pixel: 0 on background and outside the picture, 1 on ink next to background.
    double Distance(int32_t x, int32_t y) const { return Decode(Code(x, y)); }

    // The stroke width at one centre-line pixel, twice its distance to the edge of the ink: the
    // distance has a ridge along the middle of a stroke, which may lie up to half a pixel beside
    // the centre-line pixel (a stroke of even width has no middle pixel). Across the stroke, in
    // the one of the four pixel directions the distance falls fastest, the peak P of the tent
    // through three neighbouring samples a, b, c (b the largest) is b + |a - c| / 2; the
    // stroke's edge lies half a pixel inside its first background pixel, so the width is
    // 2 P - 1. A pixel off the ridge first climbs it, at most three steps. 0 on background.
    double WidthAt(int32_t x, int32_t y) const;

    // The width of a traced line through these points (pixel centres, x = column and y = row,
    // 0-based, each next to the one before or joined to it by a straight run of pixels): the
    // median of WidthAt over its pixels, to 0.1 pixel. 0 when the map is empty or no pixel of
    // the line lies on ink.
    double MeasureLine(const PointList& points) const;
    // The same along a traced polyline's vertices: its line after smoothing and reduction, whose
    // chords stay within the reduction's tolerance of the traced pixels, and whose pixels off
    // the ridge climb to it (WidthAt).
    double MeasurePolyline(const CPolyline& polyline) const;

private:
    uint8_t Code(int32_t x, int32_t y) const {
        if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return 0;
        return m_distance[static_cast<size_t>(y) * static_cast<size_t>(m_nWidth) + static_cast<size_t>(x)];
    }

    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    std::unique_ptr<uint8_t[]> m_distance;  // row by row, Encode's bytes
};

}  // namespace rastovec::vector
