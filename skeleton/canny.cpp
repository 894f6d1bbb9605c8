// The Canny engine: a run as a short driver over its stages, with the progress positions and
// status lines of an uncancelled run:
//
//   1 "Initialise..."   rasters created
//   2 "Pre-process..."  grey raster filled from the red channel
//   3 "Working..."      kernel, smoothing, derivatives, suppression
//   4 "Hysteresis thresholding..."
//   5 "Post-process..." edge map written back
//   6                   rasters released
//   7 "Done."
#include "skeleton/canny.h"

#include "core/memory_budget.h"
#include "core/parallel.h"
#include "core/shell.h"
#include "res/string_ids.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace rastovec::skeleton {

namespace {
constexpr int kLastPosition = 8;
// What the allocator keeps beside each block, and what a worker thread reserves for its stack.
constexpr uint64_t kBlockOverhead = 16;
constexpr uint64_t kThreadStackBytes = uint64_t{8} << 20;

// A raster one cell larger than the picture on every side, or null (already reported).
core::WorkImage* NewFramedRaster(const core::DibImage& image, core::MessageSink& messages) {
    const int64_t rows = int64_t{image.GetHeight()} + 2;
    const int64_t cols = int64_t{image.GetWidth()} + 2;
    if (rows > std::numeric_limits<int32_t>::max() || cols > std::numeric_limits<int32_t>::max()) {
        // No row table can describe rows this long.
        messages.Report(core::MessageOf(res::IDS_OUT_OF_STORAGE_NEW_IMAGE));
        return nullptr;
    }
    return core::NewWorkImage(static_cast<int32_t>(rows), static_cast<int32_t>(cols), messages);
}

// a + b, or UINT64_MAX (never fits) when the sum does not fit in 64 bits.
uint64_t AddSize(uint64_t a, uint64_t b) {
    uint64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<uint64_t>::max() : sum;
}

// A working raster of R x C cells: its record, its row table and its rows.
uint64_t WorkImageBytes(uint64_t rows, uint64_t cols) {
    return AddSize(sizeof(core::WorkImage), core::MulSize(rows, cols + sizeof(uint8_t*) + kBlockOverhead));
}

// Everything a run needs, all at once: the grey raster and the magnitude raster, the core's
// matrices or rows and the worker threads' stacks. (The fast hysteresis's bit rasters are not
// needed: it asks for them on its own and does without them when they do not fit.) The fast
// variant never needs more than the plain one, so both refuse the same pictures.
uint64_t RunBytes(const core::DibImage& image, int method, const CannyParams& params, core::Variant variant) {
    const int64_t rows = int64_t{image.GetHeight()} + 2, cols = int64_t{image.GetWidth()} + 2;
    uint64_t total = core::MulSize(2, WorkImageBytes(static_cast<uint64_t>(rows), static_cast<uint64_t>(cols)));
    if (rows > std::numeric_limits<int32_t>::max() || cols > std::numeric_limits<int32_t>::max()) return total;
    const int32_t r = static_cast<int32_t>(rows), c = static_cast<int32_t>(cols);
    if (method == kCannyMethod) total = AddSize(total, CannyCoreBytes(r, c, params.fSigma, variant));
    const uint64_t workers = static_cast<uint64_t>(std::max(0, core::WorkerThreads() - 1));
    return AddSize(total, core::MulSize(workers, kThreadStackBytes));
}
}  // namespace

CCannyDetector::~CCannyDetector() = default;

void CCannyDetector::Stage(unsigned statusId, int position) {
    m_progress.SetItemString(core::kIdcStatusLine, statusId);
    m_progress.SetPos(position);
}

int CCannyDetector::Run(core::DibImage& image, int method, const CannyParams& params, core::Variant variant) {
    int result = 0;
    bool written = false;
    try {
        m_progress.Open(res::IDS_PROGRESS_CANNY, 0, kLastPosition);
        Stage(res::IDS_STAGE_INITIALISE, 1);
        result = Process(image, method, params, variant, written);
        if (result) Stage(res::IDS_STAGE_DONE, 7);
    } catch (const std::bad_alloc&) {
        // Memory ran out somewhere inside the run (the write-back itself asks for none). While
        // the picture is untouched the run fails; once the write-back has changed it, the run
        // counts as done, so that the change is not lost.
        m_progress.Report(core::MessageOf(res::IDS_CANNY_OUT_OF_MEMORY));
        result = written ? 1 : 0;
    }
    m_progress.Close();
    return result;
}

int CCannyDetector::Process(core::DibImage& image, int method, const CannyParams& params, core::Variant variant,
                            bool& written) {
    if (image.GetWidth() == 0 || image.GetHeight() == 0) {
        // No pixels, whatever the other dimension: nothing to detect and nothing to write, so
        // the stages pass at once without a raster.
        Stage(res::IDS_STAGE_PRE_PROCESS, 2);
        Stage(res::IDS_WORKING, 3);
        if (method == kCannyMethod) Stage(res::IDS_STAGE_HYSTERESIS, 4);
        Stage(res::IDS_STAGE_POST_PROCESS, 5);
        m_progress.SetPos(6);
        return 1;
    }
    // Asked once, before anything of the picture's size is allocated, so that a picture the
    // machine cannot hold is refused here instead of the system ending the process later.
    // The sizes overflow into "never fits".
    if (!core::FitsInMemory(RunBytes(image, method, params, variant))) {
        m_progress.Report(core::MessageOf(res::IDS_CANNY_OUT_OF_MEMORY));
        return 0;
    }
    core::WorkImageHolder grey(NewFramedRaster(image, m_progress));
    if (!grey) return 0;
    core::WorkImageHolder magnitude(NewFramedRaster(image, m_progress));
    if (!magnitude) return 0;

    Stage(res::IDS_STAGE_PRE_PROCESS, 2);
    FillGreyRaster(image, *grey.get(), variant, m_progress);
    Stage(res::IDS_WORKING, 3);

    // Where the write-back works on the picture's rows, it reads them from the hysteresis's
    // marks: the edge map is then not written whole only to be read again.
    CannyMarks marks;
    if (method == kCannyMethod && !m_progress.Cancelled()) {
        const CoreResult core = ComputeCannyMagnitude(*grey.get(), params.fSigma, variant, *magnitude.get(),
                                                      &m_nHalfWidth, m_progress);
        if (core == CoreResult::NoMemory) return 0;
        Stage(res::IDS_STAGE_HYSTERESIS, 4);
        CannyHysteresis(*magnitude.get(), *grey.get(), {params.nHigh, params.nLow}, m_nHalfWidth, m_progress,
                        variant, WritesRowsDirectly(image, variant) ? &marks : nullptr);
    }
    if (!m_progress.Cancelled()) {
        Stage(res::IDS_STAGE_POST_PROCESS, 5);
        WriteEdgeMap(image, *grey.get(), variant, m_progress, &written, &marks);
    }
    m_progress.SetPos(6);
    return 1;
}

int DetectEdges(core::DibImage& image, int method, const CannyParams& params, core::ProgressSink& progress,
                core::Variant variant) {
    if (image.IsEmpty() || !image.GetBits()) return 0;
    CCannyDetector detector(progress);
    return detector.Run(image, method, params, variant);
}

}  // namespace rastovec::skeleton
