// Picking a polyline: the nearest one to a point, measured by the point-to-polyline distance
// of CPolyGeometry, with no distance limit.
#pragma once

#include "vector/poly_geometry.h"
#include "vector/polyline.h"

#include <cstdint>

namespace rastovec::vector {

// The ID of the polyline nearest to (x, y), walking the array in order; a later polyline wins
// a tie. Polylines that give no distance (fewer than two vertices) are passed over;
// kNoHitId when none gives one.
int32_t FindNearestPolyline(const PolylineArray& polylines, double x, double y);

}  // namespace rastovec::vector
