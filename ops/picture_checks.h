// The checks an image operation of the raster engines makes before it changes anything: a
// picture is there, it has pixels, and its depth is one the engines read.
#pragma once

#include "core/dib_image.h"
#include "ops/result.h"

#include <optional>

namespace rastovec::ops {

// The failure for a picture the raster engines cannot work on, or nothing when they can:
// IDS_CLEAN_NO_PICTURE for an empty image or one of width or height 0,
// IDS_CLEAN_DEPTH_NOT_TAKEN for a depth other than 1, 4, 8 and 24 bits (or a palette picture
// without its whole colour table).
std::optional<Result> CheckRasterPicture(const core::DibImage& image);

// A failure for memory that ran out before the picture changed.
Result NoMemoryFailure();

}  // namespace rastovec::ops
