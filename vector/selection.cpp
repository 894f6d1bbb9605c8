// Picking the polyline nearest to a point.
#include "vector/selection.h"

namespace rastovec::vector {

int32_t FindNearestPolyline(const PolylineArray& polylines, double x, double y) {
    const CPolyGeometry geometry;
    int32_t result = kNoHitId;
    bool haveBest = false;
    double best = 0.0;
    for (const auto& polyline : polylines) {
        const double c = geometry.PolylineDistance(*polyline, GeoPoint{x, y});
        if (c == kNoHitDistance) continue;
        if (!haveBest || c <= best) {
            haveBest = true;
            best = c;
            result = polyline->m_nID;
        }
    }
    return result;
}

}  // namespace rastovec::vector
