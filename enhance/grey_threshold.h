// Grey-scale conversion and colour-range thresholding of the document's picture, each reporting
// to the progress sink it is given (one display a run) with one checkpoint (CheckCancel, then SetPos) per row or colour-table entry.
//
// Every operation comes twice, chosen by its last argument: the plain version walks the picture
// with GetPixel/SetPixel as the operation is defined, the fast version (the default) uses direct
// row access (24-bit rows on the processor's vector unit; on large pictures, blocks of rows
// changed on worker threads once their checkpoints have passed) and leaves the same picture and
// the same progress record, also after a Cancel.
#pragma once

#include "core/dib_image.h"
#include "core/progress_sink.h"
#include "core/variant.h"

#include <cstdint>

namespace rastovec::enhance {

// The grey value of a colour: (green * 0.587 + red * 0.299) + blue * 0.114 in double precision,
// summed in exactly this order and truncated toward zero. (128, 128, 128) gives 127.
uint8_t GreyValue(uint8_t red, uint8_t green, uint8_t blue);

// Converts the picture to grey. False at once when it has no pixel bits; false after reporting
// "Image depth must be greater than 8 bits." for depths below 8. 24-bit pixels become (g, g, g);
// an 8-bit picture gets each pixel's index set to its grey value and then its whole colour table
// replaced by the ramp i -> (i, i, i) (reserved bytes and the colours-used count untouched).
// Cancel stops between rows; the rows done stay done, the 8-bit table is still replaced, and the
// result is true. Memory running out inside gives false.
bool ConvertToGrey(core::DibImage& image, core::ProgressSink& progress, core::Variant variant = core::Variant::Fast);

// Thresholding with packed bounds (red + 256 * green + 65536 * blue). Palette pictures change only
// their colour table: an entry strictly below the lower bound in all three channels, or strictly
// above the upper bound in all three, becomes white. 24-bit pixels whose packed value lies outside
// [lower, upper] (unsigned) become white. False at once when the picture has no pixel bits;
// Cancel stops between rows or entries and the result is still true; memory running out inside
// gives false.
bool Threshold(core::DibImage& image, uint32_t lowerBound, uint32_t upperBound, core::ProgressSink& progress,
               core::Variant variant = core::Variant::Fast);

// Packs a colour the way the bounds are held: red in the lowest byte, the top byte 0.
constexpr uint32_t PackColour(uint8_t red, uint8_t green, uint8_t blue) {
    return uint32_t{red} | (uint32_t{green} << 8) | (uint32_t{blue} << 16);
}
constexpr uint8_t PackedRed(uint32_t colour) { return static_cast<uint8_t>(colour); }
constexpr uint8_t PackedGreen(uint32_t colour) { return static_cast<uint8_t>(colour >> 8); }
constexpr uint8_t PackedBlue(uint32_t colour) { return static_cast<uint8_t>(colour >> 16); }

}  // namespace rastovec::enhance
