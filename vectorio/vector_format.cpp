// The table of vector formats and the extension rules.
#include "vectorio/vector_format.h"

#include <array>

namespace rastovec::vectorio {

namespace {
const std::array<VectorFormat, 7> kFormats{{
    {".TXT", "Rastovec Data", &CreateTxtWriter},
    {".ARC", "D2O ARC File", &CreateArcWriter},
    {".DXF", "AutoCAD DXF", &CreateDxfWriter},
    {".MIF", "MapInfo Interchange", &CreateMifWriter},
    {".DI", "Genamap Type 19-Input File", &CreateDiWriter},
    {".ASC", "ASCII X,Y,Z Format", &CreateAscWriter},
    {".SVG", "SVG Files", &CreateSvgWriter},
}};
}  // namespace

std::span<const VectorFormat> VectorFormats() { return kFormats; }

const VectorFormat* FindVectorFormat(std::string_view upperExtension) {
    for (const VectorFormat& format : kFormats)
        if (format.extension == upperExtension) return &format;
    return nullptr;
}

std::string DialogPattern(const VectorFormat& format) {
    std::string pattern(1, '*');
    pattern += format.extension;
    if (format.extension == ".DI") return pattern;
    for (char& c : pattern)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return pattern;
}

std::optional<std::string> ExtensionOf(std::string_view path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    return std::string(path.substr(dot));
}

std::string UpperAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

}  // namespace rastovec::vectorio
