// CPolyGeometry: point distances and bearings, the segment band test, the point-to-line and
// point-to-polyline distances, and the Bezier smoothing of a polyline.
#include "vector/poly_geometry.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace rastovec::vector {

namespace {

// A difference of two whole-degree bearings (0 ... 359 apart) that stands for an acute angle.
bool IsAcute(double d) { return (d >= 0.0 && d < 90.0) || (d > 270.0 && d <= 360.0); }

// Longest run of vertices one Bezier window takes.
constexpr int kWindowVertices = 50;

// Moves V[s + 1] ... V[e - 1] onto the Bezier curve of degree m = e - s whose control points
// are V[s] ... V[e] as they are on entry; V[s] and V[e] stay.
void SmoothWindow(const std::vector<Vertex*>& v, int s, int e) {
    const int m = e - s;
    std::vector<GeoPoint> control(static_cast<size_t>(m) + 1);
    std::vector<double> binom(static_cast<size_t>(m) + 1);
    for (int k = 0; k <= m; ++k) {
        control[k] = GeoPoint{v[s + k]->x, v[s + k]->y};
        binom[k] = BinomialCoefficient(m, k);
    }
    for (int j = 1; j < m; ++j) {
        const double t = static_cast<double>(j) / static_cast<double>(m);
        const double u = 1.0 - t;  // never 0, since t <= (m - 1) / m
        double tPower = 1.0;
        double uPower = std::pow(u, m);
        double x = 0.0;
        double y = 0.0;
        for (int k = 0; k <= m; ++k) {
            const double weight = binom[k] * tPower * uPower;
            x += weight * control[k].x;
            y += weight * control[k].y;
            tPower *= t;
            uPower /= u;
        }
        v[s + j]->x = x;
        v[s + j]->y = y;
    }
}

}  // namespace

double CPolyGeometry::PointDistance(double x1, double y1, double x2, double y2) const {
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    return std::sqrt(dx * dx + dy * dy);
}

double CPolyGeometry::PointBearing(double x1, double y1, double x2, double y2) const {
    return Bearing(y2 - y1, x2 - x1);
}

bool CPolyGeometry::IsWithinSegmentBand(const GeoPoint& a, const GeoPoint& b, const GeoPoint& p) const {
    const double d1 = std::fabs(PointBearing(a.x, a.y, p.x, p.y) - PointBearing(a.x, a.y, b.x, b.y));
    const double d2 = std::fabs(PointBearing(b.x, b.y, p.x, p.y) - PointBearing(b.x, b.y, a.x, a.y));
    return IsAcute(d1) && IsAcute(d2);
}

double CPolyGeometry::DistanceToLine(const GeoPoint& a, const GeoPoint& b, const GeoPoint& p) const {
    const double lx = a.x - b.x;
    const double ly = a.y - b.y;
    const double lengthSquared = lx * lx + ly * ly;
    if (lengthSquared <= 0.0) return kNoHitDistance;
    const double ax = p.x - a.x;
    const double ay = p.y - a.y;
    const double bx = p.x - b.x;
    const double by = p.y - b.y;
    const double d1Squared = ax * ax + ay * ay;
    const double d2Squared = bx * bx + by * by;
    // Distance from A to the foot of the perpendicular.
    const double foot = (lengthSquared + d1Squared - d2Squared) / (2.0 * std::sqrt(lengthSquared));
    return std::sqrt(std::fabs(d1Squared - foot * foot));
}

double CPolyGeometry::PolylineDistance(const CPolyline& polyline, const GeoPoint& p) const {
    const std::list<Vertex>& vertices = polyline.Vertices();
    if (vertices.size() < 2) return kNoHitDistance;
    double best = kNoHitDistance;
    for (auto it = vertices.begin(), next = std::next(it); next != vertices.end(); it = next++) {
        const GeoPoint a{it->x, it->y};
        const GeoPoint b{next->x, next->y};
        const double h = IsWithinSegmentBand(a, b, p)
                             ? DistanceToLine(a, b, p)
                             : std::min(PointDistance(a.x, a.y, p.x, p.y), PointDistance(b.x, b.y, p.x, p.y));
        if (h == kNoHitDistance) continue;
        if (best == kNoHitDistance || h < best) best = h;
    }
    return best;
}

void CPolyGeometry::BezierSmooth(CPolyline& polyline) const {
    std::vector<Vertex*> v;
    v.reserve(polyline.Vertices().size());
    for (Vertex& vertex : polyline.Vertices()) v.push_back(&vertex);
    const int n = static_cast<int>(v.size());
    if (n <= 4) return;
    int s = 0;
    int e = std::min(n, kWindowVertices) - 1;
    // A window starts at the last vertex of the one before, which it does not move.
    for (int m = e - s; m > 3; m = e - s) {
        SmoothWindow(v, s, e);
        s = e;
        e = std::min(e + kWindowVertices, n) - 1;
    }
}

double BinomialCoefficient(int m, int k) {
    double value = 1.0;
    int kDivisor = k;
    int restDivisor = m - k;
    for (int factor = m; factor >= 1; --factor) {
        value *= factor;
        if (kDivisor >= 2) value /= kDivisor--;
        if (restDivisor >= 2) value /= restDivisor--;
    }
    return value;
}

}  // namespace rastovec::vector
