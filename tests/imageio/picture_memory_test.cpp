// What reading a hostile file costs: each file is read in a child process, from disk or from a
// pipe, and the child's peak resident size (from wait4, less what it shared with this process
// when it started) must stay within 1.2 × the bytes of the
// picture the file declares + 64 MiB, whether the file is read or refused. The files declare
// pictures far larger than their bytes (one G4 strip of white rows, a tile of 65536 × 65536
// over a 1 × 1 picture), lie far apart in a sparse file or a stream, or hold far more bytes
// a pixel than the picture (an interlaced PNG of 16-bit colour and opacity).
#include "core/binary_file.h"
#include "core/dib_image.h"
#include "imageio/picture_reader.h"
#include "tests/imageio/png_bytes.h"
#include "tests/imageio/tiff_bytes.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace rastovec::imageio {
namespace {

using testing::FilePiece;
using testing::kTiffLong;
using testing::kTiffShort;
using testing::TiffTag;

constexpr uint64_t kMiB = uint64_t{1} << 20;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

struct ChildRead {
    bool read = false;
    std::string error;
    uint64_t peakBytes = 0;  // the child's peak resident size, less what it took over at its start
    bool ran = false;
};

// This process's resident size now, from /proc/self/statm.
uint64_t ResidentBytes() {
    unsigned long long size = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%llu %llu", &size, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
}

// Reads a picture in a child from the descriptor `open()` gives there, reporting the outcome
// through a pipe; `feed`, when given, runs in the parent meanwhile (the writer of a stream).
ChildRead ReadInChild(const std::function<int()>& open, const std::function<void()>& feed = {}) {
    ChildRead outcome;
    int report[2];
    if (::pipe(report) != 0) return outcome;
    const pid_t pid = ::fork();
    if (pid < 0) return outcome;
    if (pid == 0) {
        ::close(report[0]);
        // What the child holds of the parent's before it reads: not the reading's.
        const uint64_t before = ResidentBytes();
        core::DiskFile file;
        const int fd = open();
        if (fd < 0) ::_exit(3);
        file.Attach(fd);
        core::DibImage image;
        PictureReadResult result;
        const bool read = ReadPicture(file, image, result);
        const std::string text = std::to_string(before) + " " + (read ? "1" : "0") + result.error;
        (void)!::write(report[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(report[1]);
    if (feed) feed();
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(report[0]);
    int status = 0;
    struct rusage usage {};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty())
        return outcome;
    const size_t space = text.find(' ');
    if (space == std::string::npos || space + 1 >= text.size()) return outcome;
    const uint64_t before = std::stoull(text.substr(0, space));
    const uint64_t peak = static_cast<uint64_t>(usage.ru_maxrss) * 1024;
    outcome.ran = true;
    outcome.read = text[space + 1] == '1';
    outcome.error = text.substr(space + 2);
    outcome.peakBytes = peak > before ? peak - before : 0;
    return outcome;
}

// Writes the pieces into a new file of `size` bytes (a hole wherever no piece lies).
void WriteSparse(const std::string& path, const std::vector<FilePiece>& pieces, uint64_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0) << std::strerror(errno);
    for (const FilePiece& p : pieces)
        ASSERT_EQ(::pwrite(fd, p.bytes.data(), p.bytes.size(), static_cast<off_t>(p.offset)),
                  static_cast<ssize_t>(p.bytes.size()));
    ::close(fd);
}

struct HostileFile {
    const char* what;
    std::vector<FilePiece> pieces;
    uint64_t size;           // of the file (beyond its pieces: a hole)
    uint64_t pictureBytes;   // of the picture the file declares
    bool readable;           // read, or refused
    const char* reason;      // a part of the refusal's reason
};

uint64_t PixelBytes(int64_t width, int64_t height, int64_t depth) {
    return static_cast<uint64_t>(core::bmp::Stride(width, depth) * height);
}

std::vector<HostileFile> HostileFiles() {
    std::vector<HostileFile> files;
    {
        // A G4 scan in one strip, the usual layout: 200 MB of picture in 5 kB.
        const uint32_t side = 40000;
        const std::vector<uint8_t> strip = testing::WhiteG4(side, side);
        auto pieces = testing::LayTiff(testing::OneStripTags(side, side, 1, 4, 0, static_cast<uint32_t>(strip.size())), strip);
        files.push_back({"one G4 strip of 40000 x 40000", pieces, testing::Flatten(pieces).size(),
                         PixelBytes(side, side, 1), true, ""});
    }
    {
        // A 1 × 1 picture in a tile of 65536 × 65536 whose first row is all the file holds.
        const std::vector<uint8_t> row(65536, 0x40);
        auto pieces = testing::LayTiff({{256, kTiffLong, {1}},
                                        {257, kTiffLong, {1}},
                                        {258, kTiffShort, {8}},
                                        {259, kTiffShort, {1}},
                                        {262, kTiffShort, {1}},
                                        {277, kTiffShort, {1}},
                                        {322, kTiffLong, {65536}},
                                        {323, kTiffLong, {65536}},
                                        {324, kTiffLong, {8}},
                                        {325, kTiffLong, {65536}}},
                                       row);
        files.push_back({"1 x 1 picture in a tile of 65536 x 65536", pieces, testing::Flatten(pieces).size(),
                         PixelBytes(1, 1, 8), true, ""});
    }
    // The same picture in a tile one row high and 2^31 pixels wide: uncompressed, it is read
    // where it lies; compressed, its one row would take 2 GB and it is refused with its size.
    for (const uint32_t compression : {1u, 5u}) {
        const std::vector<uint8_t> row(65536, compression == 1 ? 0x40 : 0x80);
        auto pieces = testing::LayTiff({{256, kTiffLong, {1}},
                                        {257, kTiffLong, {1}},
                                        {258, kTiffShort, {8}},
                                        {259, kTiffShort, {compression}},
                                        {262, kTiffShort, {1}},
                                        {277, kTiffShort, {1}},
                                        {322, kTiffLong, {0x80000000u}},
                                        {323, kTiffLong, {1}},
                                        {324, kTiffLong, {8}},
                                        {325, kTiffLong, {65536}}},
                                       row);
        files.push_back({compression == 1 ? "1 x 1 picture in an uncompressed tile of 2^31 x 1"
                                          : "1 x 1 picture in an LZW tile of 2^31 x 1",
                         pieces, testing::Flatten(pieces).size(), PixelBytes(1, 1, 8), compression == 1,
                         "its tiles of 2147483648 x 1 pixels are too large"});
    }
    {
        // A 1 × 1 picture in an uncompressed tile of 65536 × 65535 whose bytes are all there:
        // 4 GB of a sparse file.
        const uint32_t bytes = 65536u * 65535u;
        auto pieces = testing::LayTiff({{256, kTiffLong, {1}},
                                        {257, kTiffLong, {1}},
                                        {258, kTiffShort, {8}},
                                        {259, kTiffShort, {1}},
                                        {262, kTiffShort, {1}},
                                        {277, kTiffShort, {1}},
                                        {322, kTiffLong, {65536}},
                                        {323, kTiffLong, {65535}},
                                        {324, kTiffLong, {8}},
                                        {325, kTiffLong, {bytes}}},
                                       std::vector<uint8_t>(16, 0x40), 8 + bytes + 16);
        files.push_back({"1 x 1 picture in an uncompressed tile of 4 GB", pieces, uint64_t{8} + bytes + 4096,
                         PixelBytes(1, 1, 8), true, ""});
    }
    {
        // 3 GB that begin with a TIFF header and hold nothing more.
        files.push_back({"3 GB sparse file after a TIFF header", {{0, {'I', 'I', 42, 0}}}, uint64_t{3} << 30, 0, false,
                         "TIFF file refused"});
    }
    {
        // A small picture at the start of 3 GB, its directory at the far end.
        std::vector<uint8_t> pixels(64 * 64);
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7);
        const uint32_t far = (uint32_t{3} << 30) - 4096;
        auto pieces = testing::LayTiff(testing::OneStripTags(64, 64, 8, 1, 1, 64 * 64), pixels, far);
        files.push_back({"3 GB sparse file with its directory at the end", pieces, uint64_t{3} << 30,
                         PixelBytes(64, 64, 8), true, ""});
    }
    return files;
}

void ExpectWithinBound(const ChildRead& r, const HostileFile& f) {
    ASSERT_TRUE(r.ran);
    EXPECT_EQ(r.read, f.readable) << r.error;
    if (!f.readable) {
        EXPECT_NE(r.error.find(f.reason), std::string::npos) << r.error;
    }
    const uint64_t bound = f.pictureBytes + f.pictureBytes / 5 + 64 * kMiB;
    EXPECT_LE(r.peakBytes, bound) << "peak " << r.peakBytes / kMiB << " MiB, bound " << bound / kMiB << " MiB";
    std::printf("[ peak     ] %s: %llu MiB (bound %llu MiB)\n", f.what,
                static_cast<unsigned long long>(r.peakBytes / kMiB), static_cast<unsigned long long>(bound / kMiB));
}

TEST(PictureMemory, HostileFilesOnDiskCostAtMostThePictureAndABoundedBuffer) {
    if (kSanitized) GTEST_SKIP() << "a sanitizer's shadow memory and quarantine are not the reader's";
    const testing::ScratchDir dir;
    for (const HostileFile& f : HostileFiles()) {
        SCOPED_TRACE(f.what);
        const std::string path = dir / "hostile.tif";
        WriteSparse(path, f.pieces, f.size);
        ExpectWithinBound(ReadInChild([&] { return ::open(path.c_str(), O_RDONLY); }), f);
        std::remove(path.c_str());
    }
}

// An interlaced PNG of 16-bit colour and opacity (8 bytes a pixel in the file, 3 in the
// picture) is read pass by pass: never all its rows beside the picture.
TEST(PictureMemory, AnInterlacedPngCostsThePictureAndARow) {
    if (kSanitized) GTEST_SKIP() << "a sanitizer's shadow memory and quarantine are not the reader's";
    const testing::ScratchDir dir;
    const std::string path = dir / "interlaced.png";
    const uint32_t side = 4000;
    {
        testing::PngLayout layout{side, side, 16, 6, true, {}, {}, [](uint32_t x, uint32_t y, unsigned s) {
                                  return s == 3 ? 0xFFFFu : (x * 97 + y * 13 + s) * 41;
                              }};
        const std::vector<uint8_t> bytes = testing::WritePng(layout);
        WriteSparse(path, {{0, bytes}}, bytes.size());
    }
    const HostileFile f{"interlaced 16-bit colour and opacity PNG of 4000 x 4000", {}, 0, PixelBytes(side, side, 24),
                        true, ""};
    ExpectWithinBound(ReadInChild([&] { return ::open(path.c_str(), O_RDONLY); }), f);
}

// A strip in TIFF's LZW of 9-bit codes only (a clear code every 253 codes keeps the width):
// each byte of `raw` one code, 9/8 of its length.
std::vector<uint8_t> NineBitLzw(const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> out;
    uint64_t buffer = 0;
    unsigned held = 0;
    const auto put = [&](unsigned code) {
        buffer = (buffer << 9) | code;
        held += 9;
        while (held >= 8) out.push_back(static_cast<uint8_t>(buffer >> (held - 8))), held -= 8;
    };
    put(256);
    for (size_t i = 0; i < raw.size(); ++i) {
        if (i > 0 && i % 253 == 0) put(256);
        put(raw[i]);
    }
    put(257);
    if (held) out.push_back(static_cast<uint8_t>(buffer << (8 - held)));
    return out;
}

// PackBits of literal runs of 128 bytes (and a shorter last one in each row): 129/128 of `raw`.
std::vector<uint8_t> LiteralPackBits(const std::vector<uint8_t>& raw, uint32_t rowBytes) {
    std::vector<uint8_t> out;
    for (size_t row = 0; row < raw.size(); row += rowBytes) {
        for (size_t at = row; at < row + rowBytes; at += 128) {
            const size_t n = std::min<size_t>(128, row + rowBytes - at);
            out.push_back(static_cast<uint8_t>(n - 1));
            out.insert(out.end(), raw.begin() + static_cast<ptrdiff_t>(at), raw.begin() + static_cast<ptrdiff_t>(at + n));
        }
    }
    return out;
}

// A scan in one strip of LZW, Deflate or PackBits whose compressed bytes are as many as its
// pixels (the worst case of each), or in long uncompressed strips, costs the picture and a
// piece of those bytes, not both whole.
TEST(PictureMemory, ALongCompressedStripIsReadInPieces) {
    if (kSanitized) GTEST_SKIP() << "a sanitizer's shadow memory and quarantine are not the reader's";
    const testing::ScratchDir dir;
    const std::string path = dir / "long-strip.tif";
    const uint32_t side = 11000;
    for (const uint32_t compression : {5u, 8u, 32773u, 1u}) {
        SCOPED_TRACE(compression);
        if (compression == 1) {
            // Uncompressed in two strips of half the picture (a single strip libtiff cuts into
            // strips of its own).
            const uint32_t half = side / 2;
            std::vector<uint8_t> raw(size_t{side} * side);
            for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>(i * 7 + i / 9973);
            const auto pieces = testing::LayTiff({{256, kTiffLong, {side}},
                                                  {257, kTiffLong, {side}},
                                                  {258, kTiffShort, {8}},
                                                  {259, kTiffShort, {1}},
                                                  {262, kTiffShort, {1}},
                                                  {273, kTiffLong, {8, 8 + side * half}},
                                                  {277, kTiffShort, {1}},
                                                  {278, kTiffLong, {half}},
                                                  {279, kTiffLong, {side * half, side * (side - half)}}},
                                                 raw);
            std::vector<uint8_t>().swap(raw);
            uint64_t size = 0;
            for (const FilePiece& p : pieces) size = std::max<uint64_t>(size, p.offset + p.bytes.size());
            WriteSparse(path, pieces, size);
        } else {
            std::vector<uint8_t> raw(size_t{side} * side);
            for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>(i * 7 + i / 9973);
            std::vector<uint8_t> strip = compression == 5   ? NineBitLzw(raw)
                                         : compression == 8 ? testing::StoredZlib(raw)
                                                            : LiteralPackBits(raw, side);
            std::vector<uint8_t>().swap(raw);
            const auto pieces = testing::LayTiff(
                testing::OneStripTags(side, side, 8, compression, 1, static_cast<uint32_t>(strip.size())), strip);
            std::vector<uint8_t>().swap(strip);
            uint64_t size = 0;
            for (const FilePiece& p : pieces) size = std::max<uint64_t>(size, p.offset + p.bytes.size());
            WriteSparse(path, pieces, size);
        }
        const HostileFile f{compression == 5   ? "one LZW strip of 11000 x 11000"
                            : compression == 8 ? "one Deflate strip of 11000 x 11000"
                            : compression == 1 ? "two uncompressed strips of 11000 x 5500"
                                               : "one PackBits strip of 11000 x 11000",
                            {}, 0, PixelBytes(side, side, 8), true, ""};
        ExpectWithinBound(ReadInChild([&] { return ::open(path.c_str(), O_RDONLY); }), f);
    }
}

// A stream cannot seek: it is taken in only as far as the reader needs, and never whole into
// memory. Here the directory lies 200 MB into the stream, past zeros.
TEST(PictureMemory, AStreamIsNotHeldInMemory) {
    if (kSanitized) GTEST_SKIP() << "a sanitizer's shadow memory and quarantine are not the reader's";
    std::vector<uint8_t> pixels(64 * 64);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7);
    const uint32_t far = 200 << 20;
    const HostileFile f{"stream with its directory 200 MB in",
                        testing::LayTiff(testing::OneStripTags(64, 64, 8, 1, 1, 64 * 64), pixels, far), far + 4096,
                        PixelBytes(64, 64, 8), true, ""};
    int stream[2];
    ASSERT_EQ(::pipe(stream), 0);
    const auto previous = ::signal(SIGPIPE, SIG_IGN);
    const ChildRead r = ReadInChild(
        [&] {
            ::close(stream[1]);
            return stream[0];
        },
        [&] {
            ::close(stream[0]);
            // The pieces in order with zeros between them, written as they come.
            const std::vector<uint8_t> zeros(1 << 16, 0);
            uint64_t at = 0;
            const auto put = [&](const uint8_t* data, size_t size) {
                for (size_t done = 0; done < size;) {
                    const ssize_t n = ::write(stream[1], data + done, size - done);
                    if (n < 0 && errno == EINTR) continue;
                    if (n <= 0) return false;
                    done += static_cast<size_t>(n);
                }
                at += size;
                return true;
            };
            bool open = true;
            for (const FilePiece& p : f.pieces) {
                while (open && at < p.offset) open = put(zeros.data(), std::min<uint64_t>(zeros.size(), p.offset - at));
                if (open) open = put(p.bytes.data(), p.bytes.size());
            }
            ::close(stream[1]);
        });
    ::signal(SIGPIPE, previous);
    ExpectWithinBound(r, f);
}

}  // namespace
}  // namespace rastovec::imageio
