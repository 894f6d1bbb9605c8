// PNG input through libpng. libpng reports a fault by calling our error function, which must
// not return: it records the text and jumps back to the one setjmp in RunGuarded. Every frame
// that jump can cross (DecodePng and what it calls while libpng runs) holds only plain locals;
// what needs destroying lives in PngJob, outside them.
#include "imageio/picture_reader.h"
#include "imageio/row_convert.h"

#include "core/memory_budget.h"
#include "core/shell.h"
#include "imageio/picture_builder.h"
#include "res/string_ids.h"

#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace rastovec::imageio {

namespace {

struct PngJob {
    core::BinaryFile* file = nullptr;
    core::DibImage* image = nullptr;
    std::string error;
    PictureKind kind = PictureKind::Rgb24;
    SampleLayout layout;
    bool bTransparent = false;         // a tRNS chunk: its opacity is laid on white
    std::vector<uint8_t> row;          // one decoded row (of a pass, in an interlaced file)
    std::vector<uint8_t> pixels;       // an interlaced file's pass row as picture pixels
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
    auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
    // The first fault is the cause; what follows comes from unwinding it.
    if (job->error.empty()) job->error = message ? message : ReaderText(res::IDS_SCAN_UNKNOWN_FAULT);
    png_longjmp(png, 1);
}

// libpng's own allocations ask the memory budget too; a refusal makes libpng fail the read
// with its out-of-memory fault.
png_voidp AllocatePng(png_structp, png_alloc_size_t size) {
    return core::FitsInMemory(size) ? std::malloc(size) : nullptr;
}

void FreePng(png_structp, png_voidp block) { std::free(block); }

// libpng holds a chunk beside the pixels (text, profile) whole in memory while it reads it, at
// the length the file declares: a few hundred bytes must not make it ask for gigabytes. A
// longer chunk is passed over as damaged (the text and profiles of real scans are far smaller);
// the pixel data is read in pieces and is not limited by this.
constexpr png_alloc_size_t kLargestSideChunk = png_alloc_size_t{16} << 20;

// libpng's warnings are about chunks beside the picture (profiles, text); the pixels are what
// counts, and nothing is printed.
void OnPngWarning(png_structp, png_const_charp) {}

void ReadPngBytes(png_structp png, png_bytep data, size_t count) {
    auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
    if (job->file->Read(data, count) != count) png_error(png, ReaderText(res::IDS_SCAN_FILE_ENDS_EARLY));
}

// The picture kind and the transformations for this file's colour type; the palette is
// laid on white entry by entry, so a palette picture stays one.
void ChooseKind(png_structp png, png_infop info, PngJob& job) {
    const int colourType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    const bool transparent = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    job.bTransparent = transparent;
    SampleLayout& l = job.layout;
    l.bits = static_cast<unsigned>(bitDepth);
    l.bBigEndian16 = true;
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        job.kind = PictureKind::Palette8;
        return;
    }
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth == 1 && !transparent) {
        job.kind = PictureKind::BlackWhite1;
        return;
    }
    const bool grey = (colourType & PNG_COLOR_MASK_COLOR) == 0;
    job.kind = grey ? PictureKind::Grey8 : PictureKind::Rgb24;
    l.colours = grey ? 1 : 3;
    if (grey && bitDepth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
        l.bits = 8;
    }
    if (transparent) png_set_tRNS_to_alpha(png);
    const bool alpha = transparent || (colourType & PNG_COLOR_MASK_ALPHA) != 0;
    l.samples = l.colours + (alpha ? 1 : 0);
    l.alpha = alpha ? static_cast<int>(l.colours) : -1;
}

void FillPalette(png_structp png, png_infop info, PngJob& job) {
    png_colorp palette = nullptr;
    int count = 0;
    if (!png_get_PLTE(png, info, &palette, &count)) return;
    png_bytep alpha = nullptr;
    int alphaCount = 0;
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_get_tRNS(png, info, &alpha, &alphaCount, nullptr);
    for (int i = 0; i < count && i < 256; ++i) {
        const unsigned a = i < alphaCount ? alpha[i] : 255u;
        job.image->SetColorTableEntry(i, OnWhite(palette[i].red, a), OnWhite(palette[i].green, a),
                                      OnWhite(palette[i].blue, a));
    }
}

// Allocation of the row buffers, outside any frame libpng may jump across: false with the
// reason in job.error. An interlaced file needs a second row, of picture pixels.
bool AllocateRows(PngJob& job, size_t rowBytes, size_t pictureRowBytes, bool interlaced) {
    if (!ReserveWorkingBuffer(uint64_t{rowBytes} + (interlaced ? pictureRowBytes : 0), job.error)) return false;
    try {
        job.row.assign(rowBytes, 0);
        if (interlaced) job.pixels.assign(pictureRowBytes, 0);
    } catch (const std::bad_alloc&) {
        job.error = ReaderText(res::IDS_SCAN_OUT_OF_MEMORY);
        return false;
    }
    return true;
}

// Puts the `count` pixels of `from` (a row of picture pixels of `depth` bits) at columns
// first, first + step, ... of `to`.
void Scatter(const uint8_t* from, uint8_t* to, uint32_t count, uint32_t first, uint32_t step, unsigned depth) {
    if (depth == 1) {
        for (uint32_t c = 0, x = first; c < count; ++c, x += step) {
            const bool set = (from[c >> 3] >> (7 - (c & 7))) & 1;
            const auto bit = static_cast<uint8_t>(0x80 >> (x & 7));
            to[x >> 3] = set ? static_cast<uint8_t>(to[x >> 3] | bit) : static_cast<uint8_t>(to[x >> 3] & ~bit);
        }
        return;
    }
    const unsigned bytes = depth / 8;
    for (uint32_t c = 0, x = first; c < count; ++c, x += step) std::memcpy(to + size_t{x} * bytes, from + size_t{c} * bytes, bytes);
}

// An interlaced file pass by pass, without libpng's whole-picture buffer: each pass row is
// converted into picture pixels and those are put at their places in the picture's rows.
// Every pixel comes from exactly one pass, so the picture is the one the whole rows give.
void ReadPasses(png_structp png, PngJob& job, png_uint_32 width, png_uint_32 height) {
    const unsigned depth = job.image->GetBitCount();
    for (int pass = 0; pass < PNG_INTERLACE_ADAM7_PASSES; ++pass) {
        const png_uint_32 cols = PNG_PASS_COLS(width, pass), rows = PNG_PASS_ROWS(height, pass);
        if (cols == 0 || rows == 0) continue;  // libpng skips an empty pass
        const png_uint_32 firstCol = PNG_COL_FROM_PASS_COL(0, pass), colStep = PNG_COL_FROM_PASS_COL(1, pass) - firstCol;
        for (png_uint_32 r = 0; r < rows; ++r) {
            png_read_row(png, job.row.data(), nullptr);
            ConvertRow(job.row.data(), job.pixels.data(), static_cast<int32_t>(cols), job.layout, job.kind);
            const png_uint_32 y = PNG_ROW_FROM_PASS_ROW(r, pass);
            Scatter(job.pixels.data(), job.image->RowBits(static_cast<int32_t>(y) + 1), cols, firstCol, colStep, depth);
        }
    }
}

// The whole decode. Returns false on a refusal of our own (size, memory); libpng's faults
// leave through OnPngError instead.
bool DecodePng(png_structp png, png_infop info, PngJob& job) {
    png_set_read_fn(png, &job, ReadPngBytes);
    png_set_sig_bytes(png, 8);
    png_set_chunk_malloc_max(png, kLargestSideChunk);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    ChooseKind(png, info, job);
    if (job.kind == PictureKind::Palette8 && job.layout.bits < 8) png_set_packing(png);
    if (job.kind == PictureKind::Palette8) job.layout.bits = 8;
    // Without libpng's interlace handling an interlaced file's rows come pass by pass.
    const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    png_read_update_info(png, info);
    if (!CreatePicture(*job.image, width, height, job.kind, job.error)) return false;
    if (job.kind == PictureKind::Palette8) FillPalette(png, info, job);
    if (!AllocateRows(job, png_get_rowbytes(png, info), static_cast<size_t>(job.image->GetStride()), interlaced))
        return false;
    if (interlaced) {
        ReadPasses(png, job, width, height);
    } else {
        const auto w = static_cast<int32_t>(width);
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, job.row.data(), nullptr);
            ConvertRow(job.row.data(), job.image->RowBits(static_cast<int32_t>(y) + 1), w, job.layout, job.kind);
        }
    }
    // The chunks after the pixels are read too: a file cut short after its last row is
    // refused like one cut inside them.
    png_read_end(png, nullptr);
    return true;
}

// The one place libpng's jump lands.
bool RunGuarded(png_structp png, png_infop info, PngJob& job) {
    if (setjmp(png_jmpbuf(png))) return false;
    return DecodePng(png, info, job);
}

}  // namespace

bool ReadPng(core::BinaryFile& afterSignature, core::DibImage& image, PictureReadResult& result) {
    result.format = PictureFormat::Png;
    image.Clear();
    PngJob job;
    job.file = &afterSignature;
    job.image = &image;
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &job, OnPngError, OnPngWarning, &job,
                                               AllocatePng, FreePng);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool made = info != nullptr;
    const bool ok = made && RunGuarded(png, info, job);
    png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
    if (ok) {
        result.bReduced = job.layout.bits > 8 || job.layout.alpha >= 0 || job.bTransparent;
        return true;
    }
    image.Clear();
    if (!made) job.error = ReaderText(res::IDS_SCAN_OUT_OF_MEMORY);
    result.error = core::FormatText(ReaderText(res::IDS_SCAN_PNG_REFUSED_FMT), job.error.c_str());
    return false;
}

}  // namespace rastovec::imageio
