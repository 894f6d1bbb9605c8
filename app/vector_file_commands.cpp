// Save Vector As and Open Vector: the document's vector file commands.
#include "app/vector_file_commands.h"

#include "core/platform.h"
#include "core/shell.h"
#include "res/string_ids.h"

namespace rastovec::app {

int WriteVectorFile(const CRastoDoc& doc, const std::string& path, const vectorio::VectorWriteOptions& options,
                    vectorio::VectorWriteReport* report) {
    vectorio::VectorFileContext context;
    if (!doc.m_dibImage.IsEmpty()) {
        context.dWidth = static_cast<double>(doc.m_dibImage.GetWidth());
        context.dHeight = static_cast<double>(doc.m_dibImage.GetHeight());
    }
    return vectorio::WriteVectorFile(path, doc.m_polylines, context, options, report);
}

int ReadVectorFile(CRastoDoc& doc, const std::string& path, vectorio::ArcReadReport* report) {
    // The reader hands over the file's polylines only when the whole file was good, so a
    // malformed file leaves the document's polylines, counter and statistics as they were.
    vector::PolylineArray read;
    const int result = vectorio::ReadVectorFile(path, read, report);
    for (auto& polyline : read) doc.AppendPolyline(std::move(polyline));
    return result;
}

void OnFileSaveVectorAs(CRastoDoc& doc, const ChooseVectorFile& choose) {
    if (doc.m_polylines.empty()) {
        core::MessageBoxString(res::IDS_NO_VECTOR_DATA);
        return;
    }
    const std::optional<std::string> path = choose({false, kSaveVectorDefaultExt, kSaveVectorFilter});
    if (!path) return;
    int result = 0;
    {
        core::WaitCursor wait;
        core::ShowStatusString(0, res::IDS_SAVING);
        result = WriteVectorFile(doc, *path);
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
    if (!doc.m_polylines.empty() &&
        core::MessageBoxString(res::IDS_ERASE_EXISTING_VECTORS_QUERY, core::MessageBoxKind::YesNo) ==
            core::MessageBoxAnswer::Yes)
        doc.ClearPolylines();
    const std::optional<std::string> path = choose({true, kOpenVectorDefaultExt, kOpenVectorFilter});
    if (!path) return;  // polylines erased above stay erased
    int result = 0;
    {
        core::WaitCursor wait;
        core::ShowStatusString(0, res::IDS_OPENING);
        result = ReadVectorFile(doc, *path);
    }
    if (result == 1) {
        doc.UpdateAllViews(nullptr, 0);
        core::ShowStatusString(0, res::IDS_READY);
        return;
    }
    core::MessageBoxString(res::IDS_ERROR_OPENING_VECTOR_FILE);
    core::ShowStatusString(0, res::IDS_ERROR_OPENING_VECTOR_FILE);
}

}  // namespace rastovec::app
