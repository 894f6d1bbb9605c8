// PNG output through libpng. As in the reader, libpng reports a fault by calling our error
// function, which records the text and jumps back to the one setjmp in RunGuarded; every frame
// that jump can cross holds only plain locals, what needs destroying lives in PngWriteJob.
#include "imageio/picture_writer.h"
#include "imageio/row_export.h"

#include "core/memory_budget.h"

#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace rastovec::imageio {

namespace {

struct PngWriteJob {
    core::BinaryFile* file = nullptr;
    const core::DibImage* image = nullptr;
    ExportKind kind = ExportKind::Rgb;
    std::string error;
    std::vector<uint8_t> row;
    std::vector<png_color> palette;
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
    auto* job = static_cast<PngWriteJob*>(png_get_error_ptr(png));
    if (job->error.empty()) job->error = message ? message : "unknown fault";
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

png_voidp AllocatePng(png_structp, png_alloc_size_t size) {
    return core::FitsInMemory(size) ? std::malloc(size) : nullptr;
}

void FreePng(png_structp, png_voidp block) { std::free(block); }

void WritePngBytes(png_structp png, png_bytep data, size_t count) {
    auto* job = static_cast<PngWriteJob*>(png_get_io_ptr(png));
    if (!job->file->Write(data, count)) png_error(png, "the file could not be written");
}

// The file layer puts the bytes on the medium when the save is committed.
void FlushPng(png_structp) {}

// The whole encode; libpng's faults leave through OnPngError.
void EncodePng(png_structp png, png_infop info, PngWriteJob& job) {
    const core::DibImage& image = *job.image;
    png_set_write_fn(png, &job, WritePngBytes, FlushPng);
    const auto width = static_cast<png_uint_32>(image.GetWidth());
    const auto height = static_cast<png_uint_32>(image.GetHeight());
    const int depth = image.GetBitCount();
    switch (job.kind) {
        case ExportKind::BlackWhite:
        case ExportKind::WhiteBlack:
            png_set_IHDR(png, info, width, height, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                         PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            break;
        case ExportKind::Palette:
            png_set_IHDR(png, info, width, height, depth, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                         PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            png_set_PLTE(png, info, job.palette.data(), static_cast<int>(job.palette.size()));
            break;
        case ExportKind::Rgb:
            png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                         PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            break;
    }
    const uint32_t ppmX = PixelsPerMetreX(image), ppmY = PixelsPerMetreY(image);
    if (ppmX > 0 && ppmY > 0) png_set_pHYs(png, info, ppmX, ppmY, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    // A white-and-black table stores white as 0; grey PNG has 0 black, so the bits turn over.
    if (job.kind == ExportKind::WhiteBlack) png_set_invert_mono(png);
    for (png_uint_32 y = 0; y < height; ++y) {
        ExportRow(image, static_cast<int32_t>(y) + 1, job.row.data());
        png_write_row(png, job.row.data());
    }
    png_write_end(png, info);
}

bool RunGuarded(png_structp png, png_infop info, PngWriteJob& job) {
    if (setjmp(png_jmpbuf(png))) return false;
    EncodePng(png, info, job);
    return true;
}

// The row buffer and the palette, outside any frame libpng may jump across.
bool Prepare(PngWriteJob& job) {
    const core::DibImage& image = *job.image;
    const size_t rowBytes = ExportRowBytes(image);
    if (!core::FitsInMemory(rowBytes)) {
        job.error = "out of memory";
        return false;
    }
    try {
        job.row.assign(rowBytes, 0);
        if (job.kind == ExportKind::Palette) {
            const uint8_t* table = image.GetColorTable();
            const int entries = 1 << image.GetBitCount();
            for (int i = 0; i < entries; ++i)
                job.palette.push_back({table[4 * i + 2], table[4 * i + 1], table[4 * i]});
        }
    } catch (const std::bad_alloc&) {
        job.error = "out of memory";
        return false;
    }
    return true;
}

}  // namespace

bool WritePng(core::BinaryFile& file, const core::DibImage& image, std::string& error) {
    PngWriteJob job;
    job.file = &file;
    job.image = &image;
    if (!ChooseExportKind(image, job.kind, error)) return false;
    if (!Prepare(job)) {
        error = job.error;
        return false;
    }
    png_structp png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, &job, OnPngError, OnPngWarning, &job,
                                                AllocatePng, FreePng);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool made = info != nullptr;
    const bool ok = made && RunGuarded(png, info, job);
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    if (ok) return true;
    error = made ? job.error : "out of memory";
    return false;
}

}  // namespace rastovec::imageio
