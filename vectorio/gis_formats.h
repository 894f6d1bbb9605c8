// The GIS formats (GeoPackage, GeoJSON, Shapefile, FlatGeobuf), written through GDAL/OGR: one
// line string per polyline, in map coordinates when the context has them, with the CRS and the
// attributes id, length, vertices, z, closed, and width and layer where they are known.
#pragma once

#include "core/progress_sink.h"
#include "vector/polyline.h"
#include "vectorio/vector_file_writer.h"
#include "vectorio/vector_format.h"

#include <string>
#include <string_view>

namespace rastovec::vectorio {

// Writes the polylines with at least one vertex, in array order, as the features of one layer
// (named after the file) of a new dataset of format's GDAL driver, in the "Save Vector..."
// display of progress with the positions and Cancel checkpoints of WriteVectorRecords. The
// dataset is built in a new folder beside path and its files (a Shapefile's .shp, .shx, .dbf,
// .prj, .cpg) are moved over the target's only when it is complete; a Shapefile's side files
// that the new one does not have are removed. A folder that refuses the new folder reports
// "Unable to open file for saving:" with the path (CannotOpen); a failed write (GDAL's reason
// in error) leaves every old file as it was (WriteFailed). A Cancel commits what was written
// when keepPartialOnCancel, else leaves the old files.
//
// Coordinates: map positions (X, Y) when context.mapTransform is set; else (x, −y), so that a
// GIS, whose y axis points up, shows the picture upright as DXF does. A polyline of one vertex
// is a line string of that point twice (a line string needs two). closed: more than two
// vertices, the first equal to the last. length: the line's length in the written units. z: the
// line's elevation (vectorio::WrittenZ); once any line has one, the layer's line strings carry
// it as their Z coordinate too.
VectorWriteReport WriteGisFile(const std::string& path, const VectorFormat& format,
                               const vector::PolylineArray& polylines, const VectorFileContext& context,
                               core::ProgressSink& progress, bool keepPartialOnCancel);

// Whether text names a coordinate reference system the GIS formats can write: "EPSG:N" (any
// case) of a code PROJ knows, or WKT (the text begins with a WKT keyword and "["). Nothing else
// is tried: no file, no URL, no name search.
bool IsKnownCrs(std::string_view text);

}  // namespace rastovec::vectorio
