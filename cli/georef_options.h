// rastovec-cli's georeferencing options: --world-file FILE, --georef SX,SY,OX,OY[,ROT],
// --crs EPSG:N (or WKT) and --pixel-coordinates, over the georeferencing a picture brings.
#pragma once

#include "cli/command.h"
#include "cli/options.h"
#include "core/dib_image.h"
#include "core/georef.h"
#include "vectorio/vector_format.h"

#include <optional>
#include <string>
#include <vector>

namespace rastovec::cli {

// The options; withPixels adds --pixel-coordinates (for the commands that write vectors).
std::vector<OptionSpec> GeorefOptions(bool withPixels = true);

// The georeferencing a command writes by: the picture's own (GeoTIFF tags, else a world file
// beside picturePath; none for an empty path), replaced by --world-file or --georef, its CRS by
// --crs. A world file beside the picture that cannot be used is one warning on stderr and
// pixels. Returns -1 when the options are good, else the exit status after the message:
// kExitUsage for --world-file with --georef, a malformed --georef, --crs without any
// transform; kExitUsage too for a --world-file that cannot be used, a singular transform or an
// unknown CRS (bad input), each said on stderr.
struct GeorefChoice {
    std::optional<core::Georeferencing> georef;
    bool bPixels = false;  // --pixel-coordinates
    std::string source;    // where the transform came from, for info
};
int ReadGeorefOptions(const Command& self, const ParsedArgs& parsed, const std::string& picturePath,
                      GeorefChoice& choice);

// The writers' context for the image by the choice.
vectorio::VectorFileContext ContextOf(const core::DibImage& image, const GeorefChoice& choice);

// info's lines about the georeferencing: none for a picture in pixels (its report stays as it
// always was); else where it came from, the six world file numbers, the CRS and the picture's
// map extent.
void PrintGeoreferencing(const GeorefChoice& choice, const core::DibImage& image);

}  // namespace rastovec::cli
