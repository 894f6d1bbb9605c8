// The table of vector formats and the extension rules.
#include "vectorio/vector_format.h"

#include <array>

namespace rastovec::vectorio {

namespace {
// Holds the formats in one constant table that lookups, the extension list and the dialog texts
// all read, so a new row reaches each of them. A row has either a create function for text records
// or, with a null one, a driver name that sends WriteVectorFile to WriteGisFile.
const std::array<VectorFormat, 11> kFormats{{
    {".TXT", "Rastovec Data", &CreateTxtWriter},
    {".ARC", "D2O ARC File", &CreateArcWriter},
    {".DXF", "AutoCAD DXF", &CreateDxfWriter},
    {".MIF", "MapInfo Interchange", &CreateMifWriter},
    {".DI", "Genamap Type 19-Input File", &CreateDiWriter},
    {".ASC", "ASCII X,Y,Z Format", &CreateAscWriter},
    {".SVG", "SVG Files", &CreateSvgWriter},
    {".GPKG", "GeoPackage", nullptr, "GPKG"},
    {".GEOJSON", "GeoJSON", nullptr, "GeoJSON"},
    {".SHP", "ESRI Shapefile", nullptr, "ESRI Shapefile"},
    {".FGB", "FlatGeobuf", nullptr, "FlatGeobuf"},
}};
}  // namespace

std::span<const VectorFormat> VectorFormats() { return kFormats; }

// Matches exactly, dot and upper case included: ".TXT" is found, ".txt" and "TXT" give null. The
// pointer is into the constant table, so callers never free it.
const VectorFormat* FindVectorFormat(std::string_view upperExtension) {
    for (const VectorFormat& format : kFormats)
        if (format.extension == upperExtension) return &format;
    return nullptr;
}

std::string ExtensionList() {
    std::string list;
    for (const VectorFormat& format : kFormats) {
        if (!list.empty()) list += ", ";
        // substr(1) drops the dot, so the list begins "txt, arc"; every table extension must
        // therefore be non-empty.
        list += core::LowerAscii(format.extension.substr(1));
    }
    return list;
}

std::string DialogFilter(std::span<const std::string_view> upperExtensions) {
    std::string filter;
    // Extensions without a format are skipped.
    for (const std::string_view extension : upperExtensions)
        if (const VectorFormat* format = FindVectorFormat(extension))
            filter += std::string(format->name) + "|" + DialogPattern(*format) + "|";
    // Each entry already ends in a bar, so this one doubles the last: ".TXT" alone gives "Rastovec
    // Data|*.txt||".
    return filter + "|";
}

std::string DialogPattern(const VectorFormat& format) {
    const std::string pattern = "*" + std::string(format.extension);
    return format.extension == ".DI" ? pattern : core::LowerAscii(pattern);
}

}  // namespace rastovec::vectorio
