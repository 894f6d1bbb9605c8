// Reading the A0 drawing (14043 × 9933, 1-bit) as a CCITT G4 TIFF through imageio, beside
// reading the same picture as a 1-bit BMP and beside libtiff's own decoding of the same file
// alone (TIFFReadEncodedStrip of every strip into one buffer). The TIFF is min-is-white, as
// scanners write it, in one strip or in strips of 128 rows. Files on disk, cache warm; only
// the reading is timed.
#include "core/binary_file.h"
#include "core/dib_image.h"
#include "drawing.h"
#include "imageio/picture_reader.h"

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace rastovec;

std::string Folder() {
    const char* dir = std::getenv("RASTOVEC_BENCH_DIR");
    return dir ? dir : std::filesystem::temp_directory_path().string();
}
const std::string kBmp = Folder() + "/rastovec-bench-a0-1bit.bmp";
std::string TiffPath(int64_t rowsPerStrip) {
    return Folder() + "/rastovec-bench-a0-g4-" + std::to_string(rowsPerStrip) + ".tif";
}

// The drawing, made once.
const core::DibImage& Drawing() {
    static core::DibImage image = [] {
        core::DibImage made;
        bench::DrawingOptions o;
        o.width = 14043, o.height = 9933, o.depth = 1;
        if (!bench::MakeDrawing(o, made)) std::abort();
        return made;
    }();
    return image;
}

void EnsureBmp() {
    if (std::filesystem::exists(kBmp)) return;
    core::SafeSaveFile file;
    if (!file.Open(kBmp) || !Drawing().Write(file) || !file.Commit()) std::abort();
}

// The drawing as a min-is-white G4 TIFF (0 = white, so the black-first rows are inverted);
// rowsPerStrip 0 puts the whole picture in one strip.
void EnsureTiff(int64_t rowsPerStrip) {
    const std::string path = TiffPath(rowsPerStrip);
    if (std::filesystem::exists(path)) return;
    const core::DibImage& image = Drawing();
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif) std::abort();
    const auto width = static_cast<uint32_t>(image.GetWidth()), height = static_cast<uint32_t>(image.GetHeight());
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip > 0 ? static_cast<uint32_t>(rowsPerStrip) : height);
    std::vector<uint8_t> row((width + 7) / 8);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* bits = image.RowBits(static_cast<int32_t>(y) + 1);
        for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(~bits[i]);
        if (TIFFWriteScanline(tif, row.data(), y, 0) < 0) std::abort();
    }
    TIFFClose(tif);
}

void ReadBmp1Bit(benchmark::State& state) {
    EnsureBmp();
    for (auto _ : state) {
        core::DiskFile file;
        core::DibImage image;
        if (!file.Open(kBmp, core::DiskFile::Mode::Read) || !image.Read(file)) state.SkipWithError("BMP not read");
        benchmark::DoNotOptimize(image.GetBits());
    }
}
BENCHMARK(ReadBmp1Bit)->Unit(benchmark::kMillisecond)->UseRealTime();

void ReadG4Tiff(benchmark::State& state) {
    EnsureTiff(state.range(0));
    const std::string path = TiffPath(state.range(0));
    for (auto _ : state) {
        core::DiskFile file;
        core::DibImage image;
        imageio::PictureReadResult result;
        if (!file.Open(path, core::DiskFile::Mode::Read) || !imageio::ReadPicture(file, image, result))
            state.SkipWithError(result.error.c_str());
        benchmark::DoNotOptimize(image.GetBits());
    }
}
BENCHMARK(ReadG4Tiff)->Arg(0)->Arg(128)->Unit(benchmark::kMillisecond)->UseRealTime();

void LibtiffDecodeG4Alone(benchmark::State& state) {
    EnsureTiff(state.range(0));
    const std::string path = TiffPath(state.range(0));
    for (auto _ : state) {
        TIFF* tif = TIFFOpen(path.c_str(), "r");
        if (!tif) {
            state.SkipWithError("TIFF not opened");
            break;
        }
        const tmsize_t stripSize = TIFFStripSize(tif);
        std::vector<uint8_t> buffer(static_cast<size_t>(stripSize) * TIFFNumberOfStrips(tif));
        for (uint32_t s = 0; s < TIFFNumberOfStrips(tif); ++s)
            if (TIFFReadEncodedStrip(tif, s, buffer.data() + static_cast<size_t>(s) * stripSize, stripSize) < 0)
                state.SkipWithError("strip not decoded");
        benchmark::DoNotOptimize(buffer.data());
        TIFFClose(tif);
    }
}
BENCHMARK(LibtiffDecodeG4Alone)->Arg(0)->Arg(128)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
