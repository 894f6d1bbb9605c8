// Writing a picture as PNG or TIFF, losslessly: every pixel reads back with the colour it has
// here. BMP stays with the core's writer (DibImage::Write); WritePicture puts the three behind
// one call. No library ever prints or ends the process: what went wrong comes back as text.
#pragma once

#include "core/binary_file.h"
#include "core/dib_image.h"
#include "imageio/picture_reader.h"

#include <string>
#include <string_view>

namespace rastovec::imageio {

// The format a file name asks for by its extension (case-free, the file name's own, never a
// folder's): ".png" PNG, ".tif" and ".tiff" TIFF, anything else (none included) BMP.
PictureFormat FormatForName(std::string_view path);

// How each picture is written:
//   PNG  - a 1-bit picture whose two entries are black and white (either order): 1-bit grey,
//          so it reads back as a two-level picture; other 1-, 4- and 8-bit pictures: a palette
//          PNG of that bit depth with the whole colour table; 24-bit: 8-bit RGB.
//   TIFF - the same black-and-white picture: 1-bit CCITT Group 4, min-is-black or
//          min-is-white as the table says; other palette pictures: a palette TIFF of their
//          depth, Deflate; 24-bit: RGB, Deflate with the horizontal predictor.
// The resolution of the header, when it has one, goes along. A picture of 16 or 32 bits, one
// without pixels and an empty one are refused. False with the reason in `error` (the
// library's, or "the file could not be written" when the file layer failed: its own
// LastError has the system's words); what was written so far stays in the file.
bool WritePng(core::BinaryFile& file, const core::DibImage& image, std::string& error);
bool WriteTiff(core::BinaryFile& file, const core::DibImage& image, std::string& error);

// The picture in `format`: BMP through DibImage::Write (error "" when it fails), PNG and TIFF
// as above.
bool WritePicture(core::BinaryFile& file, const core::DibImage& image, PictureFormat format, std::string& error);

}  // namespace rastovec::imageio
