// TIFF output through libtiff. libtiff writes into a growing buffer in memory (it seeks back
// to patch offsets, which a pipe or device the save writes directly could not do), and the
// finished file goes to the target in one piece. Its complaints go to handlers of this write
// only, never to its process-wide ones, so nothing is printed.
#include "imageio/picture_writer.h"
#include "imageio/row_export.h"
#include "imageio/tiff_messages.h"

#include "core/memory_budget.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace rastovec::imageio {

namespace {

// The file being made, as libtiff's client procedures see it.
struct GrowingTiff {
    std::vector<uint8_t> bytes;
    uint64_t position = 0;
};

tmsize_t TiffRead(thandle_t handle, void* buffer, tmsize_t count) {
    auto* m = static_cast<GrowingTiff*>(handle);
    if (count <= 0 || m->position >= m->bytes.size()) return 0;
    const uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(count), m->bytes.size() - m->position);
    std::memcpy(buffer, m->bytes.data() + m->position, static_cast<size_t>(n));
    m->position += n;
    return static_cast<tmsize_t>(n);
}

// -1 (libtiff's write failure) when the budget or the machine cannot hold the file.
tmsize_t TiffWrite(thandle_t handle, void* buffer, tmsize_t count) {
    auto* m = static_cast<GrowingTiff*>(handle);
    if (count < 0) return -1;
    const uint64_t end = m->position + static_cast<uint64_t>(count);
    if (end > m->bytes.size()) {
        if (!core::FitsInMemory(end - m->bytes.size())) return -1;
        try {
            m->bytes.resize(static_cast<size_t>(end));
        } catch (const std::bad_alloc&) {
            return -1;
        }
    }
    std::memcpy(m->bytes.data() + m->position, buffer, static_cast<size_t>(count));
    m->position = end;
    return count;
}

toff_t TiffSeek(thandle_t handle, toff_t offset, int whence) {
    auto* m = static_cast<GrowingTiff*>(handle);
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return static_cast<toff_t>(-1);
    const uint64_t base = whence == SEEK_CUR ? m->position : whence == SEEK_END ? m->bytes.size() : 0;
    m->position = base + offset;
    return m->position;
}
int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t handle) { return static_cast<GrowingTiff*>(handle)->bytes.size(); }
int TiffMap(thandle_t, void**, toff_t*) { return 0; }
void TiffUnmap(thandle_t, void*, toff_t) {}

// The directory of the one page: size, sample layout, compression, colour map, resolution.
bool DescribePage(TIFF* tif, const core::DibImage& image, ExportKind kind) {
    const unsigned depth = image.GetBitCount();
    bool ok = TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(image.GetWidth())) &&
              TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(image.GetHeight())) &&
              TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
              TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    switch (kind) {
        case ExportKind::BlackWhite:
        case ExportKind::WhiteBlack:
            ok = ok && TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1) && TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1) &&
                 TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
                              kind == ExportKind::BlackWhite ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_MINISWHITE) &&
                 TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
            break;
        case ExportKind::Palette: {
            // 16-bit map values: v × 257 gives back v by the high byte and spans 0..65535.
            const int entries = 1 << depth;
            const uint8_t* table = image.GetColorTable();
            uint16_t red[256], green[256], blue[256];
            for (int i = 0; i < entries; ++i) {
                red[i] = static_cast<uint16_t>(table[4 * i + 2] * 257u);
                green[i] = static_cast<uint16_t>(table[4 * i + 1] * 257u);
                blue[i] = static_cast<uint16_t>(table[4 * i] * 257u);
            }
            ok = ok && TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, depth) && TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1) &&
                 TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE) &&
                 TIFFSetField(tif, TIFFTAG_COLORMAP, red, green, blue) &&
                 TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
            break;
        }
        case ExportKind::Rgb:
            ok = ok && TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8) && TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3) &&
                 TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
                 TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE) &&
                 TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
            break;
    }
    const uint32_t ppmX = PixelsPerMetreX(image), ppmY = PixelsPerMetreY(image);
    if (ok && ppmX > 0 && ppmY > 0)
        ok = TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_CENTIMETER) &&
             TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(ppmX / 100.0)) &&
             TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(ppmY / 100.0));
    return ok && TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
}

bool EncodeTiff(TIFF* tif, const core::DibImage& image, ExportKind kind, std::string& error) {
    if (!DescribePage(tif, image, kind)) return false;
    const size_t rowBytes = ExportRowBytes(image);
    if (!core::FitsInMemory(rowBytes)) {
        error = "out of memory";
        return false;
    }
    std::vector<uint8_t> row;
    try {
        row.assign(rowBytes, 0);
    } catch (const std::bad_alloc&) {
        error = "out of memory";
        return false;
    }
    for (int32_t y = 1; y <= image.GetHeight(); ++y) {
        ExportRow(image, y, row.data());
        if (TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y - 1), 0) < 0) return false;
    }
    return TIFFWriteDirectory(tif) != 0;
}

}  // namespace

bool WriteTiff(core::BinaryFile& file, const core::DibImage& image, std::string& error) {
    ExportKind kind = ExportKind::Rgb;
    if (!ChooseExportKind(image, kind, error)) return false;
    TiffJob job;
    GrowingTiff memory;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) {
        error = "out of memory";
        return false;
    }
    TIFFOpenOptionsSetErrorHandlerExtR(options, OnTiffError, &job);
    TIFFOpenOptionsSetWarningHandlerExtR(options, OnTiffWarning, &job);
    // "l": little-endian whatever the machine, so the same picture gives the same bytes.
    TIFF* tif = TIFFClientOpenExt("", "wl", &memory, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize, TiffMap,
                                  TiffUnmap, options);
    TIFFOpenOptionsFree(options);
    std::string ours;
    bool ok = tif != nullptr && EncodeTiff(tif, image, kind, ours);
    if (tif) TIFFClose(tif);
    // A complaint while closing (what was still buffered) fails the write too.
    ok = ok && job.error.empty();
    if (ok) {
        if (file.Write(memory.bytes.data(), memory.bytes.size())) return true;
        error = "the file could not be written";
        return false;
    }
    error = !job.error.empty() ? job.error : !ours.empty() ? ours : "the TIFF file could not be made";
    return false;
}

}  // namespace rastovec::imageio
