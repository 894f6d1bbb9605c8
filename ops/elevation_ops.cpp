// Elevations given to polylines, the facts of one line, and the text of an elevation.
#include "ops/elevation_ops.h"

#include "vector/selection.h"
#include "vectorio/c_numbers.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace rastovec::ops {

// The IDs are sorted into a copy, so the caller's list keeps its order and each polyline costs one
// binary search. An ID listed twice still counts its polyline once, and an empty list changes
// nothing. A polyline that already had this elevation is counted too.
int64_t AssignElevation(vector::CVectorData& vectors, const std::vector<int32_t>& ids, double z) {
    std::vector<int32_t> sorted(ids);
    std::sort(sorted.begin(), sorted.end());
    int64_t given = 0;
    for (const auto& polyline : vectors.m_polylines) {
        if (!std::binary_search(sorted.begin(), sorted.end(), polyline->m_nID)) continue;
        polyline->SetZ(z);
        ++given;
    }
    if (given > 0) vectors.SetVectorsModifiedFlag();
    return given;
}

size_t ElevateNearest(vector::CVectorData& vectors, double x, double y, double z) {
    const size_t nearest = vector::FindNearestPolylineIndex(vectors.m_polylines, x, y);
    // The modified flag stays as it was when nothing is found.
    if (nearest == SIZE_MAX) return SIZE_MAX;
    vectors.m_polylines[nearest]->SetZ(z);
    vectors.SetVectorsModifiedFlag();
    return nearest;
}

LineFacts FactsOf(const vector::CPolyline& polyline) {
    LineFacts facts;
    facts.nId = polyline.m_nID;
    const auto& vertices = polyline.Vertices();
    facts.nVertices = static_cast<int64_t>(vertices.size());
    // The test against end() comes first because std::next must not step past the end of an empty
    // list. Vertices (0,0), (3,4), (3,10) give 5 + 6 = 11.
    for (auto it = vertices.begin(); it != vertices.end() && std::next(it) != vertices.end(); ++it) {
        const vector::Vertex& a = *it;
        const vector::Vertex& b = *std::next(it);
        facts.dLength += std::hypot(b.x - a.x, b.y - a.y);
    }
    facts.bHasZ = polyline.m_bHasZ;
    facts.dZ = polyline.m_dZ;
    facts.dWidth = polyline.m_dWidth > 0.0 ? polyline.m_dWidth : 0.0;
    return facts;
}

std::string ElevationText(double z) {
    // "." whatever locale the desktop's toolkit switched the process to.
    std::string out;
    vectorio::AppendFixed(out, z, 3);
    // Zeros go only when there is a point, so those of a whole number survive: "100.000" becomes
    // "100." and then "100".
    if (out.find('.') != std::string::npos) {
        while (out.back() == '0') out.pop_back();
        if (out.back() == '.') out.pop_back();
    }
    // A small negative value such as -0.0004 rounds to "-0.000" and is stripped to "-0".
    if (out == "-0") out = "0";
    return out;
}

}  // namespace rastovec::ops
