// CRastoDoc: polyline operations, histograms and the storage of the picture.
#include "app/rasto_doc.h"

#include "app/rasto_app.h"
#include "app/rasto_view.h"
#include "app/vector_file_commands.h"
#include "core/message.h"
#include "core/shell.h"
#include "ops/georef_ops.h"
#include "ops/picture_ops.h"
#include "res/menus.h"
#include "res/string_ids.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <optional>
#include <utility>

namespace rastovec::app {

using core::MessageBoxAnswer;

CRastoDoc::CRastoDoc() {
    const CRastoApp& app = *AfxGetApp();
    m_history.SetLimits(app.m_nUndoSteps, app.m_nUndoBytes);
}

CRastoDoc::~CRastoDoc() {
    m_pPalette.reset();
    ClearPolylines();
}

void CRastoDoc::UpdateHistograms() {
    if (!m_bCountHistograms) return;
    ops::CountHistograms(m_dibImage, m_histogram);  // without pixels the counts stay as they were
    const auto& h = m_histogram;
    auto& m = m_histogramMax;
    for (int v = 0; v < 256; ++v) {
        for (int c = 0; c < 3; ++c) m[c] = std::max(m[c], h[c][v]);
        for (int c = 0; c < 3; ++c) m[3] = std::max(m[3], m[c]);
    }
    if (onHistogramsChanged) onHistogramsChanged();
}

bool CRastoDoc::LoadImage(core::BinaryFile& file) {
    core::ShowStatusString(0, res::IDS_WORKING);
    ops::PictureInfo info;
    const ops::Result read = ops::ReadPicture(file, m_dibImage, &info);
    m_sourceFormat = info.format;
    m_strLoadError = read.message.reason;
    // The reader's warnings say that the file holds more than was read (pages after the first);
    // a file of 16-bit samples or with transparency holds more than the picture keeps. Save
    // then goes through Save As, so that it never writes the lesser picture over the file.
    m_bReadInPart = read.Succeeded() && (!info.warnings.empty() || info.bReduced);
    if (read.Succeeded()) {
        RebuildPalette();
        UpdateAllViews(nullptr, 0);
        core::ShowStatusString(0, res::IDS_READY);
        for (const std::string& warning : info.warnings) core::MessageBoxText(warning);
        return true;
    }
    core::MessageBoxText(read.message.Text());
    core::ShowStatusString(0, res::IDS_ERROR_LOADING_BITMAP);
    return false;
}

void CRastoDoc::RebuildPalette() {
    auto palette = std::make_unique<core::ImagePalette>();
    core::CreateImagePalette(*palette, m_dibImage);
    m_pPalette = std::move(palette);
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
    m_georef.reset();
    if (loaded) {
        const ops::GeorefLoad georef = ops::LoadGeoreferencing(path);
        m_georef = georef.georef;
        if (georef.warning) core::MessageBoxText(georef.warning->Text());
    }
    m_history.Clear();
    m_history.MarkSaved();
    if (!loaded && error)
        *error = m_sourceFormat == imageio::PictureFormat::Bmp ? "not a readable uncompressed BMP file" : m_strLoadError;
    SetPathName(path);
    return true;
}

bool CRastoDoc::OnSaveDocument(const std::string& path, std::string* error) {
    const ops::Result saved =
        ops::SavePicture(path, m_dibImage, [](unsigned statusId) { core::ShowStatusString(0, statusId); });
    if (!saved.Succeeded()) {
        // A name the picture may not take, or a file that could not even be opened for writing,
        // is told in the framework's own words; a write that did not reach the disk leaves the
        // old file there and says so in the message pane too.
        core::MessageBoxText(saved.message.Text());
        if (saved.message.id == res::IDS_ERROR_SAVING_BITMAP) core::ShowStatusString(0, res::IDS_ERROR_SAVING_BITMAP);
        if (error) {
            // The system's reason ("No space left on device"); a picture that cannot be written
            // at all (an empty one) has none of its own.
            const char* fallback = core::LoadResString(res::IDS_ERROR_SAVING_BITMAP);
            *error = !saved.message.reason.empty() ? saved.message.reason : fallback ? fallback : "";
        }
        // A picture that did not reach the disk stays modified, so closing still asks.
        return false;
    }
    SetPathName(path);
    SetModifiedFlag(false);
    m_history.MarkSaved();
    // The file now holds exactly the picture.
    m_bReadInPart = false;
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
    if (m_strPathName.empty() || IsReadOnlyFile(m_strPathName) || m_bReadInPart) return DoSaveAs();
    return OnSaveDocument(m_strPathName);
}

std::string CRastoDoc::ProposedSavePath() const { return m_strPathName.empty() ? GetTitle() + ".bmp" : m_strPathName; }

std::string CRastoDoc::GetTitle() const {
    return m_strPathName.empty() ? m_strTitle : std::filesystem::path(m_strPathName).filename().string();
}

bool CRastoDoc::DoSaveAs() {
    const std::optional<std::string> path = AfxGetApp()->m_chooseImageSavePath(ProposedSavePath());
    if (!path || path->empty()) return false;
    return OnSaveDocument(*path);
}

bool CRastoDoc::SaveModified() {
    if (IsModified()) {
        const MessageBoxAnswer answer =
            AskAboutFile(res::IDS_SAVE_CHANGES_QUERY_FMT, m_strPathName.empty() ? m_strTitle : m_strPathName);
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

void CRastoDoc::OnFileSaveWorldFile() {
    if (!m_georef) {
        core::MessageBoxString(res::IDS_GEOREF_NONE);
        return;
    }
    const char* filter = core::LoadResString(res::IDS_WORLD_FILE_FILTER);
    VectorFileDialog request{false, "wld", filter ? filter : ""};
    request.proposedPath = core::ProposedWorldFileName(GetPathName().empty() ? GetTitle() : GetPathName());
    const std::optional<std::string> path = AfxGetApp()->m_chooseVectorFile(request);
    if (!path) return;
    core::ShowStatusString(0, res::IDS_SAVING);
    const ops::Result written = ops::WriteWorldFile(*path, m_georef->transform);
    if (written.Succeeded()) {
        core::ShowStatusString(0, res::IDS_READY);
        return;
    }
    core::MessageBoxText(written.message.Text());
    core::ShowStatusString(0, res::IDS_ERROR_SAVING_WORLD_FILE);
}

void CRastoDoc::OnUpdateFileSaveWorldFile(CommandUi& ui) { ui.bEnabled = m_georef.has_value(); }

void CRastoDoc::OnFileOpenVector() { app::OnFileOpenVector(*this, AfxGetApp()->m_chooseVectorFile); }

bool CRastoDoc::BeginStep(unsigned commandId, StepParts parts, RowSpan rows) {
    if (m_history.Begin(*this, commandId, parts, rows)) return true;
    // The step cannot be kept: the user decides whether the command runs without one.
    const std::string text = core::FormattedMessage(res::IDS_UNDO_NO_ROOM_QUERY_FMT, StepName(commandId).c_str()).Text();
    return core::MessageBoxText(text, core::MessageBoxKind::YesNo) == MessageBoxAnswer::Yes;
}

void CRastoDoc::EndStep(bool changed, StepParts parts) {
    if (changed) m_history.Commit(*this, parts);
    else m_history.Abandon();
}

namespace {

// After a step was taken back or done again: every view and the histograms show the document.
void ShowRestored(CRastoDoc& doc) {
    doc.UpdateAllViews(nullptr, 0);
    doc.UpdateHistograms();
}

// "&Undo %s\tCtrl+Z" with the step's name, or the entry as the menu has it when none.
void NameStep(CommandUi& ui, unsigned formatId, unsigned commandId) {
    ui.bEnabled = commandId != 0;
    if (!commandId) return;
    // In the entry an ampersand of the name is written twice, as menus write a plain one.
    std::string name;
    for (const char c : CRastoDoc::StepName(commandId)) name += c == '&' ? std::string("&&") : std::string(1, c);
    ui.text = core::FormattedMessage(formatId, name.c_str()).Text();
}

}  // namespace

void CRastoDoc::OnEditUndo() {
    if (m_history.Undo(*this)) {
        ShowRestored(*this);
        core::ShowStatusString(0, res::IDS_READY);
    } else if (m_history.CanUndo()) {
        core::MessageBoxString(res::IDS_UNDO_NO_MEMORY);
    }
}

void CRastoDoc::OnEditRedo() {
    if (m_history.Redo(*this)) {
        ShowRestored(*this);
        core::ShowStatusString(0, res::IDS_READY);
    } else if (m_history.CanRedo()) {
        core::MessageBoxString(res::IDS_UNDO_NO_MEMORY);
    }
}

void CRastoDoc::OnUpdateEditUndo(CommandUi& ui) { NameStep(ui, res::IDS_UNDO_STEP_FMT, m_history.UndoCommand()); }
void CRastoDoc::OnUpdateEditRedo(CommandUi& ui) { NameStep(ui, res::IDS_REDO_STEP_FMT, m_history.RedoCommand()); }

std::string CRastoDoc::StepName(unsigned commandId) {
    const auto find = [commandId](const auto& self, std::span<const res::MenuItem> items) -> const char* {
        for (const res::MenuItem& item : items) {
            if (item.IsPopup()) {
                if (const char* text = self(self, item.items)) return text;
            } else if (!item.IsSeparator() && item.commandId == commandId) {
                return item.text;
            }
        }
        return nullptr;
    };
    const char* text = nullptr;
    for (const res::Menu& menu : res::AllMenus()) {
        for (const res::MenuItem& popup : menu.bar)
            if ((text = find(find, popup.items))) break;
        if (text) break;
    }
    // A command with no menu entry (the toolbar's pen) is called by its tool tip.
    std::string prompt;
    if (!text) {
        const char* loaded = core::LoadResString(commandId);
        prompt = loaded ? loaded : "";
        const size_t tip = prompt.find('\n');
        prompt = tip == std::string::npos ? prompt : prompt.substr(tip + 1);
        text = prompt.c_str();
    }
    std::string name;
    for (const char* c = text; *c && *c != '\t'; ++c) {
        if (*c == '&') {
            if (c[1] != '&') continue;
            ++c;  // "&&" is an ampersand
        }
        name += *c;
    }
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
    return name;
}

namespace {
using Entry = CommandEntry<CRastoDoc>;
constexpr std::array kDocumentCommands{
    Entry{res::ID_EDIT_UNDO, &CRastoDoc::OnEditUndo, &CRastoDoc::OnUpdateEditUndo},
    Entry{res::ID_EDIT_REDO, &CRastoDoc::OnEditRedo, &CRastoDoc::OnUpdateEditRedo},
    Entry{res::ID_FILE_SAVE_IMAGE, &CRastoDoc::OnFileSave, nullptr},
    Entry{res::ID_FILE_SAVE_IMAGE_AS, &CRastoDoc::OnFileSaveAs, nullptr},
    Entry{res::ID_FILE_SAVE_VECTOR_AS, &CRastoDoc::OnFileSaveVectorAs, nullptr},
    Entry{res::ID_FILE_OPEN_VECTOR, &CRastoDoc::OnFileOpenVector, nullptr},
    Entry{res::ID_FILE_SAVE_WORLD_FILE, &CRastoDoc::OnFileSaveWorldFile, &CRastoDoc::OnUpdateFileSaveWorldFile},
};
}  // namespace

bool CRastoDoc::OnClassCommand(unsigned id, CommandUi* ui) {
    return DispatchCommandTable<CRastoDoc>(*this, kDocumentCommands, id, ui);
}

}  // namespace rastovec::app
