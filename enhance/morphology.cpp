// The clean-up commands: the course every one of them shares (checks, reading the ink, the
// work, writing back) around its own work on the bits.
#include "enhance/morphology.h"

#include "enhance/components.h"
#include "enhance/ink_bits.h"
#include "enhance/prune.h"
#include "enhance/snap_edges.h"
#include "res/string_ids.h"

#include <functional>
#include <new>

namespace rastovec::enhance {

namespace {

// The work on the bits: false after a cancel (the bits may then be anything).
using BitsWork = std::function<bool(InkBits& bits, core::ProgressSink& progress)>;

// True covers both a finished run and a cancel, so callers also ask progress.Cancelled() before
// they believe a count. False means a message has been reported and the picture left alone.
bool RunOnInk(core::DibImage& image, unsigned titleId, core::ProgressSink& progress, const BitsWork& work) {
    if (const unsigned refusal = CheckCleanPicture(image)) {
        progress.Report(core::MessageOf(refusal));
        return false;
    }
    try {
        core::ProgressScope scope(progress, titleId, 0, 3, res::IDS_STAGE_FIND_INK);
        progress.SetPos(0);
        if (progress.CheckCancel()) return true;
        // The untouched reading stays beside the working copy because the write-back compares the
        // two and stores only pixels whose bit differs.
        const InkBits before = ReadInk(image);
        InkBits after = CopyInkBits(before);
        progress.SetItemString(core::kIdcStatusLine, res::IDS_WORKING);
        progress.SetPos(1);
        if (progress.CheckCancel()) return true;
        // False from the work is taken as a cancel: the half-changed copy is dropped here, before
        // anything reaches the picture.
        if (!work(after, progress)) return true;
        progress.SetItemString(core::kIdcStatusLine, res::IDS_STAGE_WRITE_BACK);
        progress.SetPos(2);
        // Last point at which a cancel can still leave the picture unchanged, so it has to stay
        // ahead of WriteChangedPixels.
        if (progress.CheckCancel()) return true;
        if (const unsigned missing = WriteChangedPixels(image, before, after)) {
            progress.Report(core::MessageOf(missing));
            return false;
        }
        progress.SetPos(3);
        return true;
    } catch (const std::bad_alloc&) {
        // Nothing is written before the work is done, so the picture is as it was.
        progress.Report(core::MessageOf(res::IDS_OUT_OF_STORAGE_NEW_IMAGE));
        return false;
    }
}

void Store(int64_t* target, int64_t value) {
    if (target) *target = value;
}

}  // namespace

bool Despeckle(core::DibImage& image, int64_t maxSpeck, int64_t maxHole, core::ProgressSink& progress,
               DespeckleCounts* counts) {
    DespeckleCounts done;
    const bool ok = RunOnInk(image, res::IDS_PROGRESS_DESPECKLE, progress, [&](InkBits& bits, core::ProgressSink& p) {
        // Specks go first because one inside a hole splits off part of its area. A 3 x 3 hole with
        // one ink pixel in its middle has 8 background pixels; once that speck is gone it has 9,
        // so maxHole = 8 no longer fills it.
        done.nSpecks = RemoveSmallInk(bits, maxSpeck);
        if (maxHole > 0) {
            if (p.CheckCancel()) return false;
            done.nHoles = FillSmallHoles(bits, maxHole);
        }
        return true;
    });
    // A cancel between the two steps leaves nSpecks already set while the picture is unchanged,
    // hence the reset to zeros.
    if (counts) *counts = ok && !progress.Cancelled() ? done : DespeckleCounts{};
    return ok;
}

bool FillHoles(core::DibImage& image, int64_t maxArea, core::ProgressSink& progress, int64_t* count) {
    int64_t filled = 0;
    const bool ok = RunOnInk(image, res::IDS_PROGRESS_FILL_HOLES, progress, [&](InkBits& bits, core::ProgressSink&) {
        filled = FillSmallHoles(bits, maxArea);
        return true;
    });
    Store(count, ok && !progress.Cancelled() ? filled : 0);
    return ok;
}

bool SnapEdges(core::DibImage& image, core::ProgressSink& progress, int64_t* count) {
    int64_t changed = 0;
    const bool ok = RunOnInk(image, res::IDS_PROGRESS_SNAP_EDGES, progress, [&](InkBits& bits, core::ProgressSink&) {
        // Each decision must see the ink as it was, so the pass reads this copy and writes into
        // bits. If the copy throws std::bad_alloc, RunOnInk catches and reports it.
        const InkBits before = CopyInkBits(bits);
        changed = SnapEdgesBits(before, bits);
        return true;
    });
    Store(count, ok && !progress.Cancelled() ? changed : 0);
    return ok;
}

bool Prune(core::DibImage& image, int64_t length, core::ProgressSink& progress, int64_t* count) {
    int64_t removed = 0;
    const bool ok = RunOnInk(image, res::IDS_PROGRESS_PRUNE, progress, [&](InkBits& bits, core::ProgressSink& p) {
        removed = PruneBits(bits, length, &p);
        // A negative result marks a stopped run; it becomes false here, and the caller's count is
        // then stored as 0 rather than as that negative value.
        return removed >= 0;
    });
    Store(count, ok && !progress.Cancelled() ? removed : 0);
    return ok;
}

}  // namespace rastovec::enhance
