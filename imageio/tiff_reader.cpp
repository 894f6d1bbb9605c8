// TIFF input through libtiff, from a file held in memory (libtiff maps it: strips are decoded
// straight from the bytes). libtiff's complaints go to handlers of this reading only, never to
// its process-wide ones, so nothing is printed and two readings on two threads keep their own
// texts. The picture is decoded a band at a time (one strip, or one row of tiles) into rows of
// interleaved samples, and each row converted into the picture.
#include "imageio/picture_reader.h"
#include "imageio/row_convert.h"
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

// The file in memory, as libtiff's client procedures see it.
struct MemoryTiff {
    const uint8_t* data = nullptr;
    uint64_t size = 0;
    uint64_t position = 0;
};

tmsize_t TiffRead(thandle_t handle, void* buffer, tmsize_t count) {
    auto* m = static_cast<MemoryTiff*>(handle);
    if (count <= 0 || m->position >= m->size) return 0;
    const uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(count), m->size - m->position);
    std::memcpy(buffer, m->data + m->position, static_cast<size_t>(n));
    m->position += n;
    return static_cast<tmsize_t>(n);
}
tmsize_t TiffWrite(thandle_t, void*, tmsize_t) { return -1; }
toff_t TiffSeek(thandle_t handle, toff_t offset, int whence) {
    auto* m = static_cast<MemoryTiff*>(handle);
    uint64_t base = whence == SEEK_CUR ? m->position : whence == SEEK_END ? m->size : 0;
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return static_cast<toff_t>(-1);
    m->position = base + offset;
    return m->position;
}
int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t handle) { return static_cast<MemoryTiff*>(handle)->size; }
int TiffMap(thandle_t handle, void** base, toff_t* size) {
    auto* m = static_cast<MemoryTiff*>(handle);
    *base = const_cast<uint8_t*>(m->data);
    *size = m->size;
    return 1;
}
void TiffUnmap(thandle_t, void*, toff_t) {}

// What the directory says about the pixels, and what picture they become.
struct TiffLayout {
    uint32_t width = 0, height = 0;
    uint16_t bits = 1, samples = 1, photometric = PHOTOMETRIC_MINISWHITE, planar = PLANARCONFIG_CONTIG;
    bool tiled = false;
    uint32_t bandRows = 0;   // rows per strip or tile
    uint32_t tileWidth = 0;  // tiled files only
    PictureKind kind = PictureKind::Rgb24;
    SampleLayout rowLayout;
};

// The opacity sample among the extra samples, if one is declared as such.
void FindAlpha(TIFF* tif, uint16_t colours, SampleLayout& l) {
    uint16_t count = 0;
    uint16_t* kinds = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &count, &kinds)) return;
    for (uint16_t i = 0; i < count && colours + i < l.samples; ++i) {
        if (kinds[i] == EXTRASAMPLE_ASSOCALPHA || kinds[i] == EXTRASAMPLE_UNASSALPHA) {
            l.alpha = colours + i;
            l.bAssociated = kinds[i] == EXTRASAMPLE_ASSOCALPHA;
            return;
        }
    }
}

// Fills the layout from the first directory; false with the reason when this kind of TIFF
// is not read.
bool DescribeTiff(TIFF* tif, TiffLayout& t, std::string& error) {
    uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &t.width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &t.height)) {
        error = "the picture size is missing";
        return false;
    }
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &t.bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &t.samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &t.planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &sampleFormat);
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &t.photometric))
        t.photometric = t.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    t.tiled = TIFFIsTiled(tif) != 0;
    if (t.tiled) {
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &t.tileWidth);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &t.bandRows);
    } else {
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &t.bandRows);
    }
    t.bandRows = std::clamp<uint32_t>(t.bandRows, 1, std::max<uint32_t>(t.height, 1));

    SampleLayout& l = t.rowLayout;
    l.bits = t.bits;
    l.samples = t.planar == PLANARCONFIG_SEPARATE ? 1 : t.samples;
    const bool bitsOk = t.bits == 1 || t.bits == 2 || t.bits == 4 || t.bits == 8 || t.bits == 16;
    const bool grey = t.photometric == PHOTOMETRIC_MINISWHITE || t.photometric == PHOTOMETRIC_MINISBLACK;
    const uint16_t colours = grey || t.photometric == PHOTOMETRIC_PALETTE ? 1 : 3;
    bool known = bitsOk && sampleFormat == SAMPLEFORMAT_UINT && t.samples >= colours &&
                 (grey || t.photometric == PHOTOMETRIC_PALETTE || t.photometric == PHOTOMETRIC_RGB) &&
                 (t.planar == PLANARCONFIG_CONTIG || (t.planar == PLANARCONFIG_SEPARATE && t.bits >= 8)) &&
                 (!t.tiled || (t.tileWidth > 0 && t.tileWidth % 16 == 0));
    if (t.photometric == PHOTOMETRIC_PALETTE) known = known && t.bits <= 8;
    if (t.photometric == PHOTOMETRIC_RGB) known = known && t.bits >= 8;
    if (!known) {
        error = "this kind of TIFF is not read (" + std::to_string(t.bits) + " bits, " + std::to_string(t.samples) +
                " samples, photometric " + std::to_string(t.photometric) + ", sample format " +
                std::to_string(sampleFormat) + (t.planar == PLANARCONFIG_SEPARATE ? ", separate planes" : "") + ")";
        return false;
    }
    l.colours = colours;
    l.bInvert = t.photometric == PHOTOMETRIC_MINISWHITE;
    if (t.planar == PLANARCONFIG_CONTIG) FindAlpha(tif, colours, l);
    if (t.planar == PLANARCONFIG_SEPARATE) {
        // Decoded bands are interleaved before conversion.
        l.samples = t.samples;
        FindAlpha(tif, colours, l);
    }
    if (t.photometric == PHOTOMETRIC_PALETTE) {
        t.kind = PictureKind::Palette8;
    } else if (grey) {
        t.kind = t.bits == 1 && t.samples == 1 ? PictureKind::BlackWhite1 : PictureKind::Grey8;
    } else {
        t.kind = PictureKind::Rgb24;
    }
    return true;
}

// The colour map into the picture's table. Maps whose every value is below 256 were written
// with 8-bit values and are taken as they are; the others are 16-bit, of which the high byte
// is the colour (writers store v × 256 or v × 257 for the 8-bit v, and both give v back).
bool FillColourMap(TIFF* tif, const TiffLayout& t, core::DibImage& image, std::string& error) {
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue)) {
        error = "the colour map is missing";
        return false;
    }
    const int entries = 1 << t.bits;
    bool eightBit = true;
    for (int i = 0; i < entries; ++i) eightBit = eightBit && red[i] < 256 && green[i] < 256 && blue[i] < 256;
    const auto value = [eightBit](uint16_t v) { return static_cast<uint8_t>(eightBit ? v : v >> 8); };
    for (int i = 0; i < entries; ++i) image.SetColorTableEntry(i, value(red[i]), value(green[i]), value(blue[i]));
    return true;
}

// Decodes band `band` (rows band × bandRows onwards) into `rows`, interleaved rows of
// `rowBytes`. `piece` is room for one strip or tile of one plane (unused for strips of
// interleaved samples, which are decoded in place). False when libtiff fails.
bool DecodeBand(TIFF* tif, const TiffLayout& t, uint32_t band, uint8_t* rows, size_t rowBytes,
                std::vector<uint8_t>& piece) {
    const uint32_t y = band * t.bandRows;
    const uint32_t rowsHere = std::min(t.bandRows, t.height - y);
    const bool separate = t.planar == PLANARCONFIG_SEPARATE && t.samples > 1;
    const unsigned sampleBytes = t.bits / 8;  // separate planes are 8 or 16 bits
    const uint16_t planes = separate ? t.samples : 1;
    if (!t.tiled && !separate) {
        // A strip of interleaved samples is already the band's rows: decoded in place.
        return TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, y, 0), rows,
                                    static_cast<tmsize_t>(uint64_t{rowsHere} * rowBytes)) >= 0;
    }
    for (uint16_t plane = 0; plane < planes; ++plane) {
        const uint32_t across = t.tiled ? (t.width + t.tileWidth - 1) / t.tileWidth : 1;
        for (uint32_t tx = 0; tx < across; ++tx) {
            const tmsize_t got =
                t.tiled ? TIFFReadEncodedTile(tif, TIFFComputeTile(tif, tx * t.tileWidth, y, 0, plane), piece.data(),
                                              static_cast<tmsize_t>(piece.size()))
                        : TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, y, plane), piece.data(),
                                               static_cast<tmsize_t>(piece.size()));
            if (got < 0) return false;
            // Where this piece's rows lie: a strip is whole rows of one plane; a tile a
            // rectangle of tileWidth pixels at column tx × tileWidth.
            const uint64_t x0 = uint64_t{tx} * t.tileWidth;
            const uint64_t pixels = t.tiled ? std::min<uint64_t>(t.tileWidth, t.width - x0) : t.width;
            const uint64_t pieceRowPixels = t.tiled ? t.tileWidth : t.width;
            const uint64_t pixelBits = uint64_t{t.bits} * (separate ? 1 : t.samples);
            const uint64_t pieceRowBytes = (pieceRowPixels * pixelBits + 7) / 8;
            for (uint32_t r = 0; r < rowsHere; ++r) {
                const uint8_t* in = piece.data() + r * pieceRowBytes;
                uint8_t* out = rows + r * rowBytes;
                if (!separate) {
                    std::memcpy(out + x0 * pixelBits / 8, in, static_cast<size_t>((pixels * pixelBits + 7) / 8));
                    continue;
                }
                const size_t stride = size_t{sampleBytes} * t.samples;
                uint8_t* o = out + x0 * stride + size_t{plane} * sampleBytes;
                for (uint64_t c = 0; c < pixels; ++c, o += stride, in += sampleBytes) std::memcpy(o, in, sampleBytes);
            }
        }
    }
    return true;
}

// The first directory's pixels into the picture; false with the reason.
bool DecodeTiff(TIFF* tif, core::DibImage& image, std::string& error, bool& reduced) {
    TiffLayout t;
    if (!DescribeTiff(tif, t, error)) return false;
    reduced = t.rowLayout.bits > 8 || t.rowLayout.alpha >= 0;
    if (!CreatePicture(image, t.width, t.height, t.kind, error)) return false;
    if (t.kind == PictureKind::Palette8 && !FillColourMap(tif, t, image, error)) return false;
    if (t.width == 0 || t.height == 0) return true;
    const uint64_t rowBytes = (uint64_t{t.width} * t.bits * t.samples + 7) / 8;
    // Tiles and separate planes are decoded piece by piece into a buffer of their own first.
    const bool pieces = t.tiled || (t.planar == PLANARCONFIG_SEPARATE && t.samples > 1);
    const uint64_t pieceBytes =
        pieces ? static_cast<uint64_t>(t.tiled ? TIFFTileSize64(tif) : TIFFStripSize64(tif)) : 0;
    const uint64_t bandBytes = core::MulSize(rowBytes, t.bandRows);
    if (pieces && pieceBytes == 0) {
        error = "the strip or tile size cannot be worked out";
        return false;
    }
    if (!ReserveWorkingBuffer(bandBytes + pieceBytes, error)) return false;
    std::vector<uint8_t> band, piece;
    try {
        band.resize(static_cast<size_t>(bandBytes));
        piece.resize(static_cast<size_t>(pieceBytes));
    } catch (const std::bad_alloc&) {
        error = "out of memory";
        return false;
    }
    const uint32_t bands = (t.height + t.bandRows - 1) / t.bandRows;
    for (uint32_t b = 0; b < bands; ++b) {
        if (!DecodeBand(tif, t, b, band.data(), static_cast<size_t>(rowBytes), piece)) return false;
        const uint32_t y0 = b * t.bandRows;
        const uint32_t rowsHere = std::min(t.bandRows, t.height - y0);
        for (uint32_t r = 0; r < rowsHere; ++r)
            ConvertRow(band.data() + r * rowBytes, image.RowBits(static_cast<int32_t>(y0 + r) + 1),
                       static_cast<int32_t>(t.width), t.rowLayout, t.kind);
    }
    return true;
}

}  // namespace

bool ReadTiff(const uint8_t* data, size_t size, core::DibImage& image, PictureReadResult& result) {
    result.format = PictureFormat::Tiff;
    image.Clear();
    TiffJob job;
    MemoryTiff memory{data, size, 0};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) {
        result.error = "TIFF file refused: out of memory";
        return false;
    }
    TIFFOpenOptionsSetErrorHandlerExtR(options, OnTiffError, &job);
    TIFFOpenOptionsSetWarningHandlerExtR(options, OnTiffWarning, &job);
    // No single allocation of libtiff's beyond what the machine can give now.
    const uint64_t room = core::AvailableMemory();
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(std::min<uint64_t>(room, INT64_MAX)));
    TIFF* tif = TIFFClientOpenExt("picture", "r", &memory, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize, TiffMap,
                                  TiffUnmap, options);
    TIFFOpenOptionsFree(options);
    std::string error;
    bool ok = tif != nullptr && DecodeTiff(tif, image, error, result.bReduced);
    if (ok && !TIFFLastDirectory(tif)) {
        const tdir_t pages = TIFFNumberOfDirectories(tif);
        result.warnings.push_back("The TIFF file holds " + (pages > 1 ? std::to_string(pages) : std::string("several")) +
                                  " pages; only the first is read.");
    }
    if (tif) TIFFClose(tif);
    if (ok) return true;
    image.Clear();
    // libtiff's own text when it has one; ours when we refused what it read.
    if (!job.error.empty()) error = job.error;
    if (error.empty()) error = "not a readable TIFF file";
    result.error = "TIFF file refused: " + error;
    return false;
}

}  // namespace rastovec::imageio
