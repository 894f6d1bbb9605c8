// Turning a polyline into a straight line through its first and last vertices: the mean
// direction of its legs, the test that proposes it for conversion, and the conversion itself.
// Bearings are those of Bearing(): whole degrees, up on the screen 0, right 90.
#pragma once

#include "vector/polyline.h"

#include <cstdint>
#include <functional>

namespace rastovec::vector {

// The bearing of the leg from P to Q (the y axis turned over, so up is 0 degrees).
double LegBearing(const Vertex& p, const Vertex& q);

// The mean of the leg bearings, walking from the first vertex: for each run of three
// vertices the two legs' bearings weighted by their own lengths, then the plain average of
// those values (no wrap-around at north: 354 and 6 average to 180). Returns false, leaving
// *mean alone, when the polyline has fewer than three vertices or a run of three has two legs
// of length 0.
bool MeanDirection(const CPolyline& polyline, double* mean);

// Whether the polyline is proposed for conversion: it has more than two vertices, its mean
// direction can be formed, and the bearing from its first to its last vertex lies within
// `tolerance` degrees of that mean.
bool IsStraightCandidate(const CPolyline& polyline, float tolerance);

// Adds a polyline with a given ID to the document's array (the document's AddPolylineWithId).
using AddPolylineWithIdFn = std::function<int(int32_t id, const PointList& points)>;

// Builds a two-point list (first vertex, then last vertex), releases every vertex of
// `polyline`, and hands the list with the polyline's ID to `add`, which appends the new
// polyline. Built front-first, the new polyline runs from the old last vertex to the old
// first one. The caller then removes the old polyline from its slot. A polyline without
// vertices has no ends: nothing happens and the result is 0; otherwise the result is 1.
int ConvertToStraight(CPolyline& polyline, const AddPolylineWithIdFn& add);

}  // namespace rastovec::vector
