// BMP reading and writing of a 100-megapixel 24-bit picture beside a plain copy of the same
// bytes (read into a fresh buffer, written out), with the file cache warm. Only the I/O is timed.
#include "core/binary_file.h"
#include "core/dib_image.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using namespace rastovec;

constexpr int kWidth = 10000, kHeight = 10000;  // 100 megapixels, 300 MB of pixels

// Runs during static initialisation, for the two paths below, so the variable must be set before
// the program starts; changing it later has no effect.
std::string Folder() {
    const char* dir = std::getenv("RASTOVEC_BENCH_DIR");
    return dir ? dir : std::filesystem::temp_directory_path().string();
}
const std::string kSource = Folder() + "/rastovec-bench-100mp.bmp";
const std::string kTarget = Folder() + "/rastovec-bench-100mp-out.bmp";

// The flag lasts for the process, so whichever benchmark runs first writes the picture, before its
// timed loop, and the others reuse it. A file left by an earlier run is written again.
void EnsureSource() {
    static bool done = false;
    if (done) return;
    core::DibImage image;
    image.Create(kWidth, kHeight, 24);
    uint8_t* bits = image.GetBits();
    // The product is 64-bit and the cast keeps its bits 24 to 31, giving varied bytes that are the
    // same on each run: i = 1 gives 158, i = 2 gives 316, cut to 60.
    for (int64_t i = 0; i < image.GetBitsSize(); ++i) bits[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
    core::DiskFile file;
    file.Open(kSource, core::DiskFile::Mode::Write);
    image.Write(file);
    file.Close();
    done = true;
}

// Reads a whole file into a fresh buffer with plain system calls; returns the bytes read.
size_t PlainReadInto(std::unique_ptr<uint8_t, decltype(&std::free)>& buffer, size_t size) {
    // Allocating here puts the cost of first touching new memory into the caller's timing.
    buffer.reset(static_cast<uint8_t*>(std::malloc(size)));
    const int in = ::open(kSource.c_str(), O_RDONLY);
    size_t got = 0;
    // One read may return fewer bytes than asked for, so the loop goes on at the offset reached
    // until the size is met, the file ends (0) or a read fails (-1).
    for (ssize_t n; got < size && (n = ::read(in, buffer.get() + got, size - got)) > 0;) got += static_cast<size_t>(n);
    ::close(in);
    return got;
}

void PlainCopy(benchmark::State& state) {
    EnsureSource();
    const auto size = static_cast<size_t>(std::filesystem::file_size(kSource));
    for (auto _ : state) {
        // Declared inside the loop so that each pass allocates and frees its own buffer, as the
        // image in BmpReadWrite is made anew each pass.
        std::unique_ptr<uint8_t, decltype(&std::free)> buffer(nullptr, &std::free);
        const size_t got = PlainReadInto(buffer, size);
        const int out = ::open(kTarget.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        size_t put = 0;
        for (ssize_t n; put < got && (n = ::write(out, buffer.get() + put, got - put)) > 0;) put += static_cast<size_t>(n);
        ::close(out);
        benchmark::DoNotOptimize(put);
    }
    // The file's size counts once per pass although it is both read and written; BmpReadWrite
    // counts the same way, so the two rates compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

void BmpReadWrite(benchmark::State& state) {
    EnsureSource();
    const auto size = static_cast<int64_t>(std::filesystem::file_size(kSource));
    for (auto _ : state) {
        core::DibImage image;
        core::DiskFile in;
        in.Open(kSource, core::DiskFile::Mode::Read);
        if (!image.Read(in)) state.SkipWithError("read failed");
        core::DiskFile out;
        out.Open(kTarget, core::DiskFile::Mode::Write);
        if (!image.Write(out)) state.SkipWithError("write failed");
        // Closed within the timed pass, as PlainCopy closes its descriptor.
        out.Close();
    }
    state.SetBytesProcessed(state.iterations() * size);
}

void PlainRead(benchmark::State& state) {
    EnsureSource();
    const auto size = static_cast<size_t>(std::filesystem::file_size(kSource));
    for (auto _ : state) {
        std::unique_ptr<uint8_t, decltype(&std::free)> buffer(nullptr, &std::free);
        const size_t got = PlainReadInto(buffer, size);
        // Using one byte from the middle keeps the read's result observable to the optimiser.
        benchmark::DoNotOptimize(buffer.get()[got / 2]);
    }
}

void BmpRead(benchmark::State& state) {
    EnsureSource();
    for (auto _ : state) {
        core::DibImage image;
        core::DiskFile in;
        in.Open(kSource, core::DiskFile::Mode::Read);
        if (!image.Read(in)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(image.GetBits()[image.GetBitsSize() / 2]);
    }
}

// Without UseRealTime, the two-second minimum is measured in CPU time, so a run waiting on the
// disk can last longer by the clock.
BENCHMARK(PlainCopy)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BmpReadWrite)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BmpRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
