// SVG: one <polyline> per polyline in picture pixels (x right, y down, as stored), inside an
// <svg> element whose width, height and viewBox are the picture's size. A stroke one pixel
// wide (or, when asked, as wide as the stroke the line was traced from) and no fill, so a
// viewer shows the traced lines as lines. An XML id must begin with a letter, so the feature
// ID N becomes the id "line-N". Lines of a layer, when written, go into the layer's group
// <g id="layer-NAME"> after the others, stroked in the layer's colour.
#include "vectorio/c_numbers.h"
#include "vector/arc_fit.h"
#include "vectorio/vector_format.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

namespace rastovec::vectorio {

namespace {

// A coordinate as "%.3f" gives it, without trailing zeros or a bare point, and never "-0"
// ("12", "12.5", "0.333"). The caller passes finite values only.
void AppendSvgNumber(std::string& out, double value) {
    std::string text;
    AppendFixed(text, value, 3);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    if (text == "-0") text = "0";
    out += text;
}

void AppendSvgOpen(std::string& out, double x, double y, double width, double height) {
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"";
    AppendSvgNumber(out, width);
    out += "\" height=\"";
    AppendSvgNumber(out, height);
    out += "\" viewBox=\"";
    AppendSvgNumber(out, x);
    out += " ";
    AppendSvgNumber(out, y);
    out += " ";
    AppendSvgNumber(out, width);
    out += " ";
    AppendSvgNumber(out, height);
    out += "\">\n";
}

// The end of an element: no fill, the stroke's colour, its width (one pixel unless the line's
// own width is written).
void AppendSvgStroke(std::string& out, double width, std::string_view stroke) {
    out += "\" fill=\"none\" stroke=\"";
    out += stroke;
    out += "\" stroke-width=\"";
    if (width > 0.0) AppendSvgNumber(out, width);
    else out += "1";
    out += "\"/>\n";
}

// A layer's colour as SVG writes it: "#rrggbb".
std::string SvgColour(uint32_t colour) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text = "#";
    for (int shift = 20; shift >= 0; shift -= 4) text += kHex[(colour >> shift) & 0xF];
    return text;
}

// A polyline with fitted curves: a <circle> for a circle, else one <path> that moves to the
// first vertex, draws each straight run with L and each arc with A (SVG's sweep flag 1 is the
// direction of growing angle in its y-down frame, as the pieces count their angles).
void AppendSvgCurves(std::string& out, const vector::CPolyline& polyline, const vector::PolylineCurves& curves,
                     double width, std::string_view stroke) {
    auto close = [&out, width, stroke] { AppendSvgStroke(out, width, stroke); };
    const std::vector<vector::Vertex> vertices(polyline.Vertices().begin(), polyline.Vertices().end());
    if (curves.pieces.size() == 1 && curves.pieces.front().kind == vector::PieceKind::Circle) {
        const vector::CurvePiece& circle = curves.pieces.front();
        out += "<circle id=\"line-";
        AppendInt(out, polyline.m_nID);
        out += "\" cx=\"";
        AppendSvgNumber(out, circle.dCentreX);
        out += "\" cy=\"";
        AppendSvgNumber(out, circle.dCentreY);
        out += "\" r=\"";
        AppendSvgNumber(out, circle.dRadius);
        close();
        return;
    }
    auto point = [&out, &vertices](int32_t i) {
        AppendSvgNumber(out, vertices[static_cast<size_t>(i)].x);
        out += ",";
        AppendSvgNumber(out, vertices[static_cast<size_t>(i)].y);
    };
    out += "<path id=\"line-";
    AppendInt(out, polyline.m_nID);
    out += "\" d=\"M ";
    point(curves.pieces.front().nFirst);
    for (const vector::CurvePiece& piece : curves.pieces) {
        if (piece.kind == vector::PieceKind::Line) {
            for (int32_t i = piece.nFirst + 1; i <= piece.nLast; ++i) {
                out += " L ";
                point(i);
            }
            continue;
        }
        out += " A ";
        AppendSvgNumber(out, piece.dRadius);
        out += ",";
        AppendSvgNumber(out, piece.dRadius);
        out += std::fabs(piece.dSweep) > 3.14159265358979323846 ? " 0 1," : " 0 0,";
        out += piece.dSweep > 0.0 ? "1 " : "0 ";
        point(piece.nLast);
    }
    close();
}

// Vertices with an infinite or NaN coordinate have no place on the picture and are left out
// (a polyline of none such is still written, with its id, and draws nothing).
// The stroke is one pixel wide unless the polyline's own width is written.
void AppendSvgPolyline(std::string& out, const vector::CPolyline& polyline, double width,
                       std::string_view stroke = "black") {
    if (const vector::PolylineCurves* curves = polyline.Curves()) {
        AppendSvgCurves(out, polyline, *curves, width, stroke);
        return;
    }
    out += "<polyline id=\"line-";
    AppendInt(out, polyline.m_nID);
    out += "\" points=\"";
    bool first = true;
    for (const vector::Vertex& v : polyline.Vertices()) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) continue;
        if (!first) out += " ";
        first = false;
        AppendSvgNumber(out, v.x);
        out += ",";
        AppendSvgNumber(out, v.y);
    }
    AppendSvgStroke(out, width, stroke);
}

// The smallest box of whole pixels around the finite vertices seen, at least one pixel wide
// and high; the unit square at the origin when none was seen.
class SvgBounds {
public:
    void Add(const vector::CPolyline& polyline) {
        for (const vector::Vertex& v : polyline.Vertices()) {
            if (!std::isfinite(v.x) || !std::isfinite(v.y)) continue;
            m_minX = std::min(m_minX, v.x);
            m_minY = std::min(m_minY, v.y);
            m_maxX = std::max(m_maxX, v.x);
            m_maxY = std::max(m_maxY, v.y);
        }
    }
    void AppendOpen(std::string& out) const {
        if (m_minX > m_maxX) {
            AppendSvgOpen(out, 0.0, 0.0, 1.0, 1.0);
            return;
        }
        const double x = std::floor(m_minX), y = std::floor(m_minY);
        const double width = std::max(std::ceil(m_maxX) - x, 1.0);
        const double height = std::max(std::ceil(m_maxY) - y, 1.0);
        AppendSvgOpen(out, x, y, width, height);
    }

private:
    double m_minX = std::numeric_limits<double>::infinity();
    double m_minY = std::numeric_limits<double>::infinity();
    double m_maxX = -std::numeric_limits<double>::infinity();
    double m_maxY = -std::numeric_limits<double>::infinity();
};

// With a picture (both sides finite and above 0) the records go out as they come. Without
// one (polylines read from an ARC file) the size is not known before the last record, so
// the records are held back and the whole document goes out with the trailer, framed by
// the polylines' own bounding box. After a Cancel the file is still a whole document.
class SvgWriter : public VectorFormatWriter {
public:
    explicit SvgWriter(const VectorFileContext& context)
        : m_context(context),
          m_bHasPicture(std::isfinite(context.dWidth) && std::isfinite(context.dHeight) && context.dWidth > 0.0 &&
                        context.dHeight > 0.0) {}

    void AppendHeader(std::string& out) override {
        if (!m_bHasPicture) return;
        // In map coordinates the canvas is the picture's frame with y pointing down (−Y).
        if (const std::optional<core::MapBox> map = MapFrame(m_context))
            AppendSvgOpen(out, map->minX, -map->maxY, map->maxX - map->minX, map->maxY - map->minY);
        else
            AppendSvgOpen(out, 0.0, 0.0, m_context.dWidth, m_context.dHeight);
    }

    void AppendRecord(const vector::CPolyline& polyline, std::string& out) override {
        if (const vector::LineLayer* layer = WrittenLayer(polyline, m_context)) {
            // Held in its layer's group, which goes out with the trailer.
            if (!m_bHasPicture) m_bounds.Add(polyline);
            LayerGroup& group = GroupOf(*layer);
            AppendSvgPolyline(group.records, polyline, WrittenWidth(polyline, m_context), group.stroke);
            return;
        }
        if (m_bHasPicture) {
            AppendSvgPolyline(out, polyline, WrittenWidth(polyline, m_context));
            return;
        }
        m_bounds.Add(polyline);
        AppendSvgPolyline(m_heldRecords, polyline, WrittenWidth(polyline, m_context));
    }

    bool WritesCurves() const override { return true; }
    bool HandsMapYNegated() const override { return true; }

    void AppendTrailer(std::string& out) override {
        if (!m_bHasPicture) {
            m_bounds.AppendOpen(out);
            out += m_heldRecords;
            m_heldRecords.clear();
        }
        // Each layer a group of its lines, with the layer's stroke colour, in the layers' order.
        for (LayerGroup& group : m_groups) {
            if (group.records.empty()) continue;
            out += "<g id=\"layer-";
            out += group.name;
            out += "\" stroke=\"";
            out += group.stroke;
            out += "\">\n";
            out += group.records;
            out += "</g>\n";
            group.records.clear();
        }
        out += "</svg>\n";
    }

private:
    struct LayerGroup {
        std::string name;
        std::string stroke;
        std::string records;
    };
    // The group of a layer: the context's layers come first in their order, any other layer
    // after them as first seen.
    LayerGroup& GroupOf(const vector::LineLayer& layer) {
        if (m_groups.empty())
            for (const vector::LayerRef& listed : m_context.layers)
                m_groups.push_back({listed->name, SvgColour(listed->nColour), {}});
        for (LayerGroup& group : m_groups)
            if (group.name == layer.name) return group;
        m_groups.push_back({layer.name, SvgColour(layer.nColour), {}});
        return m_groups.back();
    }

    VectorFileContext m_context;
    bool m_bHasPicture;
    SvgBounds m_bounds;
    std::string m_heldRecords;
    std::vector<LayerGroup> m_groups;
};

}  // namespace

std::unique_ptr<VectorFormatWriter> CreateSvgWriter(const VectorFileContext& context) {
    return std::make_unique<SvgWriter>(context);
}

}  // namespace rastovec::vectorio
