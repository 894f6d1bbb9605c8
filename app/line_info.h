// What the information tool window shows for one polyline (Query Line Info), and the hooks the
// document's georeferencing and the polylines' layers fill in once they exist.
#pragma once

#include "core/platform.h"
#include "vector/polyline.h"

#include <string>
#include <vector>

namespace rastovec::app {

class CRastoDoc;

// Whether the document maps its pixels to map coordinates (CRastoDoc::m_georef); without, the
// window shows the length in pixels only.
bool DocumentIsGeoreferenced(const CRastoDoc& doc);
// A polyline's length in map units: along its vertices' map positions (pixelLength: its length
// in pixels). Without a pixel-to-map transform on the document this is pixelLength itself.
double LineLengthInMapUnits(const CRastoDoc& doc, const vector::CPolyline& polyline, double pixelLength);
// The name of the layer a polyline is on; empty for a line on no layer.
std::string LineLayerName(const vector::CPolyline& polyline);

// The rows, in this order: ID, vertices, length in pixels (two decimals), length in map units
// (only for a georeferenced document), elevation, width (one decimal) and layer; a value the
// line does not have (no elevation, no measured width, no layer) is a dash.
std::vector<core::InfoRow> LineInfoRows(const CRastoDoc& doc, const vector::CPolyline& polyline);

}  // namespace rastovec::app
