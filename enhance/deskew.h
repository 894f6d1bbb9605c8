// Deskew: the dominant skew of a picture's line work, and the picture turned about its centre.
//
// Angles are in degrees, positive counter-clockwise as the picture is seen (rows run down the
// screen): a line work skewed by a rises to the right by tan a.
//
// The skew is the angle a in [-15, 15] that makes the line work's projection profiles sharpest.
// The points are the ink pixels (core::IsInkColour) with a 4-neighbour that is not ink or
// outside the picture: the outlines of strokes and filled areas, so a black blot weighs as
// much as its edge. Each point (x, y), taken at its pixel centre relative to the picture's
// centre, falls on a row position p = x sin a + y cos a and a column position
// q = x cos a - y sin a. Each profile counts the points in bins of 1/8 pixel and is smoothed
// by three running sums of 9 bins (nearly a Gaussian of 0.56 pixels, so that lines score the
// same wherever they fall between whole pixels); the score of a is the sum of the squares of
// both smoothed profiles. Straight lines and text lines along or across the skew pile their
// points onto few positions, which the squares reward. The score is computed in integers
// (sines and cosines fixed to 2^-20), so equal pictures give equal angles on every machine and
// thread count.
// The search runs coarse to fine: every 0.5 degrees over [-15, 15], then every 0.1 degrees
// around the best, then every 0.05 degrees around that; of equal scores the angle of least size
// wins, then the negative one. The angle found is a multiple of 0.05 degrees.
//
// Turning maps each output pixel centre back into the picture (inverse rotation in fixed point,
// 2^-16 pixels) and takes the nearest pixel (1-bit pictures and colour palettes) or the
// bilinear blend of the four nearest (24 bits, and 8-bit pictures whose table is the grey ramp
// i -> (i, i, i)), the blend's weights in 1/256. Output pixels whose nearest source pixel lies
// outside the picture get the background: white, or a palette's lightest entry.
#pragma once

#include "core/dib_image.h"
#include "core/progress_sink.h"
#include "enhance/picture_access.h"

#include <cstdint>

namespace rastovec::enhance {

constexpr double kSkewSearchLimit = 15.0;  // degrees either way
constexpr double kSkewResolution = 0.05;   // degrees

// Measures the skew of a picture with readable pixels. Reports to the display already open on
// `progress` (when given): positions from 0 to `span`, a checkpoint before each group of
// angles. Done with *angle set (0 for a picture without ink); Cancelled or NoMemory with
// *angle untouched.
RasterRun MeasureSkew(const core::DibImage& image, core::ProgressSink* progress, double* angle, int span = 100);

// Turns a picture with readable pixels by `angle` degrees counter-clockwise about its centre,
// in place, keeping its size, depth and colour table. Reports to the open display (when given)
// positions from `first` to `first + span`, a checkpoint before each block of rows; the
// picture is written only after the last checkpoint passed.
RasterRun RotatePicture(core::DibImage& image, double angle, core::ProgressSink* progress, int first = 0,
                        int span = 100);

}  // namespace rastovec::enhance
