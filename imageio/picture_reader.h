// Reading a picture file of any kind the system takes in: BMP, PNG or TIFF, told apart by the
// file's first bytes and never by its name. BMP goes through the core's reader unchanged; PNG
// and TIFF become the picture kinds of picture_builder.h. No library ever prints or ends the
// process: what it says about a file it refuses comes back in the result.
#pragma once

#include "core/binary_file.h"
#include "core/dib_image.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rastovec::imageio {

enum class PictureFormat { Bmp, Png, Tiff };

// The format the first bytes announce: the PNG signature, a TIFF or BigTIFF header in either
// byte order; anything else (a BMP, a short file, junk) is left to the BMP reader.
PictureFormat DetectPictureFormat(const uint8_t* bytes, size_t size);
const char* PictureFormatName(PictureFormat format);

struct PictureReadResult {
    PictureFormat format = PictureFormat::Bmp;
    // Why the file was refused ("" after success); for a BMP the core reader's reason.
    std::string error;
    // What the user is told once the picture is in (only the first of several pages read).
    std::vector<std::string> warnings;
    // The file holds more than the picture keeps: samples of 16 bits brought down to 8, or
    // transparency laid on white. Writing the picture over that file would lose it.
    bool bReduced = false;
};

// Reads the picture from the file's current position into `image`. True on success; false
// with the image empty and the reason in result.error. A BMP is read exactly as
// DibImage::Read reads it (a short BMP still loads; WasReadShort says so).
bool ReadPicture(core::BinaryFile& file, core::DibImage& image, PictureReadResult& result);

// The two readers on their own. ReadPng takes the file after its 8 signature bytes, which the
// caller has checked. ReadTiff takes the whole file in memory, or a file whose TIFF header
// begins at `start` and whose first `headSize` bytes, `head`, have been read already: a file
// that can seek back to `start` is read through seeks where it lies, a stream (a pipe) is
// copied to an unnamed temporary file only as far as the reading asks. Both leave the image
// empty and the reason in result.error when they refuse the file.
bool ReadPng(core::BinaryFile& afterSignature, core::DibImage& image, PictureReadResult& result);
bool ReadTiff(const uint8_t* data, size_t size, core::DibImage& image, PictureReadResult& result);
bool ReadTiff(core::BinaryFile& file, int64_t start, const uint8_t* head, size_t headSize, core::DibImage& image,
              PictureReadResult& result);

// Test hook: the compressed bytes of a strip beyond which LZW and Deflate strips are decoded
// by the reader's own decoders as they are read, instead of by libtiff holding them whole
// (16 MiB); 0 sends every such strip through them, nullopt goes back to the default.
void SetTiffStreamingThresholdForTesting(std::optional<uint64_t> bytes);

// PNG from memory, signature included (for fuzzing and tests).
bool ReadPngFromMemory(const uint8_t* data, size_t size, core::DibImage& image, PictureReadResult& result);

}  // namespace rastovec::imageio
