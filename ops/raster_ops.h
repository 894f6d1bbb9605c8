// Operations of the raster engines that change the whole picture: simple edge detection and
// deskew (the skew measured, the picture rotated back). Each runs under one display of the
// progress sink it is given, checks its picture first (ops/picture_checks.h) and changes
// nothing when it fails or is cancelled.
#pragma once

#include "core/dib_image.h"
#include "core/progress_sink.h"
#include "ops/result.h"

#include <cstdint>
#include <optional>

namespace rastovec::ops {

struct SimpleEdgeSettings {
    int32_t nThreshold = 40;  // 0 ... 255, a grey step (enhance/simple_edges.h)
};

// Replaces the picture by its simple edge map (enhance::DetectSimpleEdges): black edges one
// pixel wide on white, depth and colour table kept. Display: IDS_PROGRESS_SIMPLE_EDGES, 0 ... 100,
// status IDS_STAGE_FINDING_EDGES. Failed with IDS_CLEAN_NO_PICTURE, IDS_CLEAN_DEPTH_NOT_TAKEN,
// IDS_PARSE_INT_RANGE_FMT (a threshold outside 0 ... 255) or IDS_NOT_ENOUGH_MEMORY_FOR_COMMAND,
// the picture untouched; Cancelled with the picture untouched.
Result SimpleEdges(core::DibImage& image, const SimpleEdgeSettings& settings, core::ProgressSink& progress);

// What a deskew found and did, in degrees: positive is counter-clockwise on the screen.
struct DeskewInfo {
    double fFound = 0;  // the skew measured (0 when an angle was given)
    double fUsed = 0;   // the skew corrected: the picture was turned by -fUsed
    bool bMeasured = false;
};

struct DeskewSettings {
    std::optional<double> angle;  // the skew to correct, -45 ... 45; none: measure it
};

// Measures the skew of the picture's line work (enhance::MeasureSkew) into *angle. Display:
// IDS_PROGRESS_DESKEW, 0 ... 100, status IDS_STAGE_MEASURING_SKEW. Failed as Deskew; Cancelled
// with *angle untouched. The picture never changes.
Result MeasureSkew(const core::DibImage& image, core::ProgressSink& progress, double* angle);

// Straightens the picture: measures the skew unless settings give one, then turns the picture
// about its centre by minus that angle (enhance::RotatePicture: nearest neighbour for 1 bit and
// colour palettes, bilinear for grey palettes and 24 bits; corners from outside the picture get
// the background colour). Display: IDS_PROGRESS_DESKEW, 0 ... 100, status IDS_STAGE_MEASURING_SKEW
// then IDS_STAGE_ROTATING. info (when given) tells what was found and used, also on a Cancel
// (what had been found by then). Failed with IDS_CLEAN_NO_PICTURE, IDS_CLEAN_DEPTH_NOT_TAKEN,
// IDS_DESKEW_ANGLE_RANGE or IDS_NOT_ENOUGH_MEMORY_FOR_COMMAND, the picture untouched; Cancelled
// with the picture untouched.
Result Deskew(core::DibImage& image, const DeskewSettings& settings, core::ProgressSink& progress,
              DeskewInfo* info = nullptr);

}  // namespace rastovec::ops
