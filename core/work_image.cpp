// Creation and release of working rasters.
#include "core/work_image.h"

#include "core/memory_budget.h"
#include "core/parallel.h"
#include "core/shell.h"
#include "core/thread_pool.h"
#include "res/string_ids.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>

namespace rastovec::core {

namespace {
// Counts allocations down to a simulated failure; 0 means no failure is planned.
int64_t g_nFailAt = 0;

template <class T>
T* Allocate(size_t count) {
    if (g_nFailAt > 0 && --g_nFailAt == 0) return nullptr;
    return new (std::nothrow) T[count];
}

// What one row block costs the allocator: its bytes, rounded up to the 16-byte granule, and
// the 16 bytes of bookkeeping in front of it (a block of no bytes still takes a granule).
constexpr uint64_t kBlockGranule = 16;
uint64_t RowBlockCost(int32_t nCols) {
    const uint64_t bytes = std::max<uint64_t>(static_cast<uint64_t>(nCols), 1);
    return (bytes + kBlockGranule - 1) / kBlockGranule * kBlockGranule + kBlockGranule;
}

// How many row blocks the machine can give after the row table (-1: not even the table),
// measured before anything is taken: the kernel promises pages it may not be able to back, so
// a raster larger than what is left would end the process at its first write instead of
// failing here.
int64_t RowsThatFit(int32_t nRows, int32_t nCols) {
    const uint64_t table = MulSize(static_cast<uint64_t>(nRows), sizeof(uint8_t*));
    const uint64_t all = MulSize(static_cast<uint64_t>(nRows), RowBlockCost(nCols));
    const uint64_t available = AvailableMemory();
    if (table <= available && all <= available - table) return nRows;
    NoteMemoryRefused(all > UINT64_MAX - table ? UINT64_MAX : table + all);
    if (table > available) return -1;  // not even the table
    return static_cast<int64_t>((available - table) / RowBlockCost(nCols));
}
// A raster from this size on takes its rows from one mapping offered huge pages: its first
// writes then fault in 2 MiB at a time instead of 4 KiB, which on a large picture was a tenth
// or more of a one-thread run. The rows are laid at the cost the budget counts for each
// (RowBlockCost), so the measure above holds for either layout.
constexpr uint64_t kMappedFrom = uint64_t{4} << 20;
constexpr uintptr_t kHugePage = uintptr_t{2} << 20;

#ifdef MADV_POPULATE_WRITE
// Takes the pages of [start, start + bytes) now, a few huge pages per item on the worker
// threads. Advice only: a page refused here is taken at its first write as without it.
void PopulatePages(uint8_t* start, size_t bytes) {
    constexpr size_t kPart = 2 * kHugePage;
    const int64_t parts = static_cast<int64_t>((bytes + kPart - 1) / kPart);
    ForEachItem(parts, WorkerThreads(), [&](int, int64_t p) {
        const size_t from = static_cast<size_t>(p) * kPart;
        madvise(start + from, std::min(kPart, bytes - from), MADV_POPULATE_WRITE);
    });
}
#endif

// Lays the rows into one mapping aligned to a huge page; false when the system gives none
// (the caller then takes the rows one by one).
bool MapRows(WorkImage& image) {
    const uint64_t stride = RowBlockCost(image.nCols);
    const uint64_t bytes = MulSize(static_cast<uint64_t>(image.nRows), stride);
    if (bytes < kMappedFrom || bytes > SIZE_MAX - kHugePage) return false;
    // Mapped one huge page longer, then trimmed to start on a huge-page boundary.
    const size_t asked = static_cast<size_t>(bytes) + kHugePage;
    void* mapped = mmap(nullptr, asked, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return false;
    const auto start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > start) munmap(mapped, aligned - start);
    const size_t kept = asked - (aligned - start);
    const size_t tail = kept - static_cast<size_t>(bytes);
    if (tail > 0) munmap(reinterpret_cast<void*>(aligned + static_cast<uintptr_t>(bytes)), tail);
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void*>(aligned), static_cast<size_t>(bytes), MADV_HUGEPAGE);  // advice only
#endif
#ifdef MADV_POPULATE_WRITE
    // The pages are taken now, not at their first writes: the budget weighs what the process
    // holds, and a raster weighed but still untouched would let the next request through as if
    // its room were free (under a control group limit the kernel then ends the process). The
    // same faults as the first writes, in huge pages where given; a kernel without it (before
    // 5.14) leaves the pages to the first writes as before.
    // The huge pages are cleared by whichever thread takes them: split among the worker threads
    // a 35 MB pair of rasters costs a fraction of the millisecond and more it took on one.
    PopulatePages(reinterpret_cast<uint8_t*>(aligned), static_cast<size_t>(bytes));
#endif
    image.pMapped = reinterpret_cast<uint8_t*>(aligned);
    image.nMappedBytes = static_cast<size_t>(bytes);
    for (int32_t r = 0; r < image.nRows; ++r) image.pRow[r] = image.pMapped + static_cast<uint64_t>(r) * stride;
    return true;
}
}  // namespace

void FailWorkImageAllocationAt(int64_t n) { g_nFailAt = n; }

WorkImage* NewWorkImage(int32_t nRows, int32_t nCols) { return NewWorkImage(nRows, nCols, PlatformMessages()); }

WorkImage* NewWorkImage(int32_t nRows, int32_t nCols, MessageSink& messages) {
    if (nRows < 0 || nCols < 0) {
        messages.Report(FormattedMessage(res::IDS_ERROR_BAD_IMAGE_SIZE_FMT, nRows, nCols));
        return nullptr;
    }
    // The record is an array of one so that one allocation path serves every block.
    WorkImage* image = Allocate<WorkImage>(1);
    if (!image) {
        messages.Report(MessageOf(res::IDS_OUT_OF_STORAGE_NEW_IMAGE));
        return nullptr;
    }
    image->nRows = nRows;
    image->nCols = nCols;
    const int64_t rowsThatFit = RowsThatFit(nRows, nCols);
    image->pRow = rowsThatFit >= 0 ? Allocate<uint8_t*>(static_cast<size_t>(nRows)) : nullptr;
    if (!image->pRow) {
        delete[] image;
        messages.Report(MessageOf(res::IDS_OUT_OF_STORAGE_NEW_IMAGE));
        return nullptr;
    }
    if (rowsThatFit < nRows) {
        // The rows before it would be taken only to be given back: fail at once, naming the
        // first row that cannot be had.
        delete[] image->pRow;
        delete[] image;
        messages.Report(FormattedMessage(res::IDS_OUT_OF_STORAGE_NEW_IMAGE_ROW_FMT, static_cast<int32_t>(rowsThatFit)));
        return nullptr;
    }
    // A planned failure (the test hook) always takes the row-by-row path it counts along.
    if (g_nFailAt == 0 && MapRows(*image)) return image;
    for (int32_t r = 0; r < nRows; ++r) {
        image->pRow[r] = Allocate<uint8_t>(static_cast<size_t>(nCols));
        if (!image->pRow[r]) {
            // Release what was had, so the caller that gets null holds nothing of it.
            for (int32_t k = 0; k < r; ++k) delete[] image->pRow[k];
            delete[] image->pRow;
            delete[] image;
            messages.Report(FormattedMessage(res::IDS_OUT_OF_STORAGE_NEW_IMAGE_ROW_FMT, r));
            return nullptr;
        }
    }
    return image;
}

void FreeWorkImage(WorkImage* image) {
    if (!image) return;
    if (image->pMapped) {
        munmap(image->pMapped, image->nMappedBytes);
    } else {
        for (int32_t r = 0; r < image->nRows; ++r) delete[] image->pRow[r];
    }
    delete[] image->pRow;
    delete[] image;
}

}  // namespace rastovec::core
