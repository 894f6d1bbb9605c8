// The scanner operations over the device layer.
#include "ops/scan_ops.h"

namespace rastovec::ops {

// Turns the device layer's answers into Results: each call hands over an empty message for the
// layer to fill, and a failure moves it into the Result. A cancelled scan keeps its message too
// but still counts as succeeded. A failed scan alone is also reported to the sink here.
Result ListScanners(std::vector<devices::ScannerDevice>& devices) {
    core::Message error;
    if (!devices::ListScanners(devices, error)) return Failure(std::move(error));
    return {};
}

Result ReadScannerLimits(const std::string& device, devices::ScannerLimits& limits) {
    core::Message error;
    if (!devices::ReadScannerLimits(device, limits, error)) return Failure(std::move(error));
    return {};
}

Result Scan(const std::string& device, const devices::ScanSettings& settings, core::DibImage& image,
            core::ProgressSink& progress) {
    core::Message error;
    switch (devices::Scan(device, settings, image, progress, error)) {
    case devices::ScanOutcome::Done: return {};
    case devices::ScanOutcome::Cancelled: {
        Result result;
        result.outcome = Outcome::Cancelled;
        result.message = std::move(error);
        return result;
    }
    case devices::ScanOutcome::Failed: break;
    }
    // Has to come before the move, which may leave error empty.
    progress.Report(error);
    return Failure(std::move(error));
}

}  // namespace rastovec::ops
