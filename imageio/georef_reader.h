// The georeferencing a picture brings with it: the GeoTIFF tags of a TIFF (read through GDAL),
// else a world file beside the picture (core::WorldFileCandidates).
#pragma once

#include "core/georef.h"

#include <string>

namespace rastovec::imageio {

enum class GeorefFound {
    None,          // no tags, no world file: the document stays in pixels
    GeoTiff,       // the TIFF's own tags (transform, and the CRS when it has one)
    WorldFile,     // a world file (no CRS)
    BadWorldFile,  // a world file that could not be read or holds no usable transform
};

struct GeorefRead {
    GeorefFound found = GeorefFound::None;
    core::Georeferencing georef;  // for GeoTiff and WorldFile
    std::string worldFile;        // the world file read, for WorldFile and BadWorldFile
    // Why a world file was refused: its parse status, or NotANumber when it could not be read.
    core::WorldFileStatus worldStatus = core::WorldFileStatus::Read;
};

// The georeferencing of the picture at picturePath. A TIFF (by its first bytes) is asked for
// GeoTIFF tags first, by GDAL's GeoTIFF driver alone and from the file alone (no side file of
// GDAL's is read or written); the transform GDAL gives for the pixels' corners is turned into
// one for their centres. Else the first world file of the candidates that exists decides.
// The CRS of a GeoTIFF is "EPSG:N" when GDAL identifies its code, else its WKT.
GeorefRead ReadGeoreferencing(const std::string& picturePath);

// One world file by its own name (the batch tool's --world-file): WorldFile or BadWorldFile.
GeorefRead ReadWorldFile(const std::string& path);

}  // namespace rastovec::imageio
