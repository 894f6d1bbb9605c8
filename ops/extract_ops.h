// The extraction operations: thinning to centre lines and Canny edge detection of a picture,
// in place, each under one display of the progress sink it is given.
#pragma once

#include "core/dib_image.h"
#include "core/progress_sink.h"
#include "ops/result.h"

#include <cstdint>

namespace rastovec::ops {

// The thinning methods, numbered as the settings and commands number them.
enum class ThinMethod : int16_t { ZhangSuen = 0, Stentiford = 1 };

struct ThinSettings {
    ThinMethod method = ThinMethod::Stentiford;
};

// Thins the picture's line work to black centre lines one pixel wide on white
// (skeleton::Thin). Done also after a Cancel (Cancelled then; the picture is written back only
// when no Cancel came before the write-back). Failed without a message for a picture without
// readable pixels; with "Out of storage in new image." (or the raster layer's message) when
// memory ran out, the picture untouched.
Result Thin(core::DibImage& image, const ThinSettings& settings, core::ProgressSink& progress);

struct CannySettings {
    float fSigma = 4.0f;  // standard deviation of the Gaussian, in pixels
    int32_t nHigh = 5;    // hysteresis thresholds, 0 ... 255 (high < low: estimated from the picture)
    int32_t nLow = 3;
};

// Replaces the picture by its edge map (skeleton::DetectEdges, the Canny method). Done also
// after a Cancel. Failed without a message for a picture without pixels; with "There is not
// enough memory to do Canny Edge Detection" or the raster layer's message when memory ran out
// before the picture changed.
Result Canny(core::DibImage& image, const CannySettings& settings, core::ProgressSink& progress);

}  // namespace rastovec::ops
