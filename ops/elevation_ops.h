// The elevation operations: a Z value given to the selected polylines or to the one nearest a
// point (numbering contour lines one after another), and the facts a query of one line shows.
#pragma once

#include "vector/polyline.h"
#include "vector/vector_data.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rastovec::ops {

// Gives every polyline whose ID is in ids (an ID may name several polylines, or none) the
// elevation z. Returns how many polylines got it; the vectors' modified flag is set when any did.
int64_t AssignElevation(vector::CVectorData& vectors, const std::vector<int32_t>& ids, double z);

// Gives the polyline nearest to (x, y), picture pixels, the elevation z: the one line Select by
// Cursor would pick there, not every line with its ID. Returns its array position (the
// modified flag set), or SIZE_MAX when no polyline has two vertices.
size_t ElevateNearest(vector::CVectorData& vectors, double x, double y, double z);

// What a query of one polyline shows.
struct LineFacts {
    int32_t nId = 0;
    int64_t nVertices = 0;
    double dLength = 0.0;  // along the vertices as they are now, in picture pixels
    bool bHasZ = false;
    double dZ = 0.0;
    double dWidth = 0.0;   // the measured stroke width; 0 when none was measured
};
LineFacts FactsOf(const vector::CPolyline& polyline);

// An elevation as people write it: at most three decimals, without trailing zeros ("120.5",
// "100", "-0.125"); "-0" never shows.
std::string ElevationText(double z);

}  // namespace rastovec::ops
