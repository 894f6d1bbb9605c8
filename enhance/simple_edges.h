// Simple edge detection: the Sobel gradient of the picture's grey values, thinned to edges one
// pixel wide by non-maximum suppression and cut by a single threshold. The edges become black on
// white, in place, the picture keeping its depth and colour table (a palette picture gets its
// darkest and lightest entries).
//
// With G the grey raster (GreyValue of each pixel, 0-based cells, x right, y down), at every
// pixel not on the picture's border:
//
//        -1  0 +1              -1 -2 -1
//   gx = -2  0 +2 * G     gy =  0  0  0 * G          M = gx^2 + gy^2 (the squared magnitude)
//        -1  0 +1              +1 +2 +1
//
// and M = 0 on the border. The magnitude sqrt(M) / 4 is a grey step: a straight step of s grey
// levels gives s. The gradient's direction falls in one of four sectors, told exactly in
// integers with tan 22.5 = sqrt 2 - 1:
//   across x     when (|gx| + |gy|)^2 < 2 gx^2     neighbours (x - 1, y) and (x + 1, y)
//   across y     when (|gx| + |gy|)^2 < 2 gy^2     neighbours (x, y - 1) and (x, y + 1)
//   diagonal \   otherwise, gx and gy of one sign   neighbours (x - 1, y - 1) and (x + 1, y + 1)
//   diagonal /   otherwise                          neighbours (x - 1, y + 1) and (x + 1, y - 1)
// A pixel is an edge when M >= 16 T^2 (its magnitude reaches the threshold T), M is greater than
// the M of its first neighbour and at least that of its second: of two equal maxima side by side
// only the first is kept, so every edge is one pixel wide.
#pragma once

#include "core/dib_image.h"
#include "core/progress_sink.h"
#include "enhance/picture_access.h"

#include <cstdint>

namespace rastovec::enhance {

// The thresholds a run takes.
constexpr int32_t kSimpleEdgeThresholdMin = 0;
constexpr int32_t kSimpleEdgeThresholdMax = 255;
constexpr int32_t kSimpleEdgeThresholdDefault = 40;

// Finds the edges of a picture with readable pixels (HasReadablePixels) and threshold T in
// [kSimpleEdgeThresholdMin, kSimpleEdgeThresholdMax]. Reports to the display already open on
// `progress` (when given): SetPos from 0 to 100 in steps between blocks of rows, a checkpoint
// before each block; the picture is written only after the last checkpoint passed. The edge
// map is the same whatever the number of worker threads.
RasterRun DetectSimpleEdges(core::DibImage& image, int32_t threshold, core::ProgressSink* progress);

}  // namespace rastovec::enhance
