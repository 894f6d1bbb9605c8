// The raster operations: simple edge detection and deskew over the enhance engines.
#include "ops/raster_ops.h"

#include "enhance/deskew.h"
#include "enhance/simple_edges.h"
#include "ops/picture_checks.h"
#include "res/string_ids.h"

#include <cmath>

namespace rastovec::ops {

namespace {

// The result of an engine run that came to `run`.
Result ResultOf(enhance::RasterRun run) {
    // NoMemory leaves the switch for the return below it, which also gives a value outside the
    // three cases a failure instead of running off the end.
    switch (run) {
        case enhance::RasterRun::Done: return Result{};
        case enhance::RasterRun::Cancelled: {
            Result result;
            result.outcome = Outcome::Cancelled;
            return result;
        }
        case enhance::RasterRun::NoMemory: break;
    }
    return NoMemoryFailure();
}

// Degrees, inclusive in both directions: 45 and -45 are taken, 45.1 is refused.
constexpr double kMostGivenAngle = 45.0;

}  // namespace

Result SimpleEdges(core::DibImage& image, const SimpleEdgeSettings& settings, core::ProgressSink& progress) {
    if (auto failure = CheckRasterPicture(image)) return *failure;
    if (settings.nThreshold < enhance::kSimpleEdgeThresholdMin || settings.nThreshold > enhance::kSimpleEdgeThresholdMax)
        return Failure(core::FormattedMessage(res::IDS_PARSE_INT_RANGE_FMT, "0", "255"));
    // Opened only after the picture and threshold have passed, so a refused call starts no
    // progress display.
    core::ProgressScope scope(progress, res::IDS_PROGRESS_SIMPLE_EDGES, 0, 100, res::IDS_STAGE_FINDING_EDGES);
    return ResultOf(enhance::DetectSimpleEdges(image, settings.nThreshold, &progress));
}

Result MeasureSkew(const core::DibImage& image, core::ProgressSink& progress, double* angle) {
    if (auto failure = CheckRasterPicture(image)) return *failure;
    core::ProgressScope scope(progress, res::IDS_PROGRESS_DESKEW, 0, 100, res::IDS_STAGE_MEASURING_SKEW);
    return ResultOf(enhance::MeasureSkew(image, &progress, angle));
}

Result Deskew(core::DibImage& image, const DeskewSettings& settings, core::ProgressSink& progress, DeskewInfo* info) {
    if (auto failure = CheckRasterPicture(image)) return *failure;
    // Written as a negated "within" test so that NaN is refused too: every comparison with NaN is
    // false, and a plain "greater than" would let it through.
    if (settings.angle && !(std::abs(*settings.angle) <= kMostGivenAngle))
        return Failure(core::MessageOf(res::IDS_DESKEW_ANGLE_RANGE));
    DeskewInfo found;
    core::ProgressScope scope(progress, res::IDS_PROGRESS_DESKEW, 0, 100, res::IDS_STAGE_MEASURING_SKEW);
    if (settings.angle) {
        found.fUsed = *settings.angle;
    } else {
        double angle = 0;
        const enhance::RasterRun run = enhance::MeasureSkew(image, &progress, &angle, 50);
        if (run != enhance::RasterRun::Done) {
            // A measurement that was cancelled or ran out of memory still overwrites info, with no
            // angle entered, so the caller does not read one left from an earlier run.
            if (info) *info = found;
            return ResultOf(run);
        }
        found.fFound = found.fUsed = angle;
        found.bMeasured = true;
    }
    // Handed over before the rotation, so the caller has the angle even when the rotation is then
    // cancelled or fails.
    if (info) *info = found;
    progress.SetItemString(core::kIdcStatusLine, res::IDS_STAGE_ROTATING);
    // A zero angle leaves the pixels untouched and counts as done; the progress is moved to its
    // end by hand because no engine runs to do it.
    if (found.fUsed == 0) {
        progress.SetPos(100);
        return Result{};
    }
    // The turn is opposite to the skew: an angle of 2.5, measured or given, rotates the picture by
    // -2.5.
    return ResultOf(enhance::RotatePicture(image, -found.fUsed, &progress, 50, 50));
}

}  // namespace rastovec::ops
