// The scanner operations: the devices there are, what one offers, and a scan into a picture,
// for the desktop's Acquire entries and the batch tool's scan command alike (devices/scanner.h
// does the work with SANE).
#pragma once

#include "core/dib_image.h"
#include "core/progress_sink.h"
#include "devices/scanner.h"
#include "ops/result.h"

#include <string>
#include <vector>

namespace rastovec::ops {

// Every scanner SANE finds. Failed with the device layer's message when SANE is missing or
// fails, or finds none (IDS_SCANNER_NO_DEVICES).
Result ListScanners(std::vector<devices::ScannerDevice>& devices);

// What the named scanner offers. Failed with the device layer's message (no SANE, an unknown
// device, a busy one, ...).
Result ReadScannerLimits(const std::string& device, devices::ScannerLimits& limits);

// Scans one page into image (devices::Scan). Done with the page in image; Cancelled (image
// empty, message IDS_SCANNER_CANCELLED) after a Cancel at a checkpoint of the sink; Failed with
// image empty and the reason as the result's message, which is also reported to the sink (the
// desktop's message box, the batch tool's stderr) at the moment it is known.
Result Scan(const std::string& device, const devices::ScanSettings& settings, core::DibImage& image,
            core::ProgressSink& progress);

}  // namespace rastovec::ops
