// The vector data model: point lists, vertices and polylines, with the bearing and sector
// functions the text writer prints. A polyline holds its input points in reverse: the first
// vertex is the last input point. Every consumer walks from the first vertex to the last.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

namespace rastovec::vector {

struct PolylineCurves;  // vector/arc_fit.h
struct LineLayer;       // vector/line_layer.h

// Points handed to a polyline's constructor; the producer owns the arrays.
struct PointList {
    const double* pX = nullptr;  // column, pixel units, growing to the right
    const double* pY = nullptr;  // row, pixel units, growing downward
    int32_t nCount = 0;
};

// A PointList that owns its arrays, for producers that build points as they go.
struct PointBuffer {
    std::vector<double> x;
    std::vector<double> y;
    void Add(double px, double py) {
        x.push_back(px);
        y.push_back(py);
    }
    PointList View() const { return {x.data(), y.data(), static_cast<int32_t>(x.size())}; }
};

struct Vertex {
    int32_t nIndex = 0;  // 1-based position in the point list the polyline was built from
    double x = 0.0;
    double y = 0.0;
};

// A bearing in whole degrees (0 = up on the screen, 90 = right) with its compass sector 1 ... 8.
struct Direction {
    double dBearing = 0.0;
    int nSector = 1;
};

// atan2(dy, dx) in degrees with the factor 180 / 3.142, rounded half away from zero, turned
// into a compass bearing (450 - a) mod 360: always a whole number 0 ... 359. Defined for any
// doubles: infinite legs have their atan2 angle, and a leg with a NaN counts as one of length
// zero (bearing 90).
double Bearing(double dy, double dx);
// The 45-degree sector of a bearing, 1 (north) clockwise to 8. Defined for any double: values
// beyond 337.5 and at or below 22.5, infinities and NaN included, are 1.
int DirectionSector(double bearing);

class CPolyline {
public:
    CPolyline(int32_t id, const PointList& points);
    virtual ~CPolyline();
    CPolyline(const CPolyline&) = delete;
    CPolyline& operator=(const CPolyline&) = delete;

    // From the first vertex to the second. A single vertex is taken as a leg of length 0 from
    // the vertex to itself, exactly as two coincident vertices would be: bearing 90, sector 3.
    // An empty polyline gets the same.
    Direction GetBeginDirection() const;
    // From the second-to-last vertex to the last (single vertex: as above).
    Direction GetEndDirection() const;

    const std::list<Vertex>& Vertices() const { return m_vertices; }
    std::list<Vertex>& Vertices() { return m_vertices; }

    // The arcs and circles fitted to the line when it was traced (vector/arc_fit.h), or null;
    // null too once the vertices are no longer the ones they were fitted to.
    const PolylineCurves* Curves() const;
    // Keeps curves fitted to the vertices as they are now (null drops them).
    void SetCurves(std::unique_ptr<PolylineCurves> curves);

    int32_t m_nID;
    int32_t m_nNodes;
    double m_dLength = 0.0;
    double m_dLabelX = 0.0;
    double m_dLabelY = 0.0;
    double m_dMinX = 0.0;
    double m_dMinY = 0.0;
    double m_dMaxX = 0.0;
    double m_dMaxY = 0.0;
    // The stroke width in pixels, to 0.1, measured on the ink before thinning along the traced
    // centre line (vector::CStrokeWidths); 0 when it was not measured.
    double m_dWidth = 0.0;
    // The layer the line was put in by the class of its colour or width (vector/line_layer.h),
    // shared with the other lines of that layer; null for none.
    std::shared_ptr<const LineLayer> m_pLayer;
    // The elevation (Z value) given to the line, a contour line's height in map units, and
    // whether one was given. A line without one is written as it always was (every Z 0).
    double m_dZ = 0.0;
    bool m_bHasZ = false;
    void SetZ(double z) {
        m_dZ = z;
        m_bHasZ = true;
    }

private:
    std::list<Vertex> m_vertices;
    std::unique_ptr<PolylineCurves> m_pCurves;
};

using PolylineArray = std::vector<std::unique_ptr<CPolyline>>;

// What a line carries beyond its points: its stroke width, layer and elevation. Copies of a
// line made for editing or writing keep them.
struct LineAttributes {
    double dWidth = 0.0;
    std::shared_ptr<const LineLayer> pLayer;
    double dZ = 0.0;
    bool bHasZ = false;
};
LineAttributes AttributesOf(const CPolyline& polyline);
void SetAttributes(CPolyline& polyline, const LineAttributes& attributes);

// A whole copy of a polyline: its ID, vertices, measures, stroke width, elevation and the arcs fitted to
// its vertices (kept only while the vertices are the ones they were fitted to).
std::unique_ptr<CPolyline> ClonePolyline(const CPolyline& from);

}  // namespace rastovec::vector
