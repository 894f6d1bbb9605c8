// The vector file formats behind one writer interface, found by the file's extension: a table
// of branches in the order the extensions are compared (.TXT, .ARC, .DXF, .MIF, .DI, .ASC,
// .SVG).
// A writer only builds text; the file, progress and Cancel belong to WriteVectorFile.
#pragma once

#include "core/file_names.h"
#include "vector/line_layer.h"
#include "core/georef.h"
#include "vector/polyline.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rastovec::vectorio {

// What a format needs besides the polylines: the picture's size, for the DXF drawing extents,
// the MIF bounds and the SVG canvas (0 when the document has no picture; SVG then frames the
// polylines' own bounding box).
struct VectorFileContext {
    double dWidth = 0.0;
    double dHeight = 0.0;
    // Write each polyline's measured stroke width (vector::CPolyline::m_dWidth) where the
    // format has a place for it: DXF as an LWPOLYLINE of constant width, SVG as its
    // stroke-width, TXT as a field of the attribute line. Off, or for a polyline whose width
    // was not measured, the record is written as it always was.
    bool bLineWidths = false;
    // Write each polyline's layer (vector::CPolyline::m_pLayer) where the format has a place
    // for it: DXF layers with their colour, SVG groups with the stroke colour, the MIF pen's
    // colour, a TXT attribute field. Off, or for a polyline without a layer, the record is
    // written as it always was. `layers` lists every layer the polylines have, in order; the
    // file writer fills it from the polylines when it is left empty.
    bool bLayers = false;
    std::vector<vector::LayerRef> layers{};
    // Map coordinates: set, every vertex is written as its map position (core::Apply), a
    // measured width in map units (times core::MeanScale), fitted arcs as points along them (an
    // affine transform does not keep a circle round), and the DXF extents, the MIF bounds and
    // the SVG canvas are the picture's frame in map coordinates (core::PictureBox). Unset (no
    // georeferencing, or pixels asked for), every file is written in pixels as it always was.
    std::optional<core::GeoTransform> mapTransform = std::nullopt;
    // The coordinate reference system the formats that carry one write ("EPSG:32633" or WKT,
    // as vectorio::IsKnownCrs accepts it); empty: none.
    std::string crs = {};
};

// The picture's frame in map coordinates when the context writes map coordinates.
inline std::optional<core::MapBox> MapFrame(const VectorFileContext& context) {
    if (!context.mapTransform) return std::nullopt;
    return core::PictureBox(*context.mapTransform, context.dWidth, context.dHeight);
}

// The width a writer writes for a polyline: its stroke width when the context asks for widths
// and it has one, else 0 (nothing to write). The GIS formats write it as the `width`
// attribute; MIF, DI and ASC have no place for it.
inline double WrittenWidth(const vector::CPolyline& polyline, const VectorFileContext& context) {
    return context.bLineWidths && polyline.m_dWidth > 0.0 ? polyline.m_dWidth : 0.0;
}

// The layer a writer writes for a polyline: its layer when the context asks for layers and it
// has one, else null (nothing to write). The GIS formats write its name as the `layer`
// attribute when any line has one; DI and ASC have no place for it.
inline const vector::LineLayer* WrittenLayer(const vector::CPolyline& polyline, const VectorFileContext& context) {
    return context.bLayers ? polyline.m_pLayer.get() : nullptr;
}

// The elevation a writer writes for a polyline: its Z when one was given, else 0 (the Z every
// format has always written). Whether it was given is CPolyline::m_bHasZ.
inline double WrittenZ(const vector::CPolyline& polyline, const VectorFileContext& /*context*/) {
    return polyline.m_bHasZ ? polyline.m_dZ : 0.0;
}

// Builds the text of one file. Every text uses "\n" line ends; writing turns each into CR LF.
class VectorFormatWriter {
public:
    virtual ~VectorFormatWriter() = default;
    // Appends what comes before the first record (nothing for most formats).
    virtual void AppendHeader(std::string& out) { (void)out; }
    // Appends the record of one polyline that has at least one vertex; its vertices are
    // written in list order, first to last.
    virtual void AppendRecord(const vector::CPolyline& polyline, std::string& out) = 0;
    // Appends what comes after the records, also after a Cancel (DXF, ARC and SVG only).
    virtual void AppendTrailer(std::string& out) { (void)out; }
    // True when a record's text depends on its polyline alone (no count, no held records):
    // such records may be built by several writers of the format at once and put in order.
    virtual bool RecordsAreIndependent() const { return false; }
    // True when the format writes a polyline's fitted arcs and circles (CPolyline::Curves) as
    // such; every other format gets such a polyline as points along its arcs.
    virtual bool WritesCurves() const { return false; }
    // How a map position (X, Y) is handed to the writer as a stored vertex: (X, Y) for the
    // formats that write y as stored (TXT, ARC, DI, ASC); (X, −Y) when this is true: DXF and
    // MIF write −y, so their files hold Y; SVG's y axis points down, so its file holds −Y and
    // the map shows north up.
    virtual bool HandsMapYNegated() const { return false; }
};

struct VectorFormat {
    std::string_view extension;  // upper case, with its dot: ".DXF"
    std::string_view name;       // for messages and help: "AutoCAD DXF"
    // A text format's writer; null for a GIS format, whose dataset GDAL writes as a whole
    // (vectorio/gis_formats.h) through the driver named here.
    std::unique_ptr<VectorFormatWriter> (*create)(const VectorFileContext& context);
    std::string_view gdalDriver = {};
};

// Every format, in the order their extensions are compared: the text formats, then the GIS
// formats (.GPKG, .GEOJSON, .SHP, .FGB).
std::span<const VectorFormat> VectorFormats();
// The format whose extension equals upperExtension exactly; nullptr when none does.
const VectorFormat* FindVectorFormat(std::string_view upperExtension);

// The pattern a file dialog offers for the format: "*" and the extension in lower case
// ("*.dxf"), except Genamap's ".DI", which the dialogs have always offered in capitals ("*.DI").
std::string DialogPattern(const VectorFormat& format);

// The extensions of the formats listed in the batch tool's help and accepted as its outputs,
// lower case without the dot, in table order: "txt, arc, dxf, ...".
std::string ExtensionList();

// A file dialog's filter of the formats with these upper-case extensions, in this order:
// "name|pattern|" for each, then a closing "|" ("AutoCAD DXF|*.dxf|D2O ARC File|*.arc||").
// An extension of no format is left out.
std::string DialogFilter(std::span<const std::string_view> upperExtensions);

// A vector file's extension is everything from the last "." of the whole path (a "." in a
// folder name counts too), compared in ASCII upper case.
using core::ExtensionOf;
using core::UpperAscii;

// The branches of the table, one factory per format.
std::unique_ptr<VectorFormatWriter> CreateTxtWriter(const VectorFileContext& context);
std::unique_ptr<VectorFormatWriter> CreateArcWriter(const VectorFileContext& context);
std::unique_ptr<VectorFormatWriter> CreateDxfWriter(const VectorFileContext& context);
std::unique_ptr<VectorFormatWriter> CreateMifWriter(const VectorFileContext& context);
std::unique_ptr<VectorFormatWriter> CreateDiWriter(const VectorFileContext& context);
std::unique_ptr<VectorFormatWriter> CreateAscWriter(const VectorFileContext& context);
std::unique_ptr<VectorFormatWriter> CreateSvgWriter(const VectorFileContext& context);

}  // namespace rastovec::vectorio
