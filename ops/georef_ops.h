// The georeferencing operations: what a picture brings when it opens, a world file read or
// written, a georeferencing checked before it is set, control points fitted, and the vector
// writers' context in map coordinates.
#pragma once

#include "core/dib_image.h"
#include "core/georef.h"
#include "core/message.h"
#include "ops/result.h"
#include "vectorio/vector_format.h"

#include <optional>
#include <span>
#include <string>

namespace rastovec::ops {

// The georeferencing of the picture at picturePath (GeoTIFF tags, else a world file beside
// it). A world file that cannot be used gives no georeferencing and the one warning
// IDS_GEOREF_BAD_WORLD_FILE_FMT with its name and why.
struct GeorefLoad {
    std::optional<core::Georeferencing> georef;
    std::optional<core::Message> warning;
    std::string source;  // the world file read, or the picture for GeoTIFF tags
};
GeorefLoad LoadGeoreferencing(const std::string& picturePath);

// A world file by its own name: Done with *transform set, or Failed with the message
// IDS_GEOREF_BAD_WORLD_FILE_FMT (an unreadable file's reason from the system).
Result ReadWorldFile(const std::string& path, core::GeoTransform* transform);

// Writes the six-line world file of transform through the save layer: a failed write leaves
// the file that was there. Failed: IDS_CANNOT_OPEN_FILE_FOR_SAVING_FMT or
// IDS_ERROR_SAVING_WORLD_FILE with the system's reason.
Result WriteWorldFile(const std::string& path, const core::GeoTransform& transform);

// Whether a georeferencing may be set: Failed with IDS_GEOREF_SINGULAR for a transform that
// cannot be inverted, IDS_GEOREF_UNKNOWN_CRS_FMT for a CRS text the GIS writers do not know.
Result CheckGeoreferencing(const core::Georeferencing& georef);

// The least-squares transform of the control points (core::FitControlPoints); Failed with
// IDS_GEOREF_TOO_FEW_POINTS (fewer than three, or on one line) or IDS_GEOREF_NOT_FINITE.
Result FitControlPoints(std::span<const core::ControlPoint> points, core::ControlPointFit* fit);

// The writers' context for the picture: its size, and map coordinates when georef is set and
// pixels are not asked for (the CRS too).
vectorio::VectorFileContext MapContextOf(const core::DibImage& image, const std::optional<core::Georeferencing>& georef,
                                         bool pixels);

// The text of a map coordinate for the status bar and the batch tool: decimals enough for a
// tenth of a pixel at the transform's scale (0 ... 9).
std::string MapCoordinateText(double value, const core::GeoTransform& transform);

}  // namespace rastovec::ops
