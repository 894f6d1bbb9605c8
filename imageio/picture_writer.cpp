// Writing a picture: the format a name asks for, the rows as the writers export them, and the
// one call for all three formats.
#include "imageio/picture_writer.h"
#include "imageio/row_export.h"

#include "core/file_names.h"

#include <cstring>

namespace rastovec::imageio {

// Settles what file format and sample form a picture gets, and turns its rows into that form.
// WritePicture hands PNG and TIFF to their writers and BMP to the core. The PNG writer calls
// ChooseExportKind first, sizes its buffer with ExportRowBytes, then calls ExportRow for each row.
// The row functions check nothing themselves, so they rely on ChooseExportKind having accepted the
// picture.
PictureFormat FormatForName(std::string_view path) {
    const std::string ext = core::LowerAscii(core::ExtensionOf(path, core::ExtensionScope::FileName).value_or(""));
    if (ext == ".png") return PictureFormat::Png;
    if (ext == ".tif" || ext == ".tiff") return PictureFormat::Tiff;
    return PictureFormat::Bmp;
}

bool WritePicture(core::BinaryFile& file, const core::DibImage& image, PictureFormat format, std::string& error) {
    // DibImage::Write is not given this string, so without the reset a failed BMP save could show
    // an older reason.
    error.clear();
    switch (format) {
        case PictureFormat::Png: return WritePng(file, image, error);
        case PictureFormat::Tiff: return WriteTiff(file, image, error);
        case PictureFormat::Bmp: break;
    }
    return image.Write(file);
}

namespace {
bool IsColour(const uint8_t* entry, uint8_t value) {
    return entry[0] == value && entry[1] == value && entry[2] == value;
}
}  // namespace

bool ChooseExportKind(const core::DibImage& image, ExportKind& kind, std::string& error) {
    if (image.IsEmpty() || image.GetBits() == nullptr) {
        error = "there is no picture";
        return false;
    }
    if (image.GetWidth() <= 0 || image.GetHeight() <= 0) {
        error = "a picture without pixels cannot be written in this format";
        return false;
    }
    const unsigned depth = image.GetBitCount();
    if (depth == 24) {
        kind = ExportKind::Rgb;
        return true;
    }
    const uint8_t* table = image.GetColorTable();
    if ((depth != 1 && depth != 4 && depth != 8) || table == nullptr) {
        error = "a picture of " + std::to_string(depth) + " bits can be saved only as BMP";
        return false;
    }
    // Palette is the fallback: a 1-bit table of, say, red and white keeps its colours this way.
    // Table entries are 4 bytes apart, and the fourth byte is not compared.
    kind = ExportKind::Palette;
    if (depth == 1 && IsColour(table, 0) && IsColour(table + 4, 255)) kind = ExportKind::BlackWhite;
    if (depth == 1 && IsColour(table, 255) && IsColour(table + 4, 0)) kind = ExportKind::WhiteBlack;
    return true;
}

// Rounds up to whole bytes without the picture's row padding: 5 pixels of 24 bits give 15, 10
// pixels of 1 bit give 2. The product is taken in 64 bits so a wide picture cannot overflow it.
size_t ExportRowBytes(const core::DibImage& image) {
    return static_cast<size_t>((static_cast<uint64_t>(image.GetWidth()) * image.GetBitCount() + 7) / 8);
}

void ExportRow(const core::DibImage& image, int32_t y, uint8_t* out) {
    const uint8_t* in = image.RowBits(y);
    const int32_t width = image.GetWidth();
    const unsigned depth = image.GetBitCount();
    const size_t bytes = ExportRowBytes(image);
    if (depth == 24) {
        for (int32_t c = 0; c < width; ++c) {
            // The picture stores blue, green, red; the file wants red first.
            out[3 * c] = in[3 * c + 2];
            out[3 * c + 1] = in[3 * c + 1];
            out[3 * c + 2] = in[3 * c];
        }
        return;
    }
    std::memcpy(out, in, bytes);
    // The padding bits of the last byte are whatever the picture held there; the file gets 0.
    const unsigned used = static_cast<unsigned>((static_cast<uint64_t>(width) * depth) % 8);
    // For 10 pixels of 1 bit, used is 2 and the mask 0xC0 keeps the top two bits.
    if (used != 0) out[bytes - 1] &= static_cast<uint8_t>(0xFFu << (8 - used));
}

uint32_t PixelsPerMetreX(const core::DibImage& image) {
    const uint32_t v = image.GetInfoField32(core::bmp::kOffXPelsPerMeter);
    // A value above 0x7FFFFFFF would be negative as a signed field, so it counts as unknown.
    return v > 0x7FFFFFFFu ? 0 : v;
}

uint32_t PixelsPerMetreY(const core::DibImage& image) {
    const uint32_t v = image.GetInfoField32(core::bmp::kOffYPelsPerMeter);
    return v > 0x7FFFFFFFu ? 0 : v;
}

}  // namespace rastovec::imageio
