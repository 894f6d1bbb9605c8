// rastovec-cli's vector outputs: which names are vector files, and writing polylines in the
// format the name's extension says.
#pragma once

#include "vector/polyline.h"
#include "vectorio/vector_file_writer.h"

#include <string>

namespace rastovec::cli {

// Whether a path ends in the extension of one of the vector formats (.dxf, .mif, .di, .asc,
// .txt, .arc, .svg, .gpkg, .geojson, .shp, .fgb, in any case).
bool HasVectorFormatExtension(const std::string& path);
// The usage problem of an output without one.
inline constexpr char kOutExtensions[] =
    "OUT must end in .dxf, .mif, .di, .asc, .txt, .arc, .svg, .gpkg, .geojson, .shp or .fgb";

// Writes the polylines to OUT in the format its extension names, with the picture's size in
// context (none after reading an ARC file). kExitOk; kExitFailed after "Error Saving Vector
// File" and why (and what OUT holds when it is not its old content); after a signal 128 + its
// number, with what OUT holds said: left as it was, or written when the signal came once the
// file was complete, or part of the output for a pipe or device.
int WriteVectors(const vector::PolylineArray& polylines, const vectorio::VectorFileContext& context,
                 const std::string& out);

}  // namespace rastovec::cli
