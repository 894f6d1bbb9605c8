// The rows of the information tool window, and the georeferencing and layer hooks.
#include "app/line_info.h"

#include "app/rasto_doc.h"
#include "core/shell.h"
#include "ops/elevation_ops.h"
#include "res/string_ids.h"
#include "vector/line_layer.h"
#include "vectorio/c_numbers.h"

#include <cmath>
#include <optional>

namespace rastovec::app {

namespace {

std::string Fixed(double value, int decimals) {
    std::string out;
    vectorio::AppendFixed(out, value, decimals);
    return out;
}

// A string missing from the resources becomes empty text, because building a std::string from a
// null pointer is undefined.
std::string Loaded(unsigned id) {
    const char* text = core::LoadResString(id);
    return text ? text : "";
}

}  // namespace

bool DocumentIsGeoreferenced(const CRastoDoc& doc) { return doc.m_georef.has_value(); }

double LineLengthInMapUnits(const CRastoDoc& doc, const vector::CPolyline& polyline, double pixelLength) {
    if (!doc.m_georef) return pixelLength;
    // Along the line's map positions: an affine transform may scale the axes differently.
    double length = 0.0;
    // Empty until the first vertex is mapped, so n vertices add n - 1 segments and a line with
    // fewer than two measures 0.
    std::optional<core::MapPoint> last;
    for (const vector::Vertex& v : polyline.Vertices()) {
        const core::MapPoint p = core::Apply(doc.m_georef->transform, v.x, v.y);
        // With 2 map units per pixel in x and 3 in y, the segment (0,0) to (3,4) adds hypot(6,
        // 12), about 13.42; no single factor on its pixel length of 5 would fit every direction.
        if (last) length += std::hypot(p.x - last->x, p.y - last->y);
        last = p;
    }
    return length;
}

std::string LineLayerName(const vector::CPolyline& polyline) {
    return polyline.m_pLayer ? polyline.m_pLayer->name : std::string();
}

std::vector<core::InfoRow> LineInfoRows(const CRastoDoc& doc, const vector::CPolyline& polyline) {
    const ops::LineFacts facts = ops::FactsOf(polyline);
    const std::string none = Loaded(res::IDS_LINE_INFO_NONE);
    std::vector<core::InfoRow> rows;
    rows.push_back({Loaded(res::IDS_LINE_INFO_ID), std::to_string(facts.nId)});
    rows.push_back({Loaded(res::IDS_LINE_INFO_VERTICES), std::to_string(facts.nVertices)});
    rows.push_back({Loaded(res::IDS_LINE_INFO_LENGTH_PIXELS), Fixed(facts.dLength, 2)});
    // Six rows come out without a transform and seven with one, so the rows after this have no
    // fixed index.
    if (DocumentIsGeoreferenced(doc))
        rows.push_back({Loaded(res::IDS_LINE_INFO_LENGTH_MAP), Fixed(LineLengthInMapUnits(doc, polyline, facts.dLength), 2)});
    rows.push_back({Loaded(res::IDS_LINE_INFO_ELEVATION), facts.bHasZ ? ops::ElevationText(facts.dZ) : none});
    // A width of 0 or less counts as not measured; elevation has its own flag instead, so a height
    // of 0 still shows as a value.
    rows.push_back({Loaded(res::IDS_LINE_INFO_WIDTH), facts.dWidth > 0.0 ? Fixed(facts.dWidth, 1) : none});
    const std::string layer = LineLayerName(polyline);
    rows.push_back({Loaded(res::IDS_LINE_INFO_LAYER), layer.empty() ? none : layer});
    return rows;
}

}  // namespace rastovec::app
