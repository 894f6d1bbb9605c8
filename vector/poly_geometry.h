// CPolyGeometry: the small stateless geometry toolkit of the editing commands: distances and
// bearings between points, the point-to-segment and point-to-polyline distances of the hit
// test, and the Bezier smoothing of a polyline's vertices. Image pixel coordinates throughout
// (x to the right, y downward).
#pragma once

#include "vector/polyline.h"

#include <cstdint>

namespace rastovec::vector {

// What a pick returns when nothing gives a distance: as a distance and as a feature ID.
// Real distances are never negative and traced IDs are positive.
constexpr double kNoHitDistance = -999.0;
constexpr int32_t kNoHitId = -999;

struct GeoPoint {
    double x = 0.0;
    double y = 0.0;
};

class CPolyGeometry {
public:
    // Euclidean distance between (x1, y1) and (x2, y2).
    double PointDistance(double x1, double y1, double x2, double y2) const;

    // Whole-degree bearing from the first point to the second, made like Bearing() but from
    // atan2(y2 - y1, x2 - x1), so the y axis is not turned over. Only differences of such
    // bearings mean anything.
    double PointBearing(double x1, double y1, double x2, double y2) const;

    // Whether P lies in the band perpendicular to segment AB: the angles at A (between AP and
    // AB) and at B (between BP and BA), measured as differences of whole-degree bearings, are
    // both acute. Exactly 90 or 270 degrees counts as not acute.
    bool IsWithinSegmentBand(const GeoPoint& a, const GeoPoint& b, const GeoPoint& p) const;

    // Perpendicular distance from P to the infinite line through A and B by the law of
    // cosines; kNoHitDistance when A and B coincide.
    double DistanceToLine(const GeoPoint& a, const GeoPoint& b, const GeoPoint& p) const;

    // Distance from P to the polyline: per segment (walking from the first vertex) the
    // perpendicular distance when P is within the segment's band, else the nearer end; the
    // smallest value wins. kNoHitDistance for fewer than two vertices or when no segment gave
    // a value.
    double PolylineDistance(const CPolyline& polyline, const GeoPoint& p) const;

    // Moves the vertices in place onto Bezier curves whose control points are the vertices
    // themselves, in windows of up to 50 vertices that share their end vertices; window ends
    // stay put, and so does a last stretch of at most four vertices. Polylines of four or
    // fewer vertices do not change. Only x and y change: nIndex, the stored length, label
    // point and rectangle stay as they were.
    void BezierSmooth(CPolyline& polyline) const;
};

// The Bernstein weight binom(m, k) t^k (1 - t)^(m - k) for 0 <= k <= m <= 49, built so that
// nothing overflows: the binomial coefficient multiplies by m, m - 1, ... 1 while dividing
// by k, k - 1, ... 2 and by (m - k), (m - k - 1), ... 2 as long as those remain.
double BinomialCoefficient(int m, int k);

}  // namespace rastovec::vector
