// CRastoDoc: polyline operations, histograms and the storage of the picture.
#include "app/rasto_doc.h"

#include "app/rasto_app.h"
#include "app/rasto_view.h"
#include "app/vector_file_commands.h"
#include "core/shell.h"
#include "enhance/histogram.h"
#include "res/string_ids.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <optional>
#include <utility>

namespace rastovec::app {

using core::MessageBoxAnswer;

CRastoDoc::CRastoDoc() = default;

CRastoDoc::~CRastoDoc() {
    m_pPalette.reset();
    ClearPolylines();
}

void CRastoDoc::UpdateHistograms() {
    if (!m_bCountHistograms) return;
    auto& h = m_histogram;
    enhance::ComputeHistograms(m_dibImage, h[0].data(), 256, h[1].data(), 256, h[2].data(), 256);
    auto& m = m_histogramMax;
    for (int v = 0; v < 256; ++v) {
        for (int c = 0; c < 3; ++c) m[c] = std::max(m[c], h[c][v]);
        for (int c = 0; c < 3; ++c) m[3] = std::max(m[3], m[c]);
    }
    if (onHistogramsChanged) onHistogramsChanged();
}

bool CRastoDoc::LoadImage(core::BinaryFile& file) {
    core::ShowStatusString(0, res::IDS_WORKING);
    imageio::PictureReadResult result;
    const bool read = imageio::ReadPicture(file, m_dibImage, result);
    m_sourceFormat = result.format;
    m_strLoadError = result.error;
    if (read) {
        auto palette = std::make_unique<core::ImagePalette>();
        core::CreateImagePalette(*palette, m_dibImage);
        m_pPalette = std::move(palette);
        UpdateAllViews(nullptr, 0);
        core::ShowStatusString(0, res::IDS_READY);
        for (const std::string& warning : result.warnings) core::MessageBoxText(warning);
        return true;
    }
    if (result.format == imageio::PictureFormat::Bmp) {
        core::MessageBoxString(res::IDS_ERROR_LOADING_BITMAP_MSG);
    } else {
        // The BMP message would send the user looking for the wrong fault: a scan is refused
        // with what its library found.
        const char* title = core::LoadResString(res::IDS_ERROR_LOADING_BITMAP);
        core::MessageBoxText(std::string(title ? title : "") + "\n" + result.error);
    }
    core::ShowStatusString(0, res::IDS_ERROR_LOADING_BITMAP);
    return false;
}

bool CRastoDoc::SaveImage(core::BinaryFile& file) {
    core::ShowStatusString(0, res::IDS_SAVING);
    if (!m_dibImage.Write(file)) {
        core::MessageBoxString(res::IDS_ERROR_SAVING_BITMAP);
        core::ShowStatusString(0, res::IDS_ERROR_SAVING_BITMAP);
        return false;
    }
    core::ShowStatusString(0, res::IDS_READY);
    return true;
}

bool CRastoDoc::OnOpenDocument(const std::string& path, std::string* error) {
    core::DiskFile file;
    if (!file.Open(path, core::DiskFile::Mode::Read)) {
        if (error) *error = file.LastError();
        return false;
    }
    SetModifiedFlag(true);
    const bool loaded = LoadImage(file);
    SetModifiedFlag(false);
    if (!loaded && error)
        *error = m_sourceFormat == imageio::PictureFormat::Bmp ? "not a readable uncompressed BMP file" : m_strLoadError;
    SetPathName(path);
    return true;
}

namespace {
// The extension of a file name, lower-cased ("" when it has none).
std::string LowerExtension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

bool IsScanName(const std::string& path) {
    const std::string ext = LowerExtension(path);
    return ext == ".png" || ext == ".tif" || ext == ".tiff";
}
}  // namespace

bool CRastoDoc::OnSaveDocument(const std::string& path, std::string* error) {
    if (IsScanName(path)) {
        // The picture is always written as a BMP: under a scan's name it would pass for a
        // PNG or TIFF that no program can read, and replace the scan itself.
        const std::string reason = "a picture is saved as BMP, not under a .png, .tif or .tiff name";
        if (const char* format = core::LoadResString(res::IDS_CANNOT_OPEN_FILE_FOR_SAVING_FMT))
            core::MessageBoxText(core::FormatText(format, path.c_str()) + "\n" + reason);
        if (error) *error = reason;
        return false;
    }
    core::SafeSaveFile file;
    if (!file.Open(path)) {
        // The file could not even be opened for writing: the framework says so in its own
        // words, and the picture stays modified.
        if (const char* format = core::LoadResString(res::IDS_CANNOT_OPEN_FILE_FOR_SAVING_FMT))
            core::MessageBoxText(core::FormatText(format, path.c_str()) + "\n" + file.LastError());
        if (error) *error = file.LastError();
        return false;
    }
    bool ok = SaveImage(file);
    if (ok && !file.Commit()) {
        // The bytes did not reach the disk: the old file is still there, say so.
        core::MessageBoxString(res::IDS_ERROR_SAVING_BITMAP);
        core::ShowStatusString(0, res::IDS_ERROR_SAVING_BITMAP);
        ok = false;
    }
    if (!ok) {
        // The system's reason ("No space left on device"); a picture that cannot be written at
        // all (an empty one) has none of its own.
        if (error) {
            const char* fallback = core::LoadResString(res::IDS_ERROR_SAVING_BITMAP);
            *error = !file.LastError().empty() ? file.LastError() : fallback ? fallback : "";
        }
        // A picture that did not reach the disk stays modified, so closing still asks.
        file.Discard();
        return false;
    }
    SetPathName(path);
    SetModifiedFlag(false);
    return true;
}

void CRastoDoc::AddView(CRastoView* view) {
    if (view && std::find(m_views.begin(), m_views.end(), view) == m_views.end()) m_views.push_back(view);
}

void CRastoDoc::RemoveView(CRastoView* view) { std::erase(m_views, view); }

void CRastoDoc::UpdateAllViews(CRastoView* sender, int32_t hint) {
    // A copy: a view's update may hand control to the desktop, which may open or close views.
    const std::vector<CRastoView*> views = m_views;
    for (CRastoView* view : views)
        if (view != sender && std::find(m_views.begin(), m_views.end(), view) != m_views.end())
            view->OnUpdate(sender, hint);
}

void CRastoDoc::OnFileSave() { DoFileSave(); }

void CRastoDoc::OnFileSaveAs() { DoSaveAs(); }

namespace {
// A file whose owner may not write it counts as read-only; a file that does not exist yet
// is not.
bool IsReadOnlyFile(const std::string& path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status)) return false;
    return (status.permissions() & std::filesystem::perms::owner_write) == std::filesystem::perms::none;
}

std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

MessageBoxAnswer AskAboutFile(unsigned formatId, const std::string& path) {
    const char* format = core::LoadResString(formatId);
    return core::MessageBoxText(core::FormatText(format ? format : "%s", FileNameOf(path).c_str()),
                                core::MessageBoxKind::YesNoCancel);
}
}  // namespace

bool CRastoDoc::DoFileSave() {
    if (m_strPathName.empty() || IsReadOnlyFile(m_strPathName) || m_sourceFormat != imageio::PictureFormat::Bmp)
        return DoSaveAs();
    return OnSaveDocument(m_strPathName);
}

std::string CRastoDoc::ProposedSavePath() const {
    if (m_sourceFormat == imageio::PictureFormat::Bmp) return m_strPathName;
    const std::string ext = LowerExtension(m_strPathName);
    return m_strPathName.substr(0, m_strPathName.size() - ext.size()) + ".bmp";
}

bool CRastoDoc::DoSaveAs() {
    const std::optional<std::string> path = AfxGetApp()->m_chooseImageSavePath(ProposedSavePath());
    if (!path || path->empty()) return false;
    return OnSaveDocument(*path);
}

bool CRastoDoc::SaveModified() {
    if (IsModified()) {
        const MessageBoxAnswer answer = AskAboutFile(res::IDS_SAVE_CHANGES_QUERY_FMT, m_strPathName);
        if (answer == MessageBoxAnswer::Cancel) return false;
        // A save that did not reach the disk keeps the document open and modified.
        if (answer == MessageBoxAnswer::Yes && !DoFileSave()) return false;
    }
    if (IsVectorsModified() && !m_polylines.empty()) {
        const MessageBoxAnswer answer = AskAboutFile(res::IDS_SAVE_VECTORS_QUERY_FMT, m_strPathName);
        if (answer == MessageBoxAnswer::Cancel) return false;
        if (answer == MessageBoxAnswer::Yes) {
            OnFileSaveVectorAs();
            // Cancelled in the file dialog or not written: the lines are still unsaved.
            if (IsVectorsModified()) return false;
        }
    }
    return true;
}

void CRastoDoc::OnFileSaveVectorAs() {
    // The write runs under a progress window whose checkpoints pump events.
    CommandBusyScope busy;
    app::OnFileSaveVectorAs(*this, AfxGetApp()->m_chooseVectorFile);
}

void CRastoDoc::OnFileOpenVector() { app::OnFileOpenVector(*this, AfxGetApp()->m_chooseVectorFile); }

namespace {
using Entry = CommandEntry<CRastoDoc>;
constexpr std::array kDocumentCommands{
    Entry{res::ID_FILE_SAVE_IMAGE, &CRastoDoc::OnFileSave, nullptr},
    Entry{res::ID_FILE_SAVE_IMAGE_AS, &CRastoDoc::OnFileSaveAs, nullptr},
    Entry{res::ID_FILE_SAVE_VECTOR_AS, &CRastoDoc::OnFileSaveVectorAs, nullptr},
    Entry{res::ID_FILE_OPEN_VECTOR, &CRastoDoc::OnFileOpenVector, nullptr},
};
}  // namespace

bool CRastoDoc::OnClassCommand(unsigned id, CommandUi* ui) {
    return DispatchCommandTable<CRastoDoc>(*this, kDocumentCommands, id, ui);
}

}  // namespace rastovec::app
