// Synthetic scanned line drawings for benchmarks and the bundled sample: a framed sheet of
// walls, rooms, circles, arcs, diagonals, hatching and lettering in strokes 2 ... 9 pixels
// wide, with anti-aliased edges, an uneven paper tone and scanner speckle. Seeded: the same
// arguments always give the same picture.
#pragma once

#include "core/dib_image.h"

#include <cstdint>

namespace rastovec::bench {

struct DrawingOptions {
    int32_t width = 4961;
    int32_t height = 3508;
    uint16_t depth = 24;   // 1, 8 or 24
    uint32_t seed = 1;
    double density = 1.0;  // primitives per megapixel, relative to an A3 sheet's
};

// Fills image with a new drawing; false when the picture cannot be had.
bool MakeDrawing(const DrawingOptions& options, core::DibImage& image);

}  // namespace rastovec::bench
