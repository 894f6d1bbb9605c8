// Copies of polylines as the formats write them.
#include "vectorio/written_polyline.h"

#include "vector/arc_fit.h"

#include <algorithm>

namespace rastovec::vectorio {

namespace {

// A polyline takes its points in reverse: its first vertex is the last point.
std::unique_ptr<vector::CPolyline> FromVertexOrder(int32_t id, vector::PointBuffer& points) {
    std::reverse(points.x.begin(), points.x.end());
    std::reverse(points.y.begin(), points.y.end());
    return std::make_unique<vector::CPolyline>(id, points.View());
}

}  // namespace

std::unique_ptr<vector::CPolyline> PolylineAlongCurves(const vector::CPolyline& polyline,
                                                       const vector::PolylineCurves& curves) {
    vector::PointBuffer along =
        vector::PointsAlongPieces(vector::VertexPoints(polyline), curves.pieces, curves.dTolerance);
    auto copy = FromVertexOrder(polyline.m_nID, along);
    vector::SetAttributes(*copy, vector::AttributesOf(polyline));
    return copy;
}

std::unique_ptr<vector::CPolyline> WrittenCopy(const vector::CPolyline& polyline, const VectorFileContext& context,
                                               bool writesCurves, bool negateY) {
    const vector::PolylineCurves* curves = polyline.Curves();
    if (!context.mapTransform) return curves && !writesCurves ? PolylineAlongCurves(polyline, *curves) : nullptr;
    const std::unique_ptr<vector::CPolyline> along = curves ? PolylineAlongCurves(polyline, *curves) : nullptr;
    const vector::CPolyline& source = along ? *along : polyline;
    vector::PointBuffer points;
    for (const vector::Vertex& v : source.Vertices()) {
        const core::MapPoint p = core::Apply(*context.mapTransform, v.x, v.y);
        points.Add(p.x, negateY ? -p.y : p.y);
    }
    auto copy = FromVertexOrder(polyline.m_nID, points);
    copy->m_nNodes = source.m_nNodes;
    // An elevation is a height in map units already; a width is scaled to them.
    vector::SetAttributes(*copy, vector::AttributesOf(polyline));
    copy->m_dWidth = polyline.m_dWidth * core::MeanScale(*context.mapTransform);
    return copy;
}

}  // namespace rastovec::vectorio
