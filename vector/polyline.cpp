// Polyline construction, directions, bearing and sector.
#include "vector/polyline.h"

#include "vector/arc_fit.h"

#include <cmath>
#include <iterator>
#include <utility>

namespace rastovec::vector {

namespace {
// 180 / 3.142, the factor the bearings have always used (not 180 / pi).
constexpr double kDegreesPerRadian = 57.28835136855506;

Direction DirectionBetween(const Vertex& from, const Vertex& to) {
    Direction d;
    d.dBearing = Bearing(-(to.y - from.y), to.x - from.x);
    d.nSector = DirectionSector(d.dBearing);
    return d;
}
}  // namespace

double Bearing(double dy, double dx) {
    double a = std::atan2(dy, dx) * kDegreesPerRadian;
    // atan2 keeps finite and infinite legs within +-180.06 degrees, so the rounding below never
    // leaves an int; only a leg with a NaN in it has no angle, and it counts as a leg of length
    // zero (atan2(0, 0) = 0).
    if (std::isnan(a)) a = 0.0;
    const int rounded = a >= 0 ? static_cast<int>(a + 0.5) : static_cast<int>(a - 0.5);
    return static_cast<double>((450 - rounded) % 360);
}

int DirectionSector(double b) {
    // Written as "not inside sectors 2 to 8", so a NaN, which no comparison holds for, is north.
    if (!(b > 22.5 && b <= 337.5)) return 1;
    if (b <= 67.5) return 2;
    if (b <= 112.5) return 3;
    if (b <= 157.5) return 4;
    if (b <= 202.5) return 5;
    if (b <= 247.5) return 6;
    if (b <= 292.5) return 7;
    return 8;
}

CPolyline::CPolyline(int32_t id, const PointList& points) : m_nID(id), m_nNodes(points.nCount) {
    const int32_t n = points.nCount;
    if (n <= 0) return;  // no vertices; length, rectangle and label point stay 0
    m_dMinX = m_dMaxX = points.pX[0];
    m_dMinY = m_dMaxY = points.pY[0];
    for (int32_t i = 0; i < n; ++i) {
        const double x = points.pX[i];
        const double y = points.pY[i];
        m_vertices.push_front(Vertex{i + 1, x, y});
        if (i + 1 < n) {
            const double dy = points.pY[i + 1] - y;
            const double dx = points.pX[i + 1] - x;
            m_dLength += std::sqrt(dy * dy + dx * dx);
        }
        if (x < m_dMinX) m_dMinX = x;
        if (x > m_dMaxX) m_dMaxX = x;
        if (y < m_dMinY) m_dMinY = y;
        if (y > m_dMaxY) m_dMaxY = y;
    }
    m_dLabelX = points.pX[n / 2];
    m_dLabelY = points.pY[n / 2];
}

CPolyline::~CPolyline() { m_vertices.clear(); }

LineAttributes AttributesOf(const CPolyline& polyline) {
    return {polyline.m_dWidth, polyline.m_pLayer, polyline.m_dZ, polyline.m_bHasZ};
}

void SetAttributes(CPolyline& polyline, const LineAttributes& attributes) {
    polyline.m_dWidth = attributes.dWidth;
    polyline.m_pLayer = attributes.pLayer;  // layers never change: copies share them
    polyline.m_dZ = attributes.dZ;
    polyline.m_bHasZ = attributes.bHasZ;
}

std::unique_ptr<CPolyline> ClonePolyline(const CPolyline& from) {
    auto copy = std::make_unique<CPolyline>(from.m_nID, PointList{});
    copy->m_nNodes = from.m_nNodes;
    copy->m_dLength = from.m_dLength;
    copy->m_dLabelX = from.m_dLabelX;
    copy->m_dLabelY = from.m_dLabelY;
    copy->m_dMinX = from.m_dMinX;
    copy->m_dMinY = from.m_dMinY;
    copy->m_dMaxX = from.m_dMaxX;
    copy->m_dMaxY = from.m_dMaxY;
    SetAttributes(*copy, AttributesOf(from));
    copy->Vertices() = from.Vertices();
    if (const PolylineCurves* curves = from.Curves()) copy->SetCurves(std::make_unique<PolylineCurves>(*curves));
    return copy;
}

const PolylineCurves* CPolyline::Curves() const {
    if (!m_pCurves || m_pCurves->nVertexKey != VertexKey(m_vertices)) return nullptr;
    return m_pCurves.get();
}

void CPolyline::SetCurves(std::unique_ptr<PolylineCurves> curves) {
    m_pCurves = std::move(curves);
    if (m_pCurves) m_pCurves->nVertexKey = VertexKey(m_vertices);
}

Direction CPolyline::GetBeginDirection() const {
    if (m_vertices.empty()) return DirectionBetween(Vertex{}, Vertex{});
    if (m_vertices.size() == 1) return DirectionBetween(m_vertices.front(), m_vertices.front());
    return DirectionBetween(*m_vertices.begin(), *std::next(m_vertices.begin()));
}

Direction CPolyline::GetEndDirection() const {
    if (m_vertices.size() < 2) return GetBeginDirection();
    return DirectionBetween(*std::prev(m_vertices.end(), 2), *std::prev(m_vertices.end()));
}

}  // namespace rastovec::vector
