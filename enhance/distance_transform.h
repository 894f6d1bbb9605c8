// The exact Euclidean distance transform of a picture's ink, and the median stroke width read
// from it.
//
// Rasters are W x H bytes, row 0 at the top, 1 for ink and 0 for background; cells outside the
// raster count as background, so a stroke that runs off the picture's edge ends there.
//
// The transform gives each ink cell the squared distance from its centre to the nearest
// background cell's centre (a cell beside the background has 1), each background cell 0. It is
// computed exactly in integers by the two passes of Meijster, Roerdink and Hesselink: per column
// the distance to the nearest background cell in the column, then per row the lower envelope of
// the parabolas (x - i)^2 + g(i)^2.
//
// The stroke width is measured on the ridge of the transform: the ink cells whose distance is at
// least that of each of their 8 neighbours. With d the distance (the square root), the width at
// a ridge cell p is d(p) + max(d(a), d(b)) for the pair (a, b) of opposite neighbours (north and
// south, east and west, and the two diagonal pairs) whose larger distance is smallest: the pair
// that lies across the stroke. A stroke of odd width 2k + 1 has its ridge cell at k + 1 with both
// neighbours across at k; a stroke of even width 2k has two ridge cells at k side by side: both
// give the width exactly. The median stroke width is the lower median of the widths of all ridge
// cells, rounded to the nearest whole number (halves up); 0 for a raster without ink.
#pragma once

#include "core/dib_image.h"
#include "core/progress_sink.h"
#include "enhance/picture_access.h"

#include <cstdint>

namespace rastovec::enhance {

// The squared distances of the W x H ink raster into dist2 (W x H entries), saturated at
// 2^32 - 1; columns and rows on worker threads, the same on any thread count. Throws
// std::bad_alloc when its scratch cannot be had.
void SquaredDistanceTransform(const uint8_t* ink, int32_t width, int32_t height, uint32_t* dist2);

// The median stroke width of the ink raster as defined above. Throws std::bad_alloc when its
// rasters cannot be had.
int32_t MedianStrokeWidth(const uint8_t* ink, int32_t width, int32_t height);

// The median stroke width of a picture with readable pixels, its ink as core::IsInkColour tells
// it. Done with *width set; Cancelled at its one checkpoint, before the work (none inside: it is
// one pass over the picture); NoMemory when the rasters cannot be had. *width is untouched but
// for Done.
RasterRun MeasureStrokeWidth(const core::DibImage& image, core::ProgressSink* progress, int32_t* width);

}  // namespace rastovec::enhance
