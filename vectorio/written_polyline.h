// The polyline a writer is handed: the document's own, or a copy made for the format (points
// along fitted arcs for a format without arcs, map coordinates when the file is written in them).
#pragma once

#include "vector/polyline.h"
#include "vectorio/vector_format.h"

#include <memory>

namespace rastovec::vectorio {

// A polyline with fitted arcs as a format without arcs gets it: the same ID, width and Z, its
// straight runs as they are and its arcs as points along them, spaced by the fitting's
// tolerance.
std::unique_ptr<vector::CPolyline> PolylineAlongCurves(const vector::CPolyline& polyline,
                                                       const vector::PolylineCurves& curves);

// The copy of polyline a writer gets, or null when it gets the polyline itself (pixels, and
// no arcs it cannot write). In map coordinates (context.mapTransform) every vertex (X, Y) is
// stored as (X, Y), or (X, −Y) when negateY, the length and bounds are those of the map
// positions, the width is in map units, the Z stays, and arcs always come as points along them.
std::unique_ptr<vector::CPolyline> WrittenCopy(const vector::CPolyline& polyline, const VectorFileContext& context,
                                               bool writesCurves, bool negateY);

}  // namespace rastovec::vectorio
