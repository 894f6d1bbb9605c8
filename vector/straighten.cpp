// Mean direction, the straight-line candidate test and the conversion to a straight line.
#include "vector/straighten.h"

#include "vector/poly_geometry.h"

#include <cmath>
#include <vector>

namespace rastovec::vector {

double LegBearing(const Vertex& p, const Vertex& q) { return Bearing(-(q.y - p.y), q.x - p.x); }

bool MeanDirection(const CPolyline& polyline, double* mean) {
    std::vector<const Vertex*> v;
    for (const Vertex& vertex : polyline.Vertices()) v.push_back(&vertex);
    const size_t n = v.size();
    if (n < 3) return false;
    const CPolyGeometry geometry;
    double sum = 0.0;
    for (size_t i = 0; i + 2 < n; ++i) {
        const Vertex& p = *v[i];
        const Vertex& q = *v[i + 1];
        const Vertex& r = *v[i + 2];
        const double a = geometry.PointDistance(p.x, p.y, q.x, q.y);
        const double b = geometry.PointDistance(q.x, q.y, r.x, r.y);
        if (a + b == 0.0) return false;  // both legs of length 0: no direction to weigh
        // Each bearing is weighted by its own leg. For (0,0), (10,0), (10,-30) the legs are 10
        // long at bearing 90 and 30 long at bearing 0, giving (30 * 0 + 10 * 90) / 40 = 22.5.
        sum += (b * LegBearing(q, r) + a * LegBearing(p, q)) / (a + b);
    }
    *mean = sum / static_cast<double>(n - 2);
    return true;
}

bool IsStraightCandidate(const CPolyline& polyline, float tolerance) {
    if (polyline.Vertices().size() == 2) return false;  // already straight
    double mean = 0.0;
    if (!MeanDirection(polyline, &mean)) return false;
    // When the first and last vertices coincide, the chord has length 0 and its bearing is 90.
    const double chord = LegBearing(polyline.Vertices().front(), polyline.Vertices().back());
    return std::fabs(chord - mean) <= tolerance;
}

int ConvertToStraight(CPolyline& polyline, const AddPolylineWithIdFn& add) {
    if (polyline.Vertices().empty()) return 0;
    PointBuffer ends;
    ends.Add(polyline.Vertices().front().x, polyline.Vertices().front().y);
    ends.Add(polyline.Vertices().back().x, polyline.Vertices().back().y);
    // The end coordinates are already copied into ends, so the vertices can go. The ID is a
    // separate member and survives for the call below.
    polyline.Vertices().clear();
    // The view points into the local buffer and is valid only until this function returns. A
    // single vertex is handed over as two equal points.
    add(polyline.m_nID, ends.View());
    return 1;
}

}  // namespace rastovec::vector
