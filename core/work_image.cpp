// Creation and release of working rasters.
#include "core/work_image.h"

#include "core/shell.h"
#include "res/string_ids.h"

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
}  // namespace

void FailWorkImageAllocationAt(int64_t n) { g_nFailAt = n; }

WorkImage* NewWorkImage(int32_t nRows, int32_t nCols) {
    if (nRows < 0 || nCols < 0) {
        MessageBoxText(FormatText(LoadResString(res::IDS_ERROR_BAD_IMAGE_SIZE_FMT), nRows, nCols));
        return nullptr;
    }
    // The record is an array of one so that one allocation path serves every block.
    WorkImage* image = Allocate<WorkImage>(1);
    if (!image) {
        MessageBoxString(res::IDS_OUT_OF_STORAGE_NEW_IMAGE);
        return nullptr;
    }
    image->nRows = nRows;
    image->nCols = nCols;
    image->pRow = Allocate<uint8_t*>(static_cast<size_t>(nRows));
    if (!image->pRow) {
        delete[] image;
        MessageBoxString(res::IDS_OUT_OF_STORAGE_NEW_IMAGE);
        return nullptr;
    }
    for (int32_t r = 0; r < nRows; ++r) {
        image->pRow[r] = Allocate<uint8_t>(static_cast<size_t>(nCols));
        if (!image->pRow[r]) {
            // Release what was had, so the caller that gets null holds nothing of it.
            for (int32_t k = 0; k < r; ++k) delete[] image->pRow[k];
            delete[] image->pRow;
            delete[] image;
            MessageBoxText(FormatText(LoadResString(res::IDS_OUT_OF_STORAGE_NEW_IMAGE_ROW_FMT), r));
            return nullptr;
        }
    }
    return image;
}

void FreeWorkImage(WorkImage* image) {
    if (!image) return;
    for (int32_t r = 0; r < image->nRows; ++r) delete[] image->pRow[r];
    delete[] image->pRow;
    delete[] image;
}

}  // namespace rastovec::core
