// Save Vector As and Open Vector: the document's vector file commands.
#include "app/vector_file_commands.h"

#include "app/rasto_app.h"

#include "core/platform.h"
#include "core/shell.h"
#include "core/window_progress.h"
#include "ops/georef_ops.h"
#include "ops/line_ops.h"
#include "res/string_ids.h"

namespace rastovec::app {

int WriteVectorFile(const CRastoDoc& doc, const std::string& path, const vectorio::VectorWriteOptions& options,
                    vectorio::VectorWriteReport* report, bool pixels) {
    if (doc.m_polylines.empty()) {
        if (report) *report = {};
        return 0;
    }
    core::WindowProgress progress;
    vectorio::VectorFileContext context = ops::MapContextOf(doc.m_dibImage, doc.m_georef, pixels);
    context.bLineWidths = AfxGetApp()->m_bLineWidths;  // widths where the format has a place
    context.bLayers = AfxGetApp()->m_nColourLayers > 0 || !AfxGetApp()->m_widthLayers.empty();  // and layers
    const ops::Result written = ops::WriteVectors(path, doc.m_polylines, context, progress, options, report);
    return written.outcome == ops::Outcome::Done ? 1 : 0;
}

namespace {

// Reads the file into an array of its own, so that the document changes only once the whole
// file has proved good. With bReplace the document's polylines give way to the file's, and
// only when the file was an ARC file read to its end: a file that is no ARC file brings no
// polylines, so it replaces none either.
int ReadIntoDocument(CRastoDoc& doc, const std::string& path, bool bReplace, vectorio::ArcReadReport* report) {
    return ops::ReadArc(path, doc, {bReplace}, core::PlatformMessages(), report).Code();
}

}  // namespace

int ReadVectorFile(CRastoDoc& doc, const std::string& path, vectorio::ArcReadReport* report) {
    // The reader hands over the file's polylines only when the whole file was good, so a
    // malformed file leaves the document's polylines, counter and statistics as they were.
    return ReadIntoDocument(doc, path, false, report);
}

void OnFileSaveVectorAs(CRastoDoc& doc, const ChooseVectorFile& choose) {
    if (doc.m_polylines.empty()) {
        core::MessageBoxString(res::IDS_NO_VECTOR_DATA);
        return;
    }
    static const std::string filter = vectorio::DialogFilter(kSaveVectorFormats);
    const std::optional<std::string> path = choose({false, kSaveVectorDefaultExt, filter.c_str()});
    if (!path) return;
    const bool pixels = doc.m_georef && core::MessageBoxString(res::IDS_GEOREF_MAP_COORDINATES_QUESTION,
                                                               core::MessageBoxKind::YesNo) == core::MessageBoxAnswer::No;
    int result = 0;
    {
        core::WaitCursor wait;
        core::ShowStatusString(0, res::IDS_SAVING);
        result = WriteVectorFile(doc, *path, {}, nullptr, pixels);
    }
    if (result == 1) {
        doc.SetVectorsModifiedFlag(false);  // every polyline is in the file now
        core::ShowStatusString(0, res::IDS_READY);
        return;
    }
    core::MessageBoxString(res::IDS_ERROR_SAVING_VECTOR_FILE);
    core::ShowStatusString(0, res::IDS_ERROR_SAVING_VECTOR_FILE);
}

void OnFileOpenVector(CRastoDoc& doc, const ChooseVectorFile& choose) {
    // Yes means the file's polylines replace the document's; they are erased only once a file
    // has been chosen and read to its end, so a cancelled dialog or a malformed file leaves
    // every polyline in place.
    const bool bReplace =
        !doc.m_polylines.empty() &&
        core::MessageBoxString(res::IDS_ERASE_EXISTING_VECTORS_QUERY, core::MessageBoxKind::YesNo) ==
            core::MessageBoxAnswer::Yes;
    static const std::string filter = vectorio::DialogFilter(kOpenVectorFormats);
    const std::optional<std::string> path = choose({true, kOpenVectorDefaultExt, filter.c_str()});
    if (!path) return;
    if (!doc.BeginStep(res::ID_FILE_OPEN_VECTOR, StepParts::Vectors)) return;
    int result = 0;
    {
        core::WaitCursor wait;
        core::ShowStatusString(0, res::IDS_OPENING);
        result = ReadIntoDocument(doc, *path, bReplace, nullptr);
    }
    doc.EndStep(result == 1, StepParts::Vectors);
    if (result == 1) {
        doc.UpdateAllViews(nullptr, 0);
        core::ShowStatusString(0, res::IDS_READY);
        return;
    }
    core::MessageBoxString(res::IDS_ERROR_OPENING_VECTOR_FILE);
    core::ShowStatusString(0, res::IDS_ERROR_OPENING_VECTOR_FILE);
}

}  // namespace rastovec::app
