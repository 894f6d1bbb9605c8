// Test helper: the fixture files a test reads (the BMP Suite images under tests/data, the sample
// drawing under samples/), always inside the repository, and picture files a test writes and
// reads back. A file that cannot be read makes the test fail with "cannot read FILE: reason"
// (use the results with ASSERT_TRUE), so it stops there instead of crashing on missing data
// further on.
#pragma once

#include "core/binary_file.h"
#include "core/dib_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace rastovec::testing {

// A BMP Suite image by its path inside the suite ("g/pal8.bmp").
inline std::string BmpSuitePath(const std::string& rel) { return std::string(RASTOVEC_BMPSUITE_DIR) + "/" + rel; }

// The bundled sample drawing.
inline std::string SampleDrawingPath() { return std::string(RASTOVEC_SAMPLES_DIR) + "/drawing.bmp"; }

// Fills bytes with the whole file.
inline ::testing::AssertionResult ReadFixtureBytes(const std::string& path, std::vector<uint8_t>& bytes) {
    std::string error;
    if (!core::ReadWholeFile(path, bytes, &error))
        return ::testing::AssertionFailure() << "cannot read " << path << ": " << (error.empty() ? "read failed" : error);
    return ::testing::AssertionSuccess();
}

// Fills image with the picture the file holds; a file the BMP reader refuses fails with its reason.
inline ::testing::AssertionResult LoadPicture(const std::string& path, core::DibImage& image) {
    std::vector<uint8_t> bytes;
    if (auto read = ReadFixtureBytes(path, bytes); !read) return read;
    core::MemoryFile file(bytes);
    if (!image.Read(file)) return ::testing::AssertionFailure() << "cannot read " << path << ": " << image.GetReadError();
    return ::testing::AssertionSuccess();
}

// The sample drawing as a picture.
inline ::testing::AssertionResult LoadSampleDrawing(core::DibImage& image) {
    return LoadPicture(SampleDrawingPath(), image);
}

// Writes the picture as a BMP file.
inline ::testing::AssertionResult SavePicture(const core::DibImage& image, const std::string& path) {
    core::DiskFile file;
    if (!file.Open(path, core::DiskFile::Mode::Write))
        return ::testing::AssertionFailure() << "cannot write " << path << ": " << file.LastError();
    if (!image.Write(file) || !file.Close())
        return ::testing::AssertionFailure() << "cannot write " << path << ": " << file.LastError();
    return ::testing::AssertionSuccess();
}

}  // namespace rastovec::testing
