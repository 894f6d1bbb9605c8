// TIFF input through libtiff. libtiff reads the file through client procedures over a source:
// a file read through seeks where it is, a stream (a pipe) copied to a temporary file only as
// far as libtiff asks, or bytes already in memory. Nothing is mapped and nothing is copied
// whole: what the reading costs beside the picture is a few rows, or one tile's rows inside
// the picture (refused past a bound), and the compressed bytes of one strip or tile, which
// libtiff holds whole. Where those can be long (PackBits, LZW, Deflate, uncompressed) the
// reader's own decoders (tiff_strip_stream.h) or plain reads take them a piece at a time.
// libtiff's complaints go to handlers of this reading only, never to its process-wide ones,
// so nothing is printed and two readings on two threads keep their own texts; the user is
// told in our words what failed (which row or tile, the file cut short) with libtiff's detail.
#include "imageio/picture_reader.h"
#include "imageio/row_convert.h"
#include "imageio/tiff_messages.h"
#include "imageio/tiff_strip_stream.h"

#include "core/memory_budget.h"
#include "core/shell.h"
#include "res/string_ids.h"

#include <fcntl.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rastovec::imageio {

namespace {

// A strip's compressed bytes beyond which LZW and Deflate are decoded by our own decoders.
std::optional<uint64_t> g_streamingThreshold;
uint64_t StreamingThreshold() { return g_streamingThreshold.value_or(uint64_t{16} << 20); }

// A tile is decoded whole row by row of tiles (only its rows inside the picture); beyond this
// or a fifth of the picture, whichever is more, its tiles are refused as too large.
constexpr uint64_t kTileBufferFloor = uint64_t{64} << 20;

// What libtiff may always allocate at once, whatever the budget: room for a directory.
constexpr uint64_t kDirectoryRoom = uint64_t{1} << 20;

// ---- Sources -----------------------------------------------------------------------------

// Where libtiff's bytes come from: offsets from the TIFF header's first byte.
class TiffSource {
public:
    virtual ~TiffSource() = default;
    // Up to count bytes at offset; fewer at the end (or when the source fails).
    virtual size_t ReadAt(uint64_t offset, void* buffer, size_t count) = 0;
    // The source's length; for a stream this takes it in to its end.
    virtual uint64_t Size() = 0;
};

// Bytes in memory (the fuzzer's and the tests' way in).
class MemorySource : public TiffSource {
public:
    MemorySource(const uint8_t* data, size_t size) : m_data(data), m_nSize(size) {}
    size_t ReadAt(uint64_t offset, void* buffer, size_t count) override {
        if (offset >= m_nSize) return 0;
        const size_t n = static_cast<size_t>(std::min<uint64_t>(count, m_nSize - offset));
        std::memcpy(buffer, m_data + offset, n);
        return n;
    }
    uint64_t Size() override { return m_nSize; }

private:
    const uint8_t* m_data;
    uint64_t m_nSize;
};

// A file that can seek, read where libtiff asks. BinaryFile tells no length: the end is found
// once, when libtiff first asks, by reading single bytes at doubling then halving offsets.
class SeekingSource : public TiffSource {
public:
    SeekingSource(core::BinaryFile& file, int64_t start) : m_file(file), m_nStart(start) {}
    size_t ReadAt(uint64_t offset, void* buffer, size_t count) override {
        if (offset > static_cast<uint64_t>(INT64_MAX - m_nStart)) return 0;
        if (m_nAt != static_cast<int64_t>(offset)) {
            if (!m_file.Seek(m_nStart + static_cast<int64_t>(offset))) {
                m_nAt = -1;
                return 0;
            }
        }
        const size_t n = m_file.Read(buffer, count);
        m_nAt = static_cast<int64_t>(offset + n);
        return n;
    }
    uint64_t Size() override {
        if (m_bSized) return m_nSize;
        uint8_t byte;
        const auto has = [&](uint64_t at) { return ReadAt(at, &byte, 1) == 1; };
        uint64_t lo = 0, hi = 4096;  // lo: the first offset not known to hold a byte; hi holds none
        while (hi < (uint64_t{1} << 62) && has(hi)) lo = hi + 1, hi *= 2;
        while (lo < hi) {
            const uint64_t mid = lo + (hi - lo) / 2;
            if (has(mid)) lo = mid + 1;
            else hi = mid;
        }
        m_bSized = true;
        m_nSize = lo;
        return m_nSize;
    }

private:
    core::BinaryFile& m_file;
    int64_t m_nStart;
    int64_t m_nAt = -1;  // where the file stands, from the header on; -1 unknown
    bool m_bSized = false;
    uint64_t m_nSize = 0;
};

// A stream that cannot seek (a pipe): what libtiff asks for is read from the stream up to the
// farthest byte asked and kept in an unnamed temporary file, so memory holds none of it.
class StreamSource : public TiffSource {
public:
    StreamSource(core::BinaryFile& stream, const uint8_t* head, size_t headSize)
        : m_stream(stream), m_head(head, head + headSize) {}
    ~StreamSource() override {
        if (m_fd >= 0) ::close(m_fd);
    }
    // Makes the temporary file; false with the system's reason.
    bool Open(std::string& reason) {
        const char* dir = std::getenv("TMPDIR");
        const std::string folder = dir && *dir ? dir : "/tmp";
#ifdef O_TMPFILE
        m_fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#endif
        if (m_fd < 0) {
            std::string pattern = folder + "/rastovec-stream-XXXXXX";
            m_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
            if (m_fd >= 0) ::unlink(pattern.c_str());
        }
        if (m_fd < 0) {
            reason = std::strerror(errno);
            return false;
        }
        if (!Put(m_head.data(), m_head.size())) {
            reason = std::strerror(errno);
            return false;
        }
        return true;
    }
    size_t ReadAt(uint64_t offset, void* buffer, size_t count) override {
        if (offset > UINT64_MAX - count) return 0;
        TakeIn(offset + count);
        if (offset >= m_nHeld) return 0;
        const size_t want = static_cast<size_t>(std::min<uint64_t>(count, m_nHeld - offset));
        size_t done = 0;
        while (done < want) {
            const ssize_t n = ::pread(m_fd, static_cast<uint8_t*>(buffer) + done, want - done,
                                      static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        return done;
    }
    uint64_t Size() override {
        TakeIn(UINT64_MAX);
        return m_nHeld;
    }

private:
    // Reads the stream on until `end` bytes are held or it ends.
    void TakeIn(uint64_t end) {
        uint8_t chunk[65536];
        while (!m_bEnded && m_nHeld < end) {
            const size_t n = m_stream.Read(chunk, static_cast<size_t>(std::min<uint64_t>(sizeof chunk, end - m_nHeld)));
            if (n == 0 || !Put(chunk, n)) m_bEnded = true;
        }
    }
    bool Put(const uint8_t* data, size_t size) {
        for (size_t done = 0; done < size;) {
            const ssize_t n = ::pwrite(m_fd, data + done, size - done, static_cast<off_t>(m_nHeld));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
            m_nHeld += static_cast<uint64_t>(n);
        }
        return true;
    }

    core::BinaryFile& m_stream;
    std::vector<uint8_t> m_head;
    int m_fd = -1;
    uint64_t m_nHeld = 0;
    bool m_bEnded = false;
};

// ---- libtiff's client procedures ------------------------------------------------------------

// One libtiff handle's view of the source: its own position.
struct TiffCursor {
    TiffSource* source = nullptr;
    uint64_t position = 0;
};

tmsize_t TiffRead(thandle_t handle, void* buffer, tmsize_t count) {
    auto* c = static_cast<TiffCursor*>(handle);
    if (count <= 0) return 0;
    const size_t n = c->source->ReadAt(c->position, buffer, static_cast<size_t>(count));
    c->position += n;
    return static_cast<tmsize_t>(n);
}
tmsize_t TiffWrite(thandle_t, void*, tmsize_t) { return -1; }
toff_t TiffSeek(thandle_t handle, toff_t offset, int whence) {
    auto* c = static_cast<TiffCursor*>(handle);
    uint64_t base = 0;
    if (whence == SEEK_CUR) base = c->position;
    else if (whence == SEEK_END) base = c->source->Size();
    else if (whence != SEEK_SET) return static_cast<toff_t>(-1);
    c->position = base + offset;
    return c->position;
}
int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t handle) { return static_cast<TiffCursor*>(handle)->source->Size(); }
// No mapping: libtiff reads each strip or tile's bytes through TiffRead.
int TiffMap(thandle_t, void**, toff_t*) { return 0; }
void TiffUnmap(thandle_t, void*, toff_t) {}

// A libtiff handle on the source with its own cursor, closed with it.
class TiffHandle {
public:
    TiffHandle() = default;
    TiffHandle(const TiffHandle&) = delete;
    TiffHandle& operator=(const TiffHandle&) = delete;
    ~TiffHandle() {
        if (m_tif) TIFFClose(m_tif);
    }
    // Opens the first directory; false when libtiff cannot (its reason goes to job).
    bool Open(TiffSource& source, TiffJob& job) {
        m_cursor.source = &source;
        TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
        if (!options) return false;
        TIFFOpenOptionsSetErrorHandlerExtR(options, OnTiffError, &job);
        TIFFOpenOptionsSetWarningHandlerExtR(options, OnTiffWarning, &job);
        // No single allocation of libtiff's beyond what the machine can give now; the
        // directory's own few kilobytes are always allowed, so that a picture beyond the
        // budget is refused as the picture it is ("out of memory").
        const uint64_t room = std::max<uint64_t>(core::AvailableMemory(), kDirectoryRoom);
        TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(std::min<uint64_t>(room, INT64_MAX)));
        // The handle's name stands at the head of some of libtiff's texts, where the user
        // would take it for the file's; it is left empty and the texts cleaned of it.
        // "m" keeps libtiff from mapping the file even where procedures could.
        m_tif = TIFFClientOpenExt("", "rm", &m_cursor, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize, TiffMap,
                                  TiffUnmap, options);
        TIFFOpenOptionsFree(options);
        return m_tif != nullptr;
    }
    TIFF* Get() const { return m_tif; }

private:
    TiffCursor m_cursor;
    TIFF* m_tif = nullptr;
};

// ---- What the user is told ------------------------------------------------------------------

std::string Text(unsigned id) {
    const char* text = core::LoadResString(id);
    return text ? text : "";
}

template <typename... Args>
std::string Format(unsigned id, Args... args) {
    const char* format = core::LoadResString(id);
    return format ? core::FormatText(format, args...) : std::string();
}

// "12.5 MB": a size as the user reads it.
std::string Megabytes(uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    return text;
}

// libtiff's detail of a failure (its error, else its warning), or ours when it said nothing.
std::string Detail(const TiffJob& job) {
    if (!job.error.empty()) return job.error;
    if (!job.warning.empty()) return job.warning;
    return Text(res::IDS_SCAN_DATA_DAMAGED);
}

bool HasByteAt(TiffSource& source, uint64_t offset) {
    uint8_t byte;
    return source.ReadAt(offset, &byte, 1) == 1;
}

// Why libtiff could not open the file: the header's pointer to the first directory leads
// nowhere or past the end, or libtiff's detail. Nothing past that directory is read (a stream
// is not taken in to its end for this).
std::string WhyNotOpened(TiffSource& source, const TiffJob& job) {
    uint8_t h[16] = {};
    const size_t got = source.ReadAt(0, h, sizeof h);
    const bool little = h[0] == 'I';
    const auto value = [&](size_t at, size_t bytes) {
        uint64_t v = 0;
        for (size_t i = 0; i < bytes; ++i) v |= uint64_t{h[at + (little ? i : bytes - 1 - i)]} << (8 * i);
        return v;
    };
    const bool big = value(2, 2) == 43;
    // Only a header libtiff took (BigTIFF: offsets of 8 bytes) has a pointer to judge.
    if (got >= (big ? 16u : 8u) && (!big || (value(4, 2) == 8 && value(6, 2) == 0))) {
        const uint64_t first = big ? value(8, 8) : value(4, 4);
        if (first == 0) return Text(res::IDS_SCAN_TIFF_NO_DIRECTORY);
        if (!HasByteAt(source, first)) return Text(res::IDS_SCAN_TIFF_DIRECTORY_BEYOND_END);
    }
    if (job.error.empty()) return Text(res::IDS_SCAN_TIFF_UNREADABLE);
    return Format(res::IDS_SCAN_TIFF_HEAD_FMT, job.error.c_str());
}

// ---- The picture ------------------------------------------------------------------------------

// What the directory says about the pixels, and what picture they become.
struct TiffLayout {
    uint32_t width = 0, height = 0;
    uint16_t bits = 1, samples = 1, photometric = PHOTOMETRIC_MINISWHITE, planar = PLANARCONFIG_CONTIG;
    bool tiled = false;
    uint32_t tileWidth = 0, tileLength = 0;  // tiled files only
    PictureKind kind = PictureKind::Rgb24;
    SampleLayout rowLayout;
    bool Separate() const { return planar == PLANARCONFIG_SEPARATE && samples > 1; }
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
        error = Text(res::IDS_SCAN_TIFF_NO_SIZE);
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
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &t.tileLength);
    }

    SampleLayout& l = t.rowLayout;
    l.bits = t.bits;
    l.samples = t.planar == PLANARCONFIG_SEPARATE ? 1 : t.samples;
    const bool bitsOk = t.bits == 1 || t.bits == 2 || t.bits == 4 || t.bits == 8 || t.bits == 16;
    const bool grey = t.photometric == PHOTOMETRIC_MINISWHITE || t.photometric == PHOTOMETRIC_MINISBLACK;
    const uint16_t colours = grey || t.photometric == PHOTOMETRIC_PALETTE ? 1 : 3;
    bool known = bitsOk && sampleFormat == SAMPLEFORMAT_UINT && t.samples >= colours &&
                 (grey || t.photometric == PHOTOMETRIC_PALETTE || t.photometric == PHOTOMETRIC_RGB) &&
                 (t.planar == PLANARCONFIG_CONTIG || (t.planar == PLANARCONFIG_SEPARATE && t.bits >= 8));
    if (t.photometric == PHOTOMETRIC_PALETTE) known = known && t.bits <= 8;
    if (t.photometric == PHOTOMETRIC_RGB) known = known && t.bits >= 8;
    if (!known) {
        error = Format(res::IDS_SCAN_TIFF_KIND_NOT_READ_FMT, unsigned{t.bits}, unsigned{t.samples},
                       unsigned{t.photometric}, unsigned{sampleFormat},
                       t.planar == PLANARCONFIG_SEPARATE ? Text(res::IDS_SCAN_TIFF_SEPARATE_PLANES).c_str() : "");
        return false;
    }
    // Tiles are laid into the picture's rows at whole bytes: their width must be a multiple
    // of 16, as the format asks (a height of 0 holds nothing).
    if (t.tiled && (t.tileWidth == 0 || t.tileWidth % 16 != 0 || t.tileLength == 0)) {
        error = Format(res::IDS_SCAN_TIFF_TILE_SHAPE_FMT, t.tileWidth, t.tileLength);
        return false;
    }
    l.colours = colours;
    l.bInvert = t.photometric == PHOTOMETRIC_MINISWHITE;
    if (t.planar == PLANARCONFIG_CONTIG) FindAlpha(tif, colours, l);
    if (t.planar == PLANARCONFIG_SEPARATE) {
        // Planes are interleaved before conversion.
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
        error = Text(res::IDS_SCAN_TIFF_NO_COLOUR_MAP);
        return false;
    }
    const int entries = 1 << t.bits;
    bool eightBit = true;
    for (int i = 0; i < entries; ++i) eightBit = eightBit && red[i] < 256 && green[i] < 256 && blue[i] < 256;
    const auto value = [eightBit](uint16_t v) { return static_cast<uint8_t>(eightBit ? v : v >> 8); };
    for (int i = 0; i < entries; ++i) image.SetColorTableEntry(i, value(red[i]), value(green[i]), value(blue[i]));
    return true;
}

// Room for a working buffer, under the memory budget; false with "out of memory".
bool Allocate(std::vector<uint8_t>& buffer, uint64_t bytes, std::string& error) {
    if (!ReserveWorkingBuffer(bytes, error)) return false;
    try {
        buffer.assign(static_cast<size_t>(bytes), 0);
    } catch (const std::bad_alloc&) {
        error = Text(res::IDS_SCAN_OUT_OF_MEMORY);
        return false;
    }
    return true;
}

// Copies the samples of one plane (sampleBytes each) into every samples-th place of `row`.
void Interleave(const uint8_t* plane, uint8_t* row, uint64_t pixels, unsigned sampleBytes, unsigned samples,
                unsigned index) {
    const size_t stride = size_t{sampleBytes} * samples;
    uint8_t* o = row + size_t{index} * sampleBytes;
    for (uint64_t c = 0; c < pixels; ++c, o += stride, plane += sampleBytes) std::memcpy(o, plane, sampleBytes);
}

// Why a strip or tile could not be decoded: its bytes lie beyond the end of the file (cut
// short), or libtiff's detail.
std::string Cause(TIFF* tif, uint32_t strile, TiffSource& source, const TiffJob& job) {
    const uint64_t offset = TIFFGetStrileOffset(tif, strile), bytes = TIFFGetStrileByteCount(tif, strile);
    if (bytes > 0 && (offset > UINT64_MAX - bytes || !HasByteAt(source, offset + bytes - 1)))
        return Text(res::IDS_SCAN_DATA_BEYOND_END);
    return Detail(job);
}

// How the strips (or tiles) are decoded: by libtiff row by row (holding one strip's or tile's
// compressed bytes whole), or by our own decoders as their compressed bytes are read. PackBits is always ours:
// libtiff reading row by row would cut a run that goes on into the next row, where decoding
// the whole strip keeps it. LZW, Deflate and uncompressed strips are ours once a strip's
// bytes pass the bound (libtiff's are what nearly every file is read with); the old form of
// LZW, a fill order of low bit first and a predictor of other than 8- or 16-bit samples stay
// libtiff's.
struct OwnDecoding {
    bool use = false;
    StripCodec codec = StripCodec::PackBits;
    bool predictor = false;  // horizontal differencing
    bool swab16 = false;     // 16-bit samples in the other byte order than the machine's
};

OwnDecoding ChooseDecoding(TIFF* tif, TiffSource& source, const TiffLayout& t) {
    OwnDecoding own;
    uint16_t compression = COMPRESSION_NONE, predictor = PREDICTOR_NONE, fillOrder = FILLORDER_MSB2LSB;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_FILLORDER, &fillOrder);
    if (compression == COMPRESSION_LZW || compression == COMPRESSION_ADOBE_DEFLATE || compression == COMPRESSION_DEFLATE)
        TIFFGetFieldDefaulted(tif, TIFFTAG_PREDICTOR, &predictor);
    if (fillOrder != FILLORDER_MSB2LSB) return own;
    if (predictor != PREDICTOR_NONE && !(predictor == PREDICTOR_HORIZONTAL && (t.bits == 8 || t.bits == 16))) return own;
    own.predictor = predictor == PREDICTOR_HORIZONTAL;
    own.swab16 = t.bits == 16 && TIFFIsByteSwapped(tif);
    const uint32_t strips = t.tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    if (compression == COMPRESSION_PACKBITS) {
        own.use = true;
        own.codec = StripCodec::PackBits;
        return own;
    }
    if (compression != COMPRESSION_LZW && compression != COMPRESSION_ADOBE_DEFLATE && compression != COMPRESSION_DEFLATE &&
        compression != COMPRESSION_NONE)
        return own;
    own.codec = compression == COMPRESSION_LZW    ? StripCodec::Lzw
                : compression == COMPRESSION_NONE ? StripCodec::None
                                                  : StripCodec::Deflate;
    bool large = false;
    for (uint32_t s = 0; s < strips && !large; ++s) large = TIFFGetStrileByteCount(tif, s) > StreamingThreshold();
    if (!large) return own;
    if (own.codec == StripCodec::Lzw) {
        for (uint32_t s = 0; s < strips; ++s) {
            uint8_t first[2] = {};
            const size_t got = source.ReadAt(TIFFGetStrileOffset(tif, s), first, sizeof first);
            if (StripStream::IsOldLzw(first, got)) return own;
        }
    }
    own.use = true;
    return own;
}

// A decoded row as libtiff would give it: 16-bit samples in the machine's order, then the
// horizontal differences summed (`stride` samples apart).
void FinishRow(uint8_t* row, uint64_t bytes, const OwnDecoding& own, unsigned bits, unsigned stride) {
    if (own.swab16)
        for (uint64_t i = 0; i + 1 < bytes; i += 2) std::swap(row[i], row[i + 1]);
    if (!own.predictor) return;
    if (bits == 8) {
        for (uint64_t i = stride; i < bytes; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - stride]);
        return;
    }
    const uint64_t count = bytes / 2;
    for (uint64_t i = stride; i < count; ++i) {
        uint16_t a, b;
        std::memcpy(&a, row + 2 * i, 2);
        std::memcpy(&b, row + 2 * (i - stride), 2);
        a = static_cast<uint16_t>(a + b);
        std::memcpy(row + 2 * i, &a, 2);
    }
}

// The strips through our decoders, row by row; the rows as libtiff would give them.
bool DecodeOwnStrips(TIFF* tif, TiffSource& source, const TiffJob& job, const TiffLayout& t, const OwnDecoding& own,
                     core::DibImage& image, std::string& error) {
    const uint16_t planes = t.Separate() ? t.samples : 1;
    const unsigned planeBits = t.bits * (t.Separate() ? 1u : t.samples);
    const uint64_t planeRowBytes = (uint64_t{t.width} * planeBits + 7) / 8;
    const uint64_t rowBytes = (uint64_t{t.width} * t.bits * t.samples + 7) / 8;
    uint32_t rowsPerStrip = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, t.height);
    std::vector<uint8_t> row, plane;
    if (!Allocate(row, rowBytes, error)) return false;
    if (planes > 1 && !Allocate(plane, planeRowBytes, error)) return false;
    std::vector<std::unique_ptr<StripStream>> streams;
    for (uint16_t p = 0; p < planes; ++p) streams.push_back(std::make_unique<StripStream>());
    const RawReader read = [&source](uint64_t offset, uint8_t* buffer, size_t count) {
        return source.ReadAt(offset, buffer, count);
    };
    const unsigned stride = t.Separate() ? 1u : t.samples;
    for (uint32_t y = 0; y < t.height; ++y) {
        for (uint16_t p = 0; p < planes; ++p) {
            uint8_t* out = planes > 1 ? plane.data() : row.data();
            const uint32_t strip = TIFFComputeStrip(tif, y, p);
            std::string why;
            bool ok = true;
            if (y % rowsPerStrip == 0) {
                const uint32_t rows = std::min(rowsPerStrip, t.height - y);
                ok = streams[p]->Start(own.codec, TIFFGetStrileOffset(tif, strip), TIFFGetStrileByteCount(tif, strip),
                                       core::MulSize(rows, planeRowBytes), read, why);
            }
            ok = ok && streams[p]->Read(out, static_cast<size_t>(planeRowBytes), why);
            if (!ok) {
                const std::string cause = Cause(tif, strip, source, job);
                error = Format(res::IDS_SCAN_TIFF_ROW_FMT, y + 1, strip + 1,
                               cause == Text(res::IDS_SCAN_DATA_BEYOND_END) ? cause.c_str() : why.c_str());
                return false;
            }
            FinishRow(out, planeRowBytes, own, t.bits, stride);
            if (planes > 1) Interleave(plane.data(), row.data(), t.width, t.bits / 8u, t.samples, p);
        }
        ConvertRow(row.data(), image.RowBits(static_cast<int32_t>(y) + 1), static_cast<int32_t>(t.width), t.rowLayout,
                   t.kind);
    }
    return true;
}

// Strips, row by row: libtiff decodes each row as it is asked for and holds only the current
// strip's raw bytes, or our decoders do with a piece of them. Separate planes are read through
// one handle (or decoder) each, so that each goes through its plane's strips in order.
bool DecodeStrips(TiffHandle& main, TiffSource& source, TiffJob& job, const TiffLayout& t, core::DibImage& image,
                  std::string& error) {
    const OwnDecoding own = ChooseDecoding(main.Get(), source, t);
    if (own.use) return DecodeOwnStrips(main.Get(), source, job, t, own, image, error);
    const uint16_t planes = t.Separate() ? t.samples : 1;
    std::vector<std::unique_ptr<TiffHandle>> extra;
    std::vector<TIFF*> handles{main.Get()};
    for (uint16_t p = 1; p < planes; ++p) {
        extra.push_back(std::make_unique<TiffHandle>());
        if (!extra.back()->Open(source, job)) {
            error = Format(res::IDS_SCAN_TIFF_HEAD_FMT, Detail(job).c_str());
            return false;
        }
        handles.push_back(extra.back()->Get());
    }
    const unsigned planeBits = t.bits * (t.Separate() ? 1u : t.samples);
    const uint64_t planeRowBytes = (uint64_t{t.width} * planeBits + 7) / 8;
    const uint64_t rowBytes = (uint64_t{t.width} * t.bits * t.samples + 7) / 8;
    // libtiff writes a whole scan line of its own reckoning: room for the larger.
    const uint64_t scanline = std::max<uint64_t>(planeRowBytes, static_cast<uint64_t>(TIFFScanlineSize64(main.Get())));
    std::vector<uint8_t> row, plane;
    if (!Allocate(row, std::max(rowBytes, scanline), error)) return false;
    if (planes > 1 && !Allocate(plane, scanline, error)) return false;
    for (uint32_t y = 0; y < t.height; ++y) {
        for (uint16_t p = 0; p < planes; ++p) {
            if (TIFFReadScanline(handles[p], planes > 1 ? plane.data() : row.data(), y, p) < 0) {
                const uint32_t strip = TIFFComputeStrip(main.Get(), y, p);
                error = Format(res::IDS_SCAN_TIFF_ROW_FMT, y + 1, strip + 1, Cause(main.Get(), strip, source, job).c_str());
                return false;
            }
            if (planes > 1) Interleave(plane.data(), row.data(), t.width, t.bits / 8u, t.samples, p);
        }
        ConvertRow(row.data(), image.RowBits(static_cast<int32_t>(y) + 1), static_cast<int32_t>(t.width), t.rowLayout,
                   t.kind);
    }
    return true;
}

// Tiles, a row of tiles at a time: of each tile only its rows inside the picture are decoded
// (all of a tile's width, as rows are decoded whole), then laid into the picture's rows at the
// tile's column. A tile whose rows inside the picture need more than the bound is refused with
// its size. Uncompressed tiles (of the usual fill order) are not handed to libtiff, which
// would read a whole tile's bytes: the part of each row inside the picture is read where it
// lies, whatever the tile's size. Tiles our decoders read (as for strips, see ChooseDecoding)
// are decoded a tile row at a time from a piece of their bytes.
bool DecodeTiles(TIFF* tif, TiffSource& source, const TiffJob& job, const TiffLayout& t, core::DibImage& image,
                 std::string& error) {
    const uint16_t planes = t.Separate() ? t.samples : 1;
    const unsigned planeBits = t.bits * (t.Separate() ? 1u : t.samples);
    const uint64_t tileRowBytes = (uint64_t{t.tileWidth} * planeBits + 7) / 8;
    const uint32_t bandRows = std::min(t.tileLength, t.height);
    uint16_t compression = COMPRESSION_NONE, fillOrder = FILLORDER_MSB2LSB;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_FILLORDER, &fillOrder);
    const bool direct = compression == COMPRESSION_NONE && fillOrder == FILLORDER_MSB2LSB;
    OwnDecoding swab;
    swab.swab16 = t.bits == 16 && TIFFIsByteSwapped(tif);
    // PackBits, and long LZW or Deflate tiles, through our decoders a tile row at a time.
    const OwnDecoding own = direct ? OwnDecoding{} : ChooseDecoding(tif, source, t);
    // Read directly: one row of the part inside the picture; by our decoders: one tile row;
    // by libtiff: the tile's rows inside.
    const uint64_t insideRowBytes = (uint64_t{std::min(t.tileWidth, t.width)} * planeBits + 7) / 8;
    const uint64_t pieceBytes = direct ? insideRowBytes : own.use ? tileRowBytes : core::MulSize(tileRowBytes, bandRows);
    const uint64_t pictureBytes = static_cast<uint64_t>(image.GetStride()) * t.height;
    const uint64_t bound = std::max(kTileBufferFloor, pictureBytes / 5);
    if (core::MulSize(pieceBytes, planes) > bound) {
        error = Format(res::IDS_SCAN_TIFF_TILE_TOO_LARGE_FMT, t.tileWidth, t.tileLength,
                       Megabytes(core::MulSize(pieceBytes, planes)).c_str(), Megabytes(bound).c_str());
        return false;
    }
    std::vector<std::vector<uint8_t>> pieces(planes);
    for (auto& piece : pieces)
        if (!Allocate(piece, pieceBytes, error)) return false;
    std::vector<uint8_t> segment;  // one row of a tile, planes interleaved
    if (planes > 1 && !Allocate(segment, (uint64_t{std::min(t.tileWidth, t.width)} * t.bits * t.samples + 7) / 8, error))
        return false;
    const unsigned depth = image.GetBitCount();
    const auto failed = [&](uint32_t x0, uint32_t y0, uint32_t tile, const std::string& why) {
        error = Format(res::IDS_SCAN_TIFF_TILE_FMT, x0 + 1, y0 + 1, tile + 1, why.c_str());
        return false;
    };
    std::vector<std::unique_ptr<StripStream>> streams;
    if (own.use)
        for (uint16_t p = 0; p < planes; ++p) streams.push_back(std::make_unique<StripStream>());
    const RawReader read = [&source](uint64_t offset, uint8_t* buffer, size_t count) {
        return source.ReadAt(offset, buffer, count);
    };
    for (uint32_t y0 = 0; y0 < t.height; y0 += t.tileLength) {
        const uint32_t rowsHere = std::min(t.tileLength, t.height - y0);
        for (uint32_t x0 = 0; x0 < t.width; x0 += t.tileWidth) {
            const uint32_t pixels = std::min(t.tileWidth, t.width - x0);
            const uint64_t rowPart = (uint64_t{pixels} * planeBits + 7) / 8;
            for (uint16_t p = 0; p < planes; ++p) {
                const uint32_t tile = TIFFComputeTile(tif, x0, y0, 0, p);
                std::string why;
                if (own.use && !streams[p]->Start(own.codec, TIFFGetStrileOffset(tif, tile), TIFFGetStrileByteCount(tif, tile),
                                                  core::MulSize(tileRowBytes, rowsHere), read, why))
                    return failed(x0, y0, tile, why);
                if (!direct && !own.use &&
                    TIFFReadEncodedTile(tif, tile, pieces[p].data(), static_cast<tmsize_t>(tileRowBytes * rowsHere)) < 0)
                    return failed(x0, y0, tile, Cause(tif, tile, source, job));
            }
            for (uint32_t r = 0; r < rowsHere; ++r) {
                std::vector<const uint8_t*> rows(planes);
                for (uint16_t p = 0; p < planes; ++p) {
                    if (own.use) {
                        std::string why;
                        if (!streams[p]->Read(pieces[p].data(), static_cast<size_t>(tileRowBytes), why)) {
                            const uint32_t tile = TIFFComputeTile(tif, x0, y0, 0, p);
                            const std::string cause = Cause(tif, tile, source, job);
                            return failed(x0, y0, tile, cause == Text(res::IDS_SCAN_DATA_BEYOND_END) ? cause : why);
                        }
                        FinishRow(pieces[p].data(), tileRowBytes, own, t.bits, t.Separate() ? 1u : t.samples);
                        rows[p] = pieces[p].data();
                        continue;
                    }
                    if (!direct) {
                        rows[p] = pieces[p].data() + r * tileRowBytes;
                        continue;
                    }
                    const uint32_t tile = TIFFComputeTile(tif, x0, y0, 0, p);
                    const uint64_t offset = TIFFGetStrileOffset(tif, tile), bytes = TIFFGetStrileByteCount(tif, tile);
                    const uint64_t at = uint64_t{r} * tileRowBytes;
                    if (at + rowPart > bytes) return failed(x0, y0, tile, Text(res::IDS_SCAN_STRIP_ENDS_EARLY));
                    if (offset > UINT64_MAX - at || source.ReadAt(offset + at, pieces[p].data(), rowPart) != rowPart)
                        return failed(x0, y0, tile, Text(res::IDS_SCAN_DATA_BEYOND_END));
                    FinishRow(pieces[p].data(), rowPart, swab, t.bits, 1);
                    rows[p] = pieces[p].data();
                }
                const uint8_t* in = rows[0];
                if (planes > 1) {
                    for (uint16_t p = 0; p < planes; ++p)
                        Interleave(rows[p], segment.data(), pixels, t.bits / 8u, t.samples, p);
                    in = segment.data();
                }
                // x0 is a multiple of 16, so the tile starts on a whole byte of the row.
                uint8_t* out = image.RowBits(static_cast<int32_t>(y0 + r) + 1) + uint64_t{x0} * depth / 8;
                ConvertRow(in, out, static_cast<int32_t>(pixels), t.rowLayout, t.kind);
            }
        }
    }
    return true;
}

// The first directory's pixels into the picture; false with the reason.
bool DecodeTiff(TiffHandle& handle, TiffSource& source, TiffJob& job, core::DibImage& image, std::string& error,
                bool& reduced) {
    TIFF* tif = handle.Get();
    TiffLayout t;
    if (!DescribeTiff(tif, t, error)) return false;
    reduced = t.rowLayout.bits > 8 || t.rowLayout.alpha >= 0;
    if (!CreatePicture(image, t.width, t.height, t.kind, error)) return false;
    if (t.kind == PictureKind::Palette8 && !FillColourMap(tif, t, image, error)) return false;
    if (t.width == 0 || t.height == 0) return true;
    return t.tiled ? DecodeTiles(tif, source, job, t, image, error) : DecodeStrips(handle, source, job, t, image, error);
}

// The warning for pages after the first: only when a second directory really is there (a
// broken next-page pointer on a single page is no second page).
void WarnOfMorePages(TIFF* tif, PictureReadResult& result) {
    if (TIFFLastDirectory(tif) || !TIFFReadDirectory(tif)) return;
    const tdir_t pages = TIFFNumberOfDirectories(tif);
    result.warnings.push_back(pages > 1 ? Format(res::IDS_SCAN_TIFF_PAGES_FMT, static_cast<unsigned>(pages))
                                        : Text(res::IDS_SCAN_TIFF_MORE_PAGES));
}

bool ReadFromSource(TiffSource& source, core::DibImage& image, PictureReadResult& result) {
    result.format = PictureFormat::Tiff;
    image.Clear();
    TiffJob job;
    std::string error;
    bool ok = false;
    {
        TiffHandle handle;
        if (!handle.Open(source, job)) {
            error = WhyNotOpened(source, job);
        } else {
            ok = DecodeTiff(handle, source, job, image, error, result.bReduced);
            if (ok) WarnOfMorePages(handle.Get(), result);
        }
    }
    if (ok) return true;
    image.Clear();
    if (error.empty()) error = Text(res::IDS_SCAN_TIFF_UNREADABLE);
    result.error = Format(res::IDS_SCAN_TIFF_REFUSED_FMT, error.c_str());
    return false;
}

}  // namespace

void SetTiffStreamingThresholdForTesting(std::optional<uint64_t> bytes) { g_streamingThreshold = bytes; }

bool ReadTiff(const uint8_t* data, size_t size, core::DibImage& image, PictureReadResult& result) {
    MemorySource source(data, size);
    return ReadFromSource(source, image, result);
}

bool ReadTiff(core::BinaryFile& file, int64_t start, const uint8_t* head, size_t headSize, core::DibImage& image,
              PictureReadResult& result) {
    // A file that can go back to the header is read where it lies; a stream is taken in as
    // far as libtiff asks.
    if (file.Seek(start)) {
        SeekingSource source(file, start);
        return ReadFromSource(source, image, result);
    }
    StreamSource source(file, head, headSize);
    std::string reason;
    if (!source.Open(reason)) {
        result = {};
        result.format = PictureFormat::Tiff;
        image.Clear();
        result.error = Format(res::IDS_SCAN_TIFF_REFUSED_FMT, Format(res::IDS_SCAN_TIFF_NO_SPOOL_FMT, reason.c_str()).c_str());
        return false;
    }
    return ReadFromSource(source, image, result);
}

}  // namespace rastovec::imageio
