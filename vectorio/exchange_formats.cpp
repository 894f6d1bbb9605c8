// The four exchange formats for other programs: AutoCAD DXF, MapInfo Interchange (MIF),
// Genamap type 19 input (DI) and ASCII X,Y,Z points (ASC). DXF and MIF write -y so that their
// y axis points up; DI and ASC write y as stored. A polyline's Z is its elevation when it has
// one (DXF, DI, ASC), else 0.
#include "vectorio/c_numbers.h"
#include "vector/arc_fit.h"
#include "vectorio/vector_format.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace rastovec::vectorio {

namespace {

// ---- DXF -----------------------------------------------------------------------------------

// The extents and limits pairs: "10\n%.3lf\n20\n%.3lf\n" for (0.0, -H), then (W, 0.0); in map
// coordinates the picture's frame there, lower left, then upper right.
void AppendDxfBox(std::string& out, const char* minName, const char* maxName, const VectorFileContext& c) {
    const std::optional<core::MapBox> map = MapFrame(c);
    const core::MapBox box = map ? *map : core::MapBox{0.0, -c.dHeight, c.dWidth, 0.0};
    out += "9\n";
    out += minName;
    out += "\n10\n";
    AppendFixed(out, box.minX, 3);
    out += "\n20\n";
    AppendFixed(out, box.minY, 3);
    out += "\n9\n";
    out += maxName;
    out += "\n10\n";
    AppendFixed(out, box.maxX, 3);
    out += "\n20\n";
    AppendFixed(out, box.maxY, 3);
    out += "\n";
}

// The start of an entity on a layer: "0", its type, "8" and the layer's name.
void AppendDxfEntity(std::string& out, std::string_view type, std::string_view layer) {
    out += "0\n";
    out += type;
    out += "\n8\n";
    out += layer;
    out += "\n";
}

// An LWPOLYLINE's opening up to its vertex count's group code.
void AppendLwpolylineStart(std::string& out, std::string_view layer) {
    out += "0\nLWPOLYLINE\n100\nAcDbEntity\n8\n";
    out += layer;
    out += "\n6\nCONTINUOUS\n100\nAcDbPolyline\n90\n";
}

const std::vector<vector::LayerRef> kNoLayers;

// The colour numbers of the standard palette nearest to a colour: 1 ... 6 the pure colours, 7
// black (drawn white on a black screen), 8 and 9 and 250 ... 255 greys, 10 ... 249 24 hues
// at five brightness levels, each full and half saturated.
uint32_t AciColour(int index) {
    static constexpr uint32_t kFirst[] = {0, 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF, 0xFF00FF, 0x000000,
                                          0x808080, 0xC0C0C0};
    if (index < 10) return kFirst[index];
    if (index >= 250) {
        static constexpr uint32_t kGreys[] = {51, 91, 132, 173, 214, 255};
        const uint32_t g = kGreys[index - 250];
        return g << 16 | g << 8 | g;
    }
    static constexpr double kLevels[] = {255, 204, 153, 127, 76};
    const int hue = (index - 10) / 10, k = index % 10;
    const double value = kLevels[k / 2], low = (k % 2) ? value / 2.0 : 0.0;
    // The hue in 15-degree steps around red, yellow, green, cyan, blue, magenta.
    const double h = hue / 4.0;  // sextant position
    const int sextant = static_cast<int>(h);
    const double f = h - sextant;
    const double rising = low + (value - low) * f, falling = value - (value - low) * f;
    double r = 0, g = 0, b = 0;
    switch (sextant) {
        case 0: r = value, g = rising, b = low; break;
        case 1: r = falling, g = value, b = low; break;
        case 2: r = low, g = value, b = rising; break;
        case 3: r = low, g = falling, b = value; break;
        case 4: r = rising, g = low, b = value; break;
        default: r = value, g = low, b = falling; break;
    }
    const auto byte = [](double v) { return static_cast<uint32_t>(std::lround(v)); };
    return byte(r) << 16 | byte(g) << 8 | byte(b);
}

int NearestAci(uint32_t colour) {
    int best = 1;
    int64_t bestDistance = INT64_MAX;
    for (int index = 1; index <= 255; ++index) {
        const uint32_t aci = AciColour(index);
        int64_t distance = 0;
        for (const int shift : {16, 8, 0}) {
            const int64_t d = static_cast<int64_t>((colour >> shift) & 0xFF) - static_cast<int64_t>((aci >> shift) & 0xFF);
            distance += d * d;
        }
        if (distance < bestDistance) {
            bestDistance = distance;
            best = index;
        }
    }
    return best;
}

// A polyline with fitted curves: each straight run of vertices a POLYLINE of its own, each arc
// an ARC and a circle a CIRCLE. DXF's y points up, so a picture angle a is -a there and an arc
// that runs clockwise on the picture runs counter-clockwise in the file; ARC always goes
// counter-clockwise from its start angle (50) to its end angle (51), in degrees.
void AppendDxfNumber(std::string& out, const char* code, double value, int precision) {
    out += code;
    AppendFixed(out, value, precision);
    out += "\n";
}

// A Z coordinate group ("30", or "38", an LWPOLYLINE's elevation): the polyline's elevation
// with three decimals, or the "0" every line without one has always had. GDAL reads a POLYLINE's
// height from its vertices, ezdxf from the entity's own point: both get it.
void AppendDxfZ(std::string& out, const char* code, const vector::CPolyline& polyline) {
    out += code;
    if (polyline.m_bHasZ) AppendFixed(out, polyline.m_dZ, 3);
    else out += "0";
    out += "\n";
}

// A POLYLINE's opening up to its first VERTEX, at the line's elevation.
void AppendDxfPolylineStart(std::string& out, std::string_view layer, const vector::CPolyline& polyline) {
    AppendDxfEntity(out, "POLYLINE", layer);
    out += "6\nCONTINUOUS\n66\n1\n10\n0.0\n20\n0.0\n";
    AppendDxfZ(out, "30\n", polyline);
}

double DxfDegrees(double radians) {
    double degrees = std::fmod(radians * (180.0 / 3.14159265358979323846), 360.0);
    if (degrees < 0.0) degrees += 360.0;
    return degrees >= 360.0 || degrees == 0.0 ? 0.0 : degrees;  // never "-0.000000"
}

void AppendDxfCurves(const vector::CPolyline& polyline, const vector::PolylineCurves& curves, std::string_view layer,
                     std::string& out) {
    const std::vector<vector::Vertex> vertices(polyline.Vertices().begin(), polyline.Vertices().end());
    for (const vector::CurvePiece& piece : curves.pieces) {
        if (piece.kind == vector::PieceKind::Line) {
            AppendDxfPolylineStart(out, layer, polyline);
            for (int32_t i = piece.nFirst; i <= piece.nLast; ++i) {
                AppendDxfEntity(out, "VERTEX", layer);
                AppendDxfNumber(out, "10\n", vertices[static_cast<size_t>(i)].x, 3);
                AppendDxfNumber(out, "20\n", -vertices[static_cast<size_t>(i)].y, 3);
                AppendDxfZ(out, "30\n", polyline);
            }
            out += "0\nSEQEND\n";
            continue;
        }
        AppendDxfEntity(out, piece.kind == vector::PieceKind::Circle ? "CIRCLE" : "ARC", layer);
        AppendDxfNumber(out, "10\n", piece.dCentreX, 3);
        AppendDxfNumber(out, "20\n", -piece.dCentreY, 3);
        AppendDxfZ(out, "30\n", polyline);
        AppendDxfNumber(out, "40\n", piece.dRadius, 3);
        if (piece.kind == vector::PieceKind::Arc) {
            const double start = -piece.dStartAngle, sweep = -piece.dSweep;
            AppendDxfNumber(out, "50\n", DxfDegrees(sweep > 0.0 ? start : start + sweep), 6);
            AppendDxfNumber(out, "51\n", DxfDegrees(sweep > 0.0 ? start + sweep : start), 6);
        }
    }
}

// A polyline with fitted curves and a width: ARC and CIRCLE have no width, so the line is one
// LWPOLYLINE of constant width whose arcs are bulges (group 42 after an arc's first vertex:
// the tangent of a quarter of its sweep, positive counter-clockwise in DXF's upward frame); a
// circle is two half circles between two points on it, the polyline closed.
void AppendWideCurves(const vector::CPolyline& polyline, const vector::PolylineCurves& curves, double width,
                      std::string_view layer, std::string& out) {
    struct Corner {
        double x, y, bulge;
    };
    const std::vector<vector::Vertex> vertices(polyline.Vertices().begin(), polyline.Vertices().end());
    std::vector<Corner> corners;
    bool closed = false;
    const vector::CurvePiece& first = curves.pieces.front();
    if (first.kind == vector::PieceKind::Circle) {
        const double bulge = first.dSweep > 0.0 ? -1.0 : 1.0;
        for (const double a : {first.dStartAngle, first.dStartAngle + 3.14159265358979323846})
            corners.push_back({first.dCentreX + first.dRadius * std::cos(a), first.dCentreY + first.dRadius * std::sin(a),
                               bulge});
        closed = true;
    } else {
        const vector::Vertex& v = vertices[static_cast<size_t>(first.nFirst)];
        corners.push_back({v.x, v.y, 0.0});
        for (const vector::CurvePiece& piece : curves.pieces) {
            if (piece.kind == vector::PieceKind::Arc) corners.back().bulge = std::tan(-piece.dSweep / 4.0);
            const int32_t from = piece.kind == vector::PieceKind::Arc ? piece.nLast : piece.nFirst + 1;
            for (int32_t i = from; i <= piece.nLast; ++i)
                corners.push_back({vertices[static_cast<size_t>(i)].x, vertices[static_cast<size_t>(i)].y, 0.0});
        }
    }
    AppendLwpolylineStart(out, layer);
    AppendInt(out, static_cast<int64_t>(corners.size()));
    out += closed ? "\n70\n1\n43\n" : "\n70\n0\n43\n";
    AppendFixed(out, width, 1);
    out += "\n";
    if (polyline.m_bHasZ) AppendDxfZ(out, "38\n", polyline);
    for (const Corner& c : corners) {
        AppendDxfNumber(out, "10\n", c.x, 3);
        AppendDxfNumber(out, "20\n", -c.y, 3);
        if (c.bulge != 0.0) AppendDxfNumber(out, "42\n", c.bulge, 6);
    }
}

class DxfWriter : public VectorFormatWriter {
public:
    explicit DxfWriter(const VectorFileContext& context) : m_context(context) {}

    void AppendHeader(std::string& out) override {
        out += "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1003\n";
        out += "9\n$INSBASE\n10\n0.0\n20\n0.0\n30\n0.0\n";
        AppendDxfBox(out, "$EXTMIN", "$EXTMAX", m_context);
        AppendDxfBox(out, "$LIMMIN", "$LIMMAX", m_context);
        out += "9\n$LTSCALE\n40\n1.0\n";
        out += "9\n$CLAYER\n8\n0\n";
        out += "9\n$LUNITS\n70\n2\n9\n$LUPREC\n70\n3\n";
        out += "9\n$LIMCHECK\n70\n0\n";
        out += "9\n$UCSNAME\n2\n\n";
        out += "9\n$UCSORG\n10\n0.0\n20\n0.0\n30\n0.0\n";
        out += "9\n$UCSXDIR\n10\n1.0\n20\n0.0\n30\n0.0\n";
        out += "9\n$UCSYDIR\n10\n0.0\n20\n1.0\n30\n0.0\n";
        out += "9\n$WORLDVIEW\n70\n1\n";
        out += "9\n$UNITMODE\n70\n0\n";
        out += "0\nENDSEC\n";
        // One line type and the single layer "0".
        out += "0\nSECTION\n2\nTABLES\n";
        out += "0\nTABLE\n2\nLTYPE\n70\n1\n";
        out += "0\nLTYPE\n2\nCONTINUOUS\n70\n64\n3\nSolid line\n72\n65\n73\n0\n40\n0.000\n";
        out += "0\nENDTAB\n";
        // Layers of the lines after "0", each with the colour its lines take (BYLAYER): the
        // nearest standard colour number and the colour itself.
        const std::vector<vector::LayerRef>& layers = m_context.bLayers ? m_context.layers : kNoLayers;
        out += "0\nTABLE\n2\nLAYER\n70\n";
        AppendInt(out, static_cast<int64_t>(layers.size()) + 1);
        out += "\n0\nLAYER\n2\n0\n70\n64\n62\n7\n6\nCONTINUOUS\n";
        for (const vector::LayerRef& layer : layers) {
            out += "0\nLAYER\n2\n";
            out += layer->name;
            out += "\n70\n64\n62\n";
            AppendInt(out, NearestAci(layer->nColour));
            out += "\n420\n";
            AppendInt(out, static_cast<int64_t>(layer->nColour & 0xFFFFFF));
            out += "\n6\nCONTINUOUS\n";
        }
        out += "0\nENDTAB\n";
        out += "0\nENDSEC\n";
        out += "0\nSECTION\n2\nBLOCKS\n0\nENDSEC\n";
        out += "0\nSECTION\n2\nENTITIES\n";
    }

    void AppendRecord(const vector::CPolyline& polyline, std::string& out) override {
        const double width = WrittenWidth(polyline, m_context);
        const vector::LineLayer* written = WrittenLayer(polyline, m_context);
        const std::string_view layer = written ? std::string_view(written->name) : std::string_view("0");
        if (const vector::PolylineCurves* curves = polyline.Curves()) {
            if (width > 0.0) AppendWideCurves(polyline, *curves, width, layer, out);
            else AppendDxfCurves(polyline, *curves, layer, out);
            return;
        }
        if (width > 0.0) {
            AppendWidePolyline(polyline, width, layer, out);
            return;
        }
        AppendDxfPolylineStart(out, layer, polyline);
        for (const vector::Vertex& v : polyline.Vertices()) {
            AppendDxfEntity(out, "VERTEX", layer);
            out += "10\n";
            AppendFixed(out, v.x, 3);
            out += "\n20\n";
            AppendFixed(out, -v.y, 3);
            out += "\n";
            AppendDxfZ(out, "30\n", polyline);
        }
        out += "0\nSEQEND\n";
    }

    void AppendTrailer(std::string& out) override { out += "0\nENDSEC\n0\nEOF"; }
    bool RecordsAreIndependent() const override { return true; }
    bool WritesCurves() const override { return true; }
    bool HandsMapYNegated() const override { return true; }

private:
    // A polyline with its stroke width: an LWPOLYLINE of constant width (group 43), with the
    // subclass markers its readers look for, its vertices as (x, -y) pairs.
    static void AppendWidePolyline(const vector::CPolyline& polyline, double width, std::string_view layer,
                                   std::string& out) {
        AppendLwpolylineStart(out, layer);
        AppendInt(out, static_cast<int64_t>(polyline.Vertices().size()));
        out += "\n70\n0\n43\n";
        AppendFixed(out, width, 1);
        out += "\n";
        if (polyline.m_bHasZ) AppendDxfZ(out, "38\n", polyline);
        for (const vector::Vertex& v : polyline.Vertices()) {
            out += "10\n";
            AppendFixed(out, v.x, 3);
            out += "\n20\n";
            AppendFixed(out, -v.y, 3);
            out += "\n";
        }
    }

    VectorFileContext m_context;
};

// ---- MIF -----------------------------------------------------------------------------------

constexpr const char* kMifPen = "    Pen (1,2,65280)\n";  // width 1, pattern 2, pure green

class MifWriter : public VectorFormatWriter {
public:
    explicit MifWriter(const VectorFileContext& context) : m_context(context) {}

    void AppendHeader(std::string& out) override {
        out += "VERSION 300\nCharset \"WindowsLatin1\"\n";
        out += "Delimiter \",\"\n";
        // The bounds follow the units on the same line.
        out += "CoordSys Nonearth Units \"m\" ";
        // In pixels (0, 0) to (W, −H); in map coordinates the picture's frame.
        const std::optional<core::MapBox> map = MapFrame(m_context);
        const core::MapBox box = map ? *map : core::MapBox{0.0, 0.0, m_context.dWidth, -m_context.dHeight};
        out += "Bounds (";
        AppendFixed(out, box.minX);
        out += ",";
        AppendFixed(out, box.minY);
        out += ") (";
        AppendFixed(out, box.maxX);
        out += ",";
        AppendFixed(out, box.maxY);
        out += ")\n";
        out += "COLUMNS 1\n    ID integer\n";
        out += "DATA\n\n";
    }

    void AppendRecord(const vector::CPolyline& polyline, std::string& out) override {
        const auto& vertices = polyline.Vertices();
        const size_t n = vertices.size();
        if (n == 1) {
            out += "POINT ";
            AppendPair(out, vertices.front(), "");
            out += "\n";
        } else if (n == 2) {
            out += "LINE ";
            for (const vector::Vertex& v : vertices) AppendPair(out, v, "  ");
            out += "\n";
        } else {
            out += "PLINE ";
            AppendInt(out, static_cast<int64_t>(n));
            out += "\n";
            for (const vector::Vertex& v : vertices) {
                AppendFixed(out, v.x);
                out += "\t ";
                AppendFixed(out, -v.y);
                out += "\n";
            }
        }
        // A line of a layer draws with its layer's colour.
        if (const vector::LineLayer* layer = WrittenLayer(polyline, m_context)) {
            out += "    Pen (1,2,";
            AppendInt(out, static_cast<int64_t>(layer->nColour & 0xFFFFFF));
            out += ")\n";
        } else {
            out += kMifPen;
        }
    }

    bool RecordsAreIndependent() const override { return true; }
    bool HandsMapYNegated() const override { return true; }

private:
    // "%f %f" with (x, -y), then the given tail.
    static void AppendPair(std::string& out, const vector::Vertex& v, const char* tail) {
        AppendFixed(out, v.x);
        out += " ";
        AppendFixed(out, -v.y);
        out += tail;
    }

    VectorFileContext m_context;
};

// ---- DI ------------------------------------------------------------------------------------

class DiWriter : public VectorFormatWriter {
public:
    void AppendRecord(const vector::CPolyline& polyline, std::string& out) override {
        const auto& vertices = polyline.Vertices();
        // "%-5d%-10s%-35f%-5d\n": ID, type word, the ID as a real number, vertex count.
        std::string field;
        AppendInt(field, polyline.m_nID);
        AppendLeft(out, field, 5);
        AppendLeft(out, vertices.size() == 1 ? "POINT" : "LINE", 10);
        field.clear();
        AppendFixed(field, static_cast<double>(polyline.m_nID));
        AppendLeft(out, field, 35);
        field.clear();
        AppendInt(field, static_cast<int64_t>(vertices.size()));
        AppendLeft(out, field, 5);
        out += "\n";
        for (const vector::Vertex& v : vertices) {
            AppendFixed(out, v.x);
            out += " ";
            AppendFixed(out, v.y);
            out += " ";
            AppendFixed(out, WrittenZ(polyline, {}));
            out += "\n";
        }
    }

    bool RecordsAreIndependent() const override { return true; }
};

// ---- ASC -----------------------------------------------------------------------------------

class AscWriter : public VectorFormatWriter {
public:
    void AppendRecord(const vector::CPolyline& polyline, std::string& out) override {
        for (const vector::Vertex& v : polyline.Vertices()) {
            // "%d,%lf,%lf,%lf,%d\n": running number over the whole file, x, y, z, ID.
            AppendInt(out, ++m_nWritten);
            out += ",";
            AppendFixed(out, v.x);
            out += ",";
            AppendFixed(out, v.y);
            out += ",";
            AppendFixed(out, WrittenZ(polyline, {}));
            out += ",";
            AppendInt(out, polyline.m_nID);
            out += "\n";
        }
    }

private:
    // Raised before use, so the first line is 1. After a polyline of three vertices, the next one
    // starts at 4.
    int64_t m_nWritten = 0;  // vertices written so far in the whole file
};

}  // namespace

std::unique_ptr<VectorFormatWriter> CreateDxfWriter(const VectorFileContext& context) {
    return std::make_unique<DxfWriter>(context);
}
std::unique_ptr<VectorFormatWriter> CreateMifWriter(const VectorFileContext& context) {
    return std::make_unique<MifWriter>(context);
}
// The context goes unused, as DI records hold no picture size; the parameter keeps the signature
// the same as the other create functions.
std::unique_ptr<VectorFormatWriter> CreateDiWriter(const VectorFileContext&) { return std::make_unique<DiWriter>(); }
std::unique_ptr<VectorFormatWriter> CreateAscWriter(const VectorFileContext&) { return std::make_unique<AscWriter>(); }

}  // namespace rastovec::vectorio
