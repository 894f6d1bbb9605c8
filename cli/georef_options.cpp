// rastovec-cli: the georeferencing options through the georeferencing operations.
#include "cli/georef_options.h"

#include "ops/georef_ops.h"

#include <cstdio>

namespace rastovec::cli {

std::vector<OptionSpec> GeorefOptions(bool withPixels) {
    std::vector<OptionSpec> options = {{"world-file", OptionSpec::Kind::Value, "FILE"},
                                       {"georef", OptionSpec::Kind::Value, "SX,SY,OX,OY[,ROT]"},
                                       {"crs", OptionSpec::Kind::Value, "EPSG:N"}};
    // No kind is given, so the option takes the default, Flag, and carries no value.
    if (withPixels) options.push_back({"pixel-coordinates"});
    return options;
}

// Fills choice from the weakest source to the strongest, then checks the result. After an error
// status choice may be partly filled, so callers must return the status and not use it.
int ReadGeorefOptions(const Command& self, const ParsedArgs& parsed, const std::string& picturePath,
                      GeorefChoice& choice) {
    const std::string* worldFile = parsed.Value("world-file");
    const std::string* georef = parsed.Value("georef");
    const std::string* crs = parsed.Value("crs");
    choice.bPixels = parsed.Has("pixel-coordinates");
    if (worldFile && georef) return UsageError(self, "--world-file and --georef each give the transform: give one");
    std::optional<core::ScaleOffset> scaleOffset;
    // Parsed before any file is read, so a malformed value ends the command without touching the
    // picture's georeferencing.
    if (georef && !(scaleOffset = core::ParseScaleOffsetText(*georef)))
        return UsageError(self, "--georef takes SX,SY,OX,OY or SX,SY,OX,OY,ROT (numbers)");
    // The picture's own georeferencing is not even loaded when an option replaces it, so no
    // warning appears about a world file that would not be used.
    if (!picturePath.empty() && !worldFile && !georef) {
        const ops::GeorefLoad load = ops::LoadGeoreferencing(picturePath);
        if (load.warning) std::fprintf(stderr, "rastovec-cli: %s\n", load.warning->Text().c_str());
        choice.georef = load.georef;
        choice.source = load.georef ? load.source : std::string();
    }
    if (worldFile) {
        core::GeoTransform transform;
        const ops::Result read = ops::ReadWorldFile(*worldFile, &transform);
        if (!read.Succeeded()) {
            std::fprintf(stderr, "rastovec-cli: %s\n", read.message.Text().c_str());
            return kExitUsage;
        }
        // The CRS starts empty here, as it does for --georef: the picture's own CRS is not carried
        // over to a transform given by option, and --crs has to name it.
        choice.georef = core::Georeferencing{transform, {}};
        choice.source = *worldFile;
    }
    if (scaleOffset) {
        choice.georef = core::Georeferencing{core::FromScaleOffset(*scaleOffset), {}};
        choice.source = "--georef";
    }
    if (crs) {
        // This test must follow the three sources above, since any of them may have supplied the
        // transform that the CRS belongs to.
        if (!choice.georef) return UsageError(self, "--crs needs a transform: a georeferenced picture, --world-file or --georef");
        choice.georef->crs = *crs;
    }
    // Checked last, so that the transform and a CRS from --crs are judged together, whichever
    // source they came from. Plain pixels have nothing to check.
    if (choice.georef) {
        const ops::Result checked = ops::CheckGeoreferencing(*choice.georef);
        if (!checked.Succeeded()) {
            std::fprintf(stderr, "rastovec-cli: %s\n", checked.message.Text().c_str());
            return kExitUsage;
        }
    }
    // Not 0, because callers return any status of 0 or more, and 0 would end them as kExitOk
    // before they did their work.
    return -1;
}

vectorio::VectorFileContext ContextOf(const core::DibImage& image, const GeorefChoice& choice) {
    return ops::MapContextOf(image, choice.georef, choice.bPixels);
}

void PrintGeoreferencing(const GeorefChoice& choice, const core::DibImage& image) {
    if (!choice.georef) return;
    const core::GeoTransform& t = choice.georef->transform;
    std::printf("georeferenced: %s\n", choice.source.c_str());
    // The six numbers in world file order, one line.
    std::string numbers = core::FormatWorldFile(t);
    // The text has one number per line with a newline after the last: "2\n0\n" becomes "2 0 "
    // here, and pop_back then drops the trailing space.
    for (char& c : numbers) c = c == '\n' ? ' ' : c;
    numbers.pop_back();
    std::printf("world file: %s\n", numbers.c_str());
    std::printf("crs: %s\n", choice.georef->crs.empty() ? "(none)" : choice.georef->crs.c_str());
    // The extent depends on the picture's size as well as the transform, so image must be the
    // loaded picture. It is printed as min x, min y, max x, max y.
    const core::MapBox box = core::PictureBox(t, image.GetWidth(), image.GetHeight());
    std::printf("map extent: %s %s %s %s\n", ops::MapCoordinateText(box.minX, t).c_str(),
                ops::MapCoordinateText(box.minY, t).c_str(), ops::MapCoordinateText(box.maxX, t).c_str(),
                ops::MapCoordinateText(box.maxY, t).c_str());
}

}  // namespace rastovec::cli
