// GeoTIFF tags through GDAL, world files beside the picture.
#include "imageio/georef_reader.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <fstream>
#include <iterator>
#include <mutex>
#include <sys/stat.h>

namespace rastovec::imageio {

namespace {

bool IsRegularFile(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool StartsLikeTiff(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[4] = {};
    if (!in.read(head, 4)) return false;
    const std::string h(head, 4);
    // Classic TIFF and BigTIFF, either byte order.
    return h == std::string("II*\0", 4) || h == std::string("MM\0*", 4) || h == std::string("II+\0", 4) ||
           h == std::string("MM\0+", 4);
}

// The CRS of a spatial reference as text: its EPSG code when GDAL can name one, else WKT.
std::string CrsText(const OGRSpatialReference& srs) {
    OGRSpatialReference copy(srs);
    if (copy.GetAuthorityCode(nullptr) == nullptr) copy.AutoIdentifyEPSG();
    const char* authority = copy.GetAuthorityName(nullptr);
    const char* code = copy.GetAuthorityCode(nullptr);
    if (authority && code && std::string(authority) == "EPSG") return std::string("EPSG:") + code;
    char* wkt = nullptr;
    std::string text;
    if (srs.exportToWkt(&wkt) == OGRERR_NONE && wkt) text = wkt;
    CPLFree(wkt);
    return text;
}

bool ReadGeoTiff(const std::string& path, core::Georeferencing* georef) {
    static std::once_flag once;
    std::call_once(once, [] { GDALAllRegister(); });
    CPLPushErrorHandler(CPLQuietErrorHandler);
    // The tags only: no .aux.xml written beside the picture, no world file or .tab read by GDAL.
    const char* drivers[] = {"GTiff", nullptr};
    const char* options[] = {"GEOREF_SOURCES=INTERNAL", nullptr};
    CPLSetThreadLocalConfigOption("GDAL_PAM_ENABLED", "NO");
    GDALDataset* dataset = static_cast<GDALDataset*>(
        GDALOpenEx(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, drivers, options, nullptr));
    bool found = false;
    if (dataset) {
        double gt[6] = {};
        if (dataset->GetGeoTransform(gt) == CE_None) {
            // GDAL's (gt[0], gt[3]) is the top-left corner of the top-left pixel; ours its centre.
            core::GeoTransform& t = georef->transform;
            t = {gt[1], gt[2], gt[0] + 0.5 * gt[1] + 0.5 * gt[2], gt[4], gt[5], gt[3] + 0.5 * gt[4] + 0.5 * gt[5]};
            found = core::IsInvertible(t);
            georef->crs.clear();
            if (const OGRSpatialReference* srs = dataset->GetSpatialRef()) georef->crs = CrsText(*srs);
        }
        GDALClose(dataset);
    }
    CPLSetThreadLocalConfigOption("GDAL_PAM_ENABLED", nullptr);
    CPLPopErrorHandler();
    return found;
}

}  // namespace

GeorefRead ReadWorldFile(const std::string& path) {
    GeorefRead read;
    read.worldFile = path;
    // Only a regular file: a pipe would be waited on.
    if (!IsRegularFile(path)) {
        read.found = GeorefFound::BadWorldFile;
        read.worldStatus = core::WorldFileStatus::NotANumber;
        return read;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        read.found = GeorefFound::BadWorldFile;
        read.worldStatus = core::WorldFileStatus::NotANumber;
        return read;
    }
    // A world file is six short lines; anything far longer is no world file.
    std::string text;
    text.resize(4096);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    const core::WorldFileRead parsed =
        in.gcount() == 4096 ? core::WorldFileRead{core::WorldFileStatus::WrongCount, {}} : core::ParseWorldFile(text);
    read.worldStatus = parsed.status;
    if (parsed.status != core::WorldFileStatus::Read) {
        read.found = GeorefFound::BadWorldFile;
        return read;
    }
    read.found = GeorefFound::WorldFile;
    read.georef.transform = parsed.transform;
    return read;
}

GeorefRead ReadGeoreferencing(const std::string& picturePath) {
    GeorefRead read;
    // Only a regular file is asked for tags: a pipe or device would be read (or waited on) a
    // second time.
    if (IsRegularFile(picturePath) && StartsLikeTiff(picturePath) && ReadGeoTiff(picturePath, &read.georef)) {
        read.found = GeorefFound::GeoTiff;
        return read;
    }
    for (const std::string& candidate : core::WorldFileCandidates(picturePath))
        if (IsRegularFile(candidate)) return ReadWorldFile(candidate);
    return {};
}

}  // namespace rastovec::imageio
