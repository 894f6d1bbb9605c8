// The GIS writers through GDAL/OGR.
#include "vectorio/gis_formats.h"

#include "core/message.h"
#include "res/string_ids.h"
#include "vectorio/written_polyline.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace rastovec::vectorio {

namespace {

// call_once makes a second caller wait until the drivers are registered, so every entry point can
// call this first without any order between them.
void RegisterGdal() {
    static std::once_flag once;
    std::call_once(once, [] { GDALAllRegister(); });
}

// GDAL's messages go to the report, never to stderr, while one of these lives.
struct QuietGdal {
    // The quiet handler drops the printed text, but CPL still records the last error for
    // GdalReason. The reset clears what earlier calls left, so a stale message cannot be taken for
    // the reason of this failure.
    QuietGdal() {
        CPLPushErrorHandler(CPLQuietErrorHandler);
        CPLErrorReset();
    }
    ~QuietGdal() { CPLPopErrorHandler(); }
    // Each object stands for one push on the handler stack. A copy would pop twice and take off a
    // handler that belongs to someone else.
    QuietGdal(const QuietGdal&) = delete;
    QuietGdal& operator=(const QuietGdal&) = delete;
};

// The last message GDAL recorded, or fallback when it recorded none. Call it before the next
// CPLErrorReset, which empties that record.
std::string GdalReason(const char* fallback) {
    const char* message = CPLGetLastErrorMsg();
    return message && *message ? std::string(message) : std::string(fallback);
}

// Accepts leading spaces, a keyword in any case, more spaces, then "[" or "(". So " projcs ["
// passes, while "PROJCS" alone and "PROJCS_x[" do not.
bool StartsWithWktKeyword(std::string_view text) {
    static constexpr std::string_view kKeywords[] = {
        "PROJCS",  "GEOGCS",  "GEOCCS",    "COMPD_CS",   "VERT_CS",  "LOCAL_CS", "PROJCRS",
        "GEOGCRS", "GEODCRS", "BOUNDCRS",  "COMPOUNDCRS", "VERTCRS", "ENGCRS",   "PROJECTEDCRS",
        "GEODETICCRS", "ENGINEERINGCRS", "VERTICALCRS"};
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    for (const std::string_view keyword : kKeywords) {
        // At least one character must follow the keyword for the bracket. This also keeps text[i]
        // below in range.
        if (text.size() <= keyword.size()) continue;
        bool same = true;
        for (size_t i = 0; i < keyword.size() && same; ++i)
            same = std::toupper(static_cast<unsigned char>(text[i])) == keyword[i];
        if (!same) continue;
        std::string_view rest = text.substr(keyword.size());
        while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front()))) rest.remove_prefix(1);
        if (!rest.empty() && (rest.front() == '[' || rest.front() == '(')) return true;
    }
    return false;
}

// The spatial reference of text as IsKnownCrs takes it, axes in the order x east, y north.
std::unique_ptr<OGRSpatialReference> SpatialReferenceOf(std::string_view text) {
    RegisterGdal();
    QuietGdal quiet;
    auto srs = std::make_unique<OGRSpatialReference>();
    // EPSG:4326, for one, defines latitude first. The traditional order keeps x as longitude,
    // which matches the points LineOf adds.
    srs->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    std::string upper(text);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper.starts_with("EPSG:")) {
        const std::string digits = upper.substr(5);
        // Nine digits give at most 999999999, which fits an int, so std::stoi cannot throw.
        // "EPSG:", "EPSG:-1" and "EPSG:4326+5773" all end here with null.
        if (digits.empty() || digits.size() > 9 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return nullptr;
        return srs->importFromEPSG(std::stoi(digits)) == OGRERR_NONE ? std::move(srs) : nullptr;
    }
    if (!StartsWithWktKeyword(text)) return nullptr;
    // Parses the text as given, not the upper-case copy, so names inside the WKT keep their case.
    // The string also supplies the terminating null that a string_view lacks.
    const std::string wkt(text);
    return srs->importFromWkt(wkt.c_str()) == OGRERR_NONE ? std::move(srs) : nullptr;
}

// "a.shp" gives ".", "/a.shp" gives "/" and "/data/a.shp" gives "/data", so the result can always
// be opened as a folder.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A path ending in a slash gives an empty name, which WriteGisFile refuses.
std::string FileNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Cuts at the last dot only: "roads.v2.shp" gives "roads.v2". A name whose only dot comes first,
// such as ".shp", stays whole, so the stem is never empty for a name that is not.
std::string StemOf(const std::string& fileName) {
    const size_t dot = fileName.rfind('.');
    return dot == std::string::npos || dot == 0 ? fileName : fileName.substr(0, dot);
}

// The names in folder without "." and "..", or an empty list if it cannot be opened. They are
// sorted because readdir promises no order.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The new folder beside the target the dataset is built in; removed with what it still holds.
class ScratchFolder {
public:
    bool Create(const std::string& beside) {
        // The folder lies beside the target so that both are on one file system, where rename can
        // replace a file without copying it. mkdtemp overwrites the X's in pattern with the name
        // it made.
        std::string pattern = beside + "/.rastovec-gis-XXXXXX";
        if (!mkdtemp(pattern.data())) return false;
        m_path = pattern;
        return true;
    }
    const std::string& Path() const { return m_path; }
    ~ScratchFolder() {
        // The path stays empty when Create failed, so nothing is removed then. Files already moved
        // to the target are no longer listed here.
        if (m_path.empty()) return;
        for (const std::string& name : FilesIn(m_path)) unlink((m_path + "/" + name).c_str());
        rmdir(m_path.c_str());
    }

private:
    std::string m_path;
};

// Made right after progress.Open, so each later return closes the display, and a failure before
// Open does not.
struct DisplayCloser {
    core::ProgressSink& progress;
    ~DisplayCloser() { progress.Close(); }
};

struct DatasetCloser {
    void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
};
using DatasetPtr = std::unique_ptr<GDALDataset, DatasetCloser>;

// Returns false on refusal, so the chained calls in WriteGisFile stop at the first field the
// driver does not take.
bool AddField(OGRLayer& layer, const char* name, OGRFieldType type, OGRFieldSubType subType = OFSTNone) {
    OGRFieldDefn field(name, type);
    field.SetSubType(subType);
    return layer.CreateField(&field) == OGRERR_NONE;
}

// The line string of one written polyline; with threeD every point at its Z (0 for a line
// without one, the Z every format writes for it).
OGRLineString LineOf(const vector::CPolyline& polyline, bool map, bool threeD, double z) {
    OGRLineString line;
    for (const vector::Vertex& v : polyline.Vertices()) {
        if (threeD) line.addPoint(v.x, map ? v.y : -v.y, z);
        else line.addPoint(v.x, map ? v.y : -v.y);
    }
    // The second point is read back from the line, where y already has its final sign. Taking it
    // from the vertex would need the sign change again.
    if (line.getNumPoints() == 1) {
        if (threeD) line.addPoint(line.getX(0), line.getY(0), z);
        else line.addPoint(line.getX(0), line.getY(0));
    }
    return line;
}

// Compares coordinates exactly: A, B, A is closed, while A, A or an end that misses the start by a
// tiny amount is open.
bool IsClosed(const vector::CPolyline& polyline) {
    const auto& vertices = polyline.Vertices();
    return vertices.size() > 2 && vertices.front().x == vertices.back().x && vertices.front().y == vertices.back().y;
}

enum class Written { All, Cancelled, Failed };

// The features of every polyline into layer, with the checkpoints of the text writers.
Written WriteFeatures(OGRLayer& layer, const vector::PolylineArray& polylines, const VectorFileContext& context,
                      bool widths, bool layers, bool threeD, core::ProgressSink& dlg) {
    const size_t n = polylines.size();
    const size_t step = std::max<size_t>(n / 100, 1);
    const bool map = context.mapTransform.has_value();
    for (size_t i = 0; i < n; ++i) {
        // The test uses the array index, so skipped entries count too. A Cancel seen at index 300
        // leaves entries 0 to 299 handled.
        if (i % 100 == 0 && dlg.CheckCancel()) return Written::Cancelled;
        if (i % step == 0) dlg.SetPos(static_cast<int>(i / step));
        const vector::CPolyline* original = polylines[i].get();
        if (!original || original->Vertices().empty()) continue;
        // An empty result means the original can be written as it stands. The copy must outlive p,
        // which may refer to it.
        const auto copy = WrittenCopy(*original, context, false, false);
        const vector::CPolyline& p = copy ? *copy : *original;
        OGRFeature feature(layer.GetLayerDefn());
        feature.SetField("id", original->m_nID);
        // Length, vertex count, closed and width come from p, so they describe the points really
        // written. The id, z and layer are taken from the original.
        feature.SetField("length", p.m_dLength);
        feature.SetField("vertices", static_cast<int>(p.Vertices().size()));
        feature.SetField("z", WrittenZ(*original, context));
        feature.SetField("closed", IsClosed(p) ? 1 : 0);
        if (widths) feature.SetField("width", WrittenWidth(p, context));
        if (layers) {
            const vector::LineLayer* written = WrittenLayer(*original, context);
            // The column exists once any polyline has a layer; the lines without one get an empty
            // string.
            feature.SetField("layer", written ? written->name.c_str() : "");
        }
        OGRLineString line = LineOf(p, map, threeD, WrittenZ(*original, context));
        // SetGeometry copies the line, so the local may go out of scope after CreateFeature.
        feature.SetGeometry(&line);
        if (layer.CreateFeature(&feature) != OGRERR_NONE) return Written::Failed;
    }
    // Catches a Cancel made after the last checkpoint: with 150 polylines that was at index 100.
    // The result is then Cancelled although every feature was written.
    return dlg.CheckCancel() ? Written::Cancelled : Written::All;
}

// Moves the dataset's files from scratch over the target's, then removes the side files of an
// old Shapefile of the same name that the new dataset does not have. False at the first
// file that cannot be moved; *moved says whether any file was moved before it.
bool MoveInPlace(const std::string& scratch, const std::string& folder, const std::string& fileName, bool shapefile,
                 std::string& error, bool* moved) {
    *moved = false;
    const std::vector<std::string> made = FilesIn(scratch);
    // The main file goes last: until it is in place, the target's own name keeps the old one.
    std::vector<std::string> order = made;
    // For "roads.shp" the order becomes roads.dbf, roads.prj, roads.shx and then roads.shp. The
    // list made stays untouched for the side file check below.
    std::stable_partition(order.begin(), order.end(), [&](const std::string& name) { return name != fileName; });
    for (const std::string& name : order) {
        if (std::rename((scratch + "/" + name).c_str(), (folder + "/" + name).c_str()) != 0) {
            error = std::strerror(errno);
            return false;
        }
        *moved = true;
    }
    if (shapefile) {
        const std::string stem = StemOf(fileName);
        for (const char* side : {".shx", ".dbf", ".prj", ".cpg", ".qix", ".sbn", ".sbx"}) {
            const std::string name = stem + side;
            // A leftover .prj would give the new lines the old reference system, and a leftover
            // .qix would index the old shapes. Most of these files do not exist, so a failing
            // unlink is ignored.
            if (std::find(made.begin(), made.end(), name) == made.end()) unlink((folder + "/" + name).c_str());
        }
    }
    return true;
}

}  // namespace

// Uses the same parser as WriteGisFile, so both accept the same texts. Empty text is false here,
// though WriteGisFile takes an empty crs as no reference system.
bool IsKnownCrs(std::string_view text) { return SpatialReferenceOf(text) != nullptr; }

VectorWriteReport WriteGisFile(const std::string& path, const VectorFormat& format,
                               const vector::PolylineArray& polylines, const VectorFileContext& context,
                               core::ProgressSink& progress, bool keepPartialOnCancel) {
    VectorWriteReport r;
    RegisterGdal();
    const std::string folder = FolderOf(path), fileName = FileNameOf(path);
    // Declared before the dataset, so it is destroyed after GDAL has closed its files. Every
    // return below thus removes what was not moved.
    ScratchFolder scratch;
    if (fileName.empty() || !scratch.Create(folder)) {
        r.error = std::strerror(fileName.empty() ? EISDIR : errno);
        progress.Report(core::PathMessage(res::IDS_CANNOT_OPEN_FILE_FOR_SAVING_FMT, path, r.error));
        r.status = VectorWriteStatus::CannotOpen;
        return r;
    }
    progress.Open(res::IDS_PROGRESS_SAVE_VECTOR, 0, 100);
    const DisplayCloser closer{progress};
    // Set in advance, so the early returns below only need to fill in the error.
    r.status = VectorWriteStatus::WriteFailed;
    QuietGdal quiet;
    const std::string driverName(format.gdalDriver);
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(driverName.c_str());
    if (!driver) {
        r.error = "GDAL has no " + driverName + " driver";
        return r;
    }
    std::unique_ptr<OGRSpatialReference> srs;
    if (!context.crs.empty() && !(srs = SpatialReferenceOf(context.crs))) {
        r.error = "unknown coordinate reference system: " + context.crs;
        return r;
    }
    const std::string scratchPath = scratch.Path() + "/" + fileName;
    // Starts as Failed, so a dataset, layer or field that could not be created is handled like a
    // failed write.
    Written written = Written::Failed;
    {
        // Line strings with Z coordinates once any line has an elevation.
        const bool threeD = std::any_of(polylines.begin(), polylines.end(), [](const auto& p) { return p && p->m_bHasZ; });
        // Zero width, height and bands ask the driver for a dataset without raster data.
        DatasetPtr dataset(driver->Create(scratchPath.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
        OGRLayer* layer = dataset ? dataset->CreateLayer(StemOf(fileName).c_str(), srs.get(),
                                                         threeD ? wkbLineString25D : wkbLineString, nullptr)
                                  : nullptr;
        const bool layers = std::any_of(polylines.begin(), polylines.end(),
                                        [&context](const auto& p) { return p && WrittenLayer(*p, context); });
        const bool fields = layer && AddField(*layer, "id", OFTInteger) && AddField(*layer, "length", OFTReal) &&
                            AddField(*layer, "vertices", OFTInteger) && AddField(*layer, "z", OFTReal) &&
                            AddField(*layer, "closed", OFTInteger, OFSTBoolean) &&
                            (!context.bLineWidths || AddField(*layer, "width", OFTReal)) &&
                            (!layers || AddField(*layer, "layer", OFTString));
        if (fields) {
            // Not every driver has transactions; without one the features are written directly.
            // Where there is one, a single commit covers all features, and a Cancelled write is
            // committed too, since its part may be kept.
            const bool transaction = dataset->StartTransaction() == OGRERR_NONE;
            written = WriteFeatures(*layer, polylines, context, context.bLineWidths, layers, threeD, progress);
            if (transaction && written != Written::Failed && dataset->CommitTransaction() != OGRERR_NONE)
                written = Written::Failed;
        }
        if (written == Written::Failed) r.error = GdalReason("the GIS dataset could not be written");
        // Closing writes what GDAL still holds; a full disk shows here.
        CPLErrorReset();
        // The layer belongs to the dataset and is invalid from here on. The error record was
        // cleared just before, so a failure found below comes from closing.
        dataset.reset();
        if (written != Written::Failed && CPLGetLastErrorType() >= CE_Failure) {
            r.error = GdalReason("the GIS dataset could not be closed");
            written = Written::Failed;
        }
    }
    if (written == Written::Failed) return r;
    // Returning before MoveInPlace leaves the target untouched, and the scratch folder goes with
    // its contents.
    if (written == Written::Cancelled && !keepPartialOnCancel) {
        r.status = VectorWriteStatus::Cancelled;
        return r;
    }
    bool moved = false;
    if (!MoveInPlace(scratch.Path(), folder, fileName, format.extension == ".SHP", r.error, &moved)) {
        // A rename that fails after an earlier one succeeded leaves new and old files side by
        // side, hence Part. If the first one fails, the old files are all still there.
        r.target = moved ? core::TargetContent::Part : core::TargetContent::Old;
        return r;
    }
    r.target = core::TargetContent::New;
    // A kept partial result also has New as its target; only the Cancelled status tells it from a
    // complete one.
    r.status = written == Written::All ? VectorWriteStatus::Written : VectorWriteStatus::Cancelled;
    return r;
}

}  // namespace rastovec::vectorio
