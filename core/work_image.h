// WorkImage: the 8-bit single-channel raster every image algorithm works on, held as a table
// of separately allocated rows, row 0 at the top. Rows may be exchanged by swapping table
// entries; FreeWorkImage releases whatever blocks the table holds at that moment.
#pragma once

#include "core/message.h"

#include <cstddef>
#include <cstdint>

namespace rastovec::core {

struct WorkImage {
    int32_t nRows = 0;
    int32_t nCols = 0;       // also the number of bytes in each row
    uint8_t** pRow = nullptr;  // nRows entries of nCols bytes each
    // A large raster's rows lie in one mapping of this many bytes (0: each row is a block of
    // its own). Rows may be exchanged within the raster, never with another one.
    size_t nMappedBytes = 0;
    uint8_t* pMapped = nullptr;
};

// A new raster of the given size with uninitialised pixels, or nullptr. Reports its own
// failures to `messages` ("Error: Bad image size (%d,%d)", "Out of storage in new image.",
// "Out of storage. New image - row %d"; without a sink, in the platform's message box);
// callers only test for null. The size is compared with
// what the machine can give before anything is allocated: a row table that does not fit fails
// as "Out of storage in new image.", rows that do not fit fail at the first of them.
WorkImage* NewWorkImage(int32_t nRows, int32_t nCols, MessageSink& messages);
WorkImage* NewWorkImage(int32_t nRows, int32_t nCols);

// Releases every row block in table order, then the table, then the raster. Null is ignored.
void FreeWorkImage(WorkImage* image);

// Test hook: makes the n-th allocation from now (raster record, row table or a row, 1-based)
// fail as if memory ran out; 0 cancels the plan.
void FailWorkImageAllocationAt(int64_t n);

// Owns a raster for one scope, so every path of an operation releases it.
class WorkImageHolder {
public:
    WorkImageHolder() = default;
    explicit WorkImageHolder(WorkImage* image) : m_p(image) {}
    ~WorkImageHolder() { FreeWorkImage(m_p); }
    WorkImageHolder(const WorkImageHolder&) = delete;
    WorkImageHolder& operator=(const WorkImageHolder&) = delete;
    WorkImage* get() const { return m_p; }
    WorkImage* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    WorkImage* m_p = nullptr;
};

}  // namespace rastovec::core
