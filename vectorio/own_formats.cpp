// The system's own vector formats: the descriptive TXT records (length, nodes, bounding
// rectangle, begin and end directions, then the vertices) and the bare ARC records that
// ReadVectorFile reads back. Both write y as stored. A polyline's elevation, when it has one,
// is a third column of its vertex lines ("x,y,z"): a reader that splits a line at its first
// comma and reads the number at the start of each part, as ours always has, still reads x and
// y and never sees it.
#include "vectorio/c_numbers.h"
#include "vectorio/vector_format.h"

#include <iterator>
#include <utility>

namespace rastovec::vectorio {

namespace {

// "%.2f,%.2f\n" with (x, y); for a polyline with an elevation "%.2f,%.2f,%.3f\n" with (x, y, z).
void AppendVertexLine(std::string& out, const vector::Vertex& v, const vector::CPolyline& polyline) {
    AppendFixed(out, v.x, 2);
    out += ",";
    AppendFixed(out, v.y, 2);
    if (polyline.m_bHasZ) {
        out += ",";
        AppendFixed(out, polyline.m_dZ, 3);
    }
    out += "\n";
}

// The begin and end directions of a polyline in map coordinates: there y points up (north), so
// a bearing takes the map's own rise where the picture's directions take the fall of a row.
vector::Direction MapDirection(const vector::Vertex& from, const vector::Vertex& to) {
    vector::Direction d;
    d.dBearing = vector::Bearing(to.y - from.y, to.x - from.x);
    d.nSector = vector::DirectionSector(d.dBearing);
    return d;
}

std::pair<vector::Direction, vector::Direction> MapDirections(const vector::CPolyline& p) {
    const auto& v = p.Vertices();
    if (v.size() < 2) return {MapDirection(v.front(), v.front()), MapDirection(v.front(), v.front())};
    return {MapDirection(*v.begin(), *std::next(v.begin())), MapDirection(*std::prev(v.end(), 2), v.back())};
}

class TxtWriter : public VectorFormatWriter {
public:
    explicit TxtWriter(const VectorFileContext& context) : m_context(context) {}

    void AppendRecord(const vector::CPolyline& p, std::string& out) override {
        // "ID=%d, Length=%f, Nodes=%d, MBR=(%f,%f,%f,%f)\n"
        out += "ID=";
        AppendInt(out, p.m_nID);
        out += ", Length=";
        AppendFixed(out, p.m_dLength);
        out += ", Nodes=";
        AppendInt(out, p.m_nNodes);
        out += ", MBR=(";
        AppendFixed(out, p.m_dMinX);
        out += ",";
        AppendFixed(out, p.m_dMinY);
        out += ",";
        AppendFixed(out, p.m_dMaxX);
        out += ",";
        AppendFixed(out, p.m_dMaxY);
        out += ")";
        // The stroke width, when written, ends the attribute line: a reader of the fields
        // before it reads them as before.
        if (const double width = WrittenWidth(p, m_context); width > 0.0) {
            out += ", Width=";
            AppendFixed(out, width, 1);
        }
        // The layer, when written, follows.
        if (const vector::LineLayer* layer = WrittenLayer(p, m_context)) {
            out += ", Layer=";
            out += layer->name;
        }
        out += "\n";
        // "Direction: Begin=%f deg (Sector %d); End=%f deg (Sector %d)\n"
        const auto [begin, end] =
            m_context.mapTransform ? MapDirections(p) : std::pair{p.GetBeginDirection(), p.GetEndDirection()};
        out += "Direction: Begin=";
        AppendFixed(out, begin.dBearing);
        out += " deg (Sector ";
        AppendInt(out, begin.nSector);
        out += "); End=";
        AppendFixed(out, end.dBearing);
        out += " deg (Sector ";
        AppendInt(out, end.nSector);
        out += ")\n";
        for (const vector::Vertex& v : p.Vertices()) AppendVertexLine(out, v, p);
        out += "\n";
    }

private:
    VectorFileContext m_context;
};

class ArcWriter : public VectorFormatWriter {
public:
    void AppendRecord(const vector::CPolyline& p, std::string& out) override {
        AppendInt(out, p.m_nID);
        out += "\n";
        for (const vector::Vertex& v : p.Vertices()) AppendVertexLine(out, v, p);
        out += "END\n";
    }
    // The file ends with one more "END" and no line end.
    void AppendTrailer(std::string& out) override { out += "END"; }
};

}  // namespace

std::unique_ptr<VectorFormatWriter> CreateTxtWriter(const VectorFileContext& context) {
    return std::make_unique<TxtWriter>(context);
}
std::unique_ptr<VectorFormatWriter> CreateArcWriter(const VectorFileContext&) { return std::make_unique<ArcWriter>(); }

}  // namespace rastovec::vectorio
