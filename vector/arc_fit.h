// Arc fitting: finds the runs of a traced line that follow a circular arc within a tolerance,
// and the closed lines that follow a whole circle, and keeps what it found beside a polyline's
// vertices as a list of pieces (straight runs of vertices, arcs, a circle) that the writers of
// formats with true arcs use. Exact and deterministic: the same points give the same pieces.
#pragma once

#include "vector/polyline.h"

#include <cstdint>
#include <vector>

namespace rastovec::vector {

enum class PieceKind { Line, Arc, Circle };

// One piece of a line. It covers the points (or vertices) nFirst ... nLast, both included;
// the next piece begins at the point this one ends at. Angles are in radians in the picture's
// own frame (x right, y down): atan2(y - centre y, x - centre x), so an increasing angle turns
// clockwise on the screen.
struct CurvePiece {
    PieceKind kind = PieceKind::Line;
    int32_t nFirst = 0;
    int32_t nLast = 0;
    // Arc and circle: the centre and radius in pixels.
    double dCentreX = 0.0;
    double dCentreY = 0.0;
    double dRadius = 0.0;
    // Arc: the angle of the point nFirst and the signed sweep to the point nLast (positive:
    // the angle grows along the arc), |dSweep| < 2 pi. The arc passes through both points.
    // Circle: the angle of the point nFirst and +-2 pi, the way the points go round.
    double dStartAngle = 0.0;
    double dSweep = 0.0;
    double EndAngle() const { return dStartAngle + dSweep; }
};

struct ArcFitOptions {
    double dTolerance = 1.0;                // the farthest a point may lie from its arc, in pixels
    double dMinSweep = 1.0471975511965976;  // an arc turns at least this far (60 degrees) ...
    double dMinLength = 20.0;               // ... or is at least this long, in pixels
};

// The pieces of a line of points (in their order): arcs where a run of them stays within the
// tolerance of an arc that is long enough (options) and would not do as a straight line, the
// straight runs between. A closed line (its last point on its first) within the tolerance of
// a circle is one Circle piece over all the points. The pieces cover 0 ... n - 1 in order; a
// line of fewer than two points, or one that holds no arc, is one Line piece (none for no
// point). Points that are not finite make the whole line one Line piece. The ends of every arc
// are moved onto it (by at most the tolerance), so that each arc meets the straight run
// beside it exactly (where two arcs meet, the point goes midway between its places on both).
std::vector<CurvePiece> FitArcs(PointBuffer& points, const ArcFitOptions& options);

// The pieces with every arc and circle written as points on it, spaced so that no chord
// strays more than tolerance from the curve, Line pieces as their points: the polyline a
// format without arcs gets. Each arc begins and ends on its own end points.
PointBuffer PointsAlongPieces(const PointBuffer& points, const std::vector<CurvePiece>& pieces, double tolerance);

// The pieces of a polyline, in the order of its vertex list (first vertex = piece 0's
// nFirst), with the tolerance they were fitted with. A polyline holds them beside its
// vertices (CPolyline::Curves).
struct PolylineCurves {
    std::vector<CurvePiece> pieces;
    double dTolerance = 1.0;
    uint64_t nVertexKey = 0;  // VertexKey of the vertices the pieces were fitted to
};

// A digest of a vertex list (count, and every coordinate's bits in order): a polyline keeps
// its curves only while its vertices are the ones they were fitted to.
uint64_t VertexKey(const std::list<Vertex>& vertices);

// Pieces of a line of n points in input order, turned to the order of the polyline made from
// those points (whose first vertex is the last point): indices mirrored, arcs run backwards.
std::vector<CurvePiece> ReversedPieces(const std::vector<CurvePiece>& pieces, int32_t n);

// The polyline's vertices in list order as points.
PointBuffer VertexPoints(const CPolyline& polyline);

}  // namespace rastovec::vector
