// The georeferencing operations over the model in core, the GeoTIFF and world file reader in
// imageio and the CRS check of the GIS writers.
#include "ops/georef_ops.h"

#include "core/binary_file.h"
#include "core/number_text.h"
#include "imageio/georef_reader.h"
#include "ops/line_ops.h"
#include "res/string_ids.h"
#include "core/shell.h"
#include "vectorio/c_numbers.h"
#include "vectorio/gis_formats.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace rastovec::ops {

namespace {

// Every status without a case of its own gets the wrong-count text, so a new status needs its own
// case to be told apart.
unsigned WhyNot(core::WorldFileStatus status) {
    switch (status) {
    case core::WorldFileStatus::NotANumber: return res::IDS_GEOREF_NOT_A_NUMBER;
    case core::WorldFileStatus::Singular: return res::IDS_GEOREF_SINGULAR;
    default: return res::IDS_GEOREF_WRONG_COUNT;
    }
}

// The reader's status gives the first explanation; what the file system says about the path then
// replaces it where that is the real cause.
core::Message BadWorldFile(const imageio::GeorefRead& read) {
    std::string why = core::LoadResString(WhyNot(read.worldStatus));
    std::string reason;
    // A file that could not even be read says the system's reason instead; no pipe or device
    // is opened to find out.
    struct stat st {};
    // The order matters for errno: access is asked only after stat succeeded and found a regular
    // file, so strerror describes the call that failed. For a directory or a pipe neither call has
    // failed, and the next branch names the cause instead.
    if (::stat(read.worldFile.c_str(), &st) != 0 || (S_ISREG(st.st_mode) && ::access(read.worldFile.c_str(), R_OK) != 0))
        why = reason = std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
        why = core::LoadResString(res::IDS_GEOREF_NOT_A_FILE);
    core::Message message =
        core::FormattedMessage(res::IDS_GEOREF_BAD_WORLD_FILE_FMT, read.worldFile.c_str(), why.c_str());
    // The path and the system's reason also travel as fields beside the formatted text. The reason
    // stays empty when the file could be read but its content was bad.
    message.path = read.worldFile;
    message.reason = reason;
    return message;
}

}  // namespace

GeorefLoad LoadGeoreferencing(const std::string& picturePath) {
    GeorefLoad load;
    const imageio::GeorefRead read = imageio::ReadGeoreferencing(picturePath);
    switch (read.found) {
    case imageio::GeorefFound::GeoTiff:
        load.georef = read.georef;
        load.source = picturePath;
        break;
    case imageio::GeorefFound::WorldFile:
        load.georef = read.georef;
        load.source = read.worldFile;
        break;
    // No georeferencing is set here, but source still names the file that was rejected.
    case imageio::GeorefFound::BadWorldFile:
        load.warning = BadWorldFile(read);
        load.source = read.worldFile;
        break;
    case imageio::GeorefFound::None:
        break;
    }
    return load;
}

Result ReadWorldFile(const std::string& path, core::GeoTransform* transform) {
    const imageio::GeorefRead read = imageio::ReadWorldFile(path);
    // Any other outcome fails, including no file found, and *transform is then left untouched.
    if (read.found != imageio::GeorefFound::WorldFile) return Failure(BadWorldFile(read));
    *transform = read.georef.transform;
    return {};
}

Result WriteWorldFile(const std::string& path, const core::GeoTransform& transform) {
    core::SafeSaveFile file;
    if (!file.Open(path)) return Failure(core::PathMessage(res::IDS_CANNOT_OPEN_FILE_FOR_SAVING_FMT, path, file.LastError()));
    const std::string text = core::FormatWorldFile(transform);
    // Commit runs only after a complete write, so a short write never replaces the existing file.
    if (file.Write(text.data(), text.size()) && file.Commit()) return {};
    core::Message message{res::IDS_ERROR_SAVING_WORLD_FILE};
    message.path = path;
    // The error is read before Discard, so that the clean-up cannot change what is reported.
    message.reason = file.LastError();
    file.Discard();
    return Failure(std::move(message));
}

Result CheckGeoreferencing(const core::Georeferencing& georef) {
    // The transform is checked before the CRS, so a georeferencing with both faults reports the
    // singular transform. An empty CRS text passes.
    if (!core::IsInvertible(georef.transform)) return Failure(res::IDS_GEOREF_SINGULAR);
    if (!georef.crs.empty() && !vectorio::IsKnownCrs(georef.crs))
        return Failure(core::FormattedMessage(res::IDS_GEOREF_UNKNOWN_CRS_FMT, georef.crs.c_str()));
    return {};
}

Result FitControlPoints(std::span<const core::ControlPoint> points, core::ControlPointFit* fit) {
    *fit = core::FitControlPoints(points);
    // *fit has been overwritten by now whatever the status, so a caller that wants to keep its old
    // fit must pass a separate one.
    switch (fit->status) {
    case core::FitStatus::Fitted: return {};
    case core::FitStatus::NotFinite: return Failure(res::IDS_GEOREF_NOT_FINITE);
    default: return Failure(res::IDS_GEOREF_TOO_FEW_POINTS);
    }
}

vectorio::VectorFileContext MapContextOf(const core::DibImage& image, const std::optional<core::Georeferencing>& georef,
                                         bool pixels) {
    vectorio::VectorFileContext context = ContextOf(image);
    // With pixels asked for, or no georeferencing, the context keeps only the picture's size from
    // ContextOf.
    if (georef && !pixels) {
        context.mapTransform = georef->transform;
        context.crs = georef->crs;
    }
    return context;
}

std::string MapCoordinateText(double value, const core::GeoTransform& transform) {
    // A tenth of a pixel in map units sets the decimals. At a scale of 0.5 it is 0.05, whose
    // negated logarithm of about 1.3 rounds up to 2 decimals. A zero or non-finite scale has no
    // usable logarithm and gets 3.
    const double tenth = core::MeanScale(transform) / 10.0;
    int decimals = tenth > 0.0 && std::isfinite(tenth) ? static_cast<int>(std::ceil(-std::log10(tenth))) : 3;
    // Coarse scales come out negative: 5000 units a pixel gives -2, which becomes 0.
    decimals = std::clamp(decimals, 0, 9);
    // With "." whatever the locale.
    std::string text;
    vectorio::AppendFixed(text, value, decimals);
    return text;
}

}  // namespace rastovec::ops
