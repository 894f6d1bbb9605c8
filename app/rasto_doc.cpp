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

int CRastoDoc::AddPolyline(const vector::PointList& points) {
    ++m_nLastFeatureId;
    m_polylines.push_back(std::make_unique<vector::CPolyline>(m_nLastFeatureId, points));
    NoteAppended();
    m_bVectorsModified = true;
    return 1;
}

int CRastoDoc::AddPolylineWithId(int32_t id, const vector::PointList& points) {
    m_polylines.push_back(std::make_unique<vector::CPolyline>(id, points));
    NoteAppended();
    m_bVectorsModified = true;
    return 1;
}

void CRastoDoc::AppendPolyline(std::unique_ptr<vector::CPolyline> polyline) {
    if (!polyline) return;
    m_polylines.push_back(std::move(polyline));
    NoteAppended();
    m_bVectorsModified = true;
}

void CRastoDoc::RemovePolylineById(int32_t id) {
    SweepMarkedPolylines();
    const size_t position = FirstPositionOf(id);
    if (position == m_polylines.size()) return;
    m_polylines.erase(m_polylines.begin() + static_cast<std::ptrdiff_t>(position));
    DropIdIndex();  // every later polyline moved down one place
    --m_nLastFeatureId;
    m_bVectorsModified = true;
}

size_t CRastoDoc::RemovePolylinesById(const std::vector<int32_t>& ids) {
    SweepMarkedPolylines();
    if (ids.empty() || m_polylines.empty()) return 0;
    // How many times each ID is asked for: that many of its first polylines go.
    std::vector<int32_t> asked = ids;
    std::sort(asked.begin(), asked.end());
    std::vector<std::pair<int32_t, size_t>> quota;  // sorted by ID
    for (size_t i = 0; i < asked.size();) {
        size_t j = i;
        while (j < asked.size() && asked[j] == asked[i]) ++j;
        quota.emplace_back(asked[i], j - i);
        i = j;
    }
    size_t kept = 0;
    for (size_t i = 0; i < m_polylines.size(); ++i) {
        const int32_t id = m_polylines[i]->m_nID;
        auto it = std::lower_bound(quota.begin(), quota.end(), id, [](const auto& q, int32_t v) { return q.first < v; });
        if (it != quota.end() && it->first == id && it->second > 0) {
            --it->second;
            m_polylines[i].reset();
            continue;
        }
        if (kept != i) m_polylines[kept] = std::move(m_polylines[i]);
        ++kept;
    }
    const size_t removed = m_polylines.size() - kept;
    m_polylines.resize(kept);
    if (removed == 0) return 0;
    DropIdIndex();
    m_nLastFeatureId -= static_cast<int32_t>(removed);
    m_bVectorsModified = true;
    return removed;
}

void CRastoDoc::ClearPolylines() {
    m_markedSlots.clear();
    if (!m_polylines.empty()) m_bVectorsModified = true;
    m_polylines.clear();
    DropIdIndex();
    m_nLastFeatureId = 0;
    m_nLinesRemaining = 0;
    m_nLinesSaved = 0;
}

vector::CPolyline* CRastoDoc::FindPolylineById(int32_t id) const {
    const size_t position = FirstPositionOf(id);
    return position < m_polylines.size() ? m_polylines[position].get() : nullptr;
}

void CRastoDoc::MarkPolylineRemoved(size_t index) {
    if (index >= m_polylines.size()) return;
    m_markedSlots.push_back(index);
    DropIdIndex();  // the slot may hold the first polyline of its ID
}

void CRastoDoc::SweepMarkedPolylines() {
    if (m_markedSlots.empty()) return;
    std::vector<char> marked(m_polylines.size(), 0);
    for (const size_t slot : m_markedSlots)
        if (slot < marked.size()) marked[slot] = 1;
    m_markedSlots.clear();
    size_t kept = 0;
    for (size_t i = 0; i < m_polylines.size(); ++i) {
        if (marked[i]) {
            m_polylines[i].reset();
            continue;
        }
        if (kept != i) m_polylines[kept] = std::move(m_polylines[i]);
        ++kept;
    }
    m_polylines.resize(kept);
    DropIdIndex();
    m_bVectorsModified = true;
}

// ---- the ID index ---------------------------------------------------------------------------

void CRastoDoc::BuildIdIndex() const {
    std::vector<char> marked;
    if (!m_markedSlots.empty()) {
        marked.assign(m_polylines.size(), 0);
        for (const size_t slot : m_markedSlots)
            if (slot < marked.size()) marked[slot] = 1;
    }
    m_idIndex.clear();
    m_idIndex.reserve(m_polylines.size());
    bool sorted = true;
    for (size_t i = 0; i < m_polylines.size(); ++i) {
        if (!marked.empty() && marked[i]) continue;
        const int32_t id = m_polylines[i]->m_nID;
        if (!m_idIndex.empty() && id <= m_idIndex.back().nId) sorted = false;
        m_idIndex.push_back({id, i});
    }
    // Traced and read polylines come in rising ID order, which needs no sort. Otherwise the
    // sort by (ID, position) brings each ID's first polyline to the front of its run.
    if (!sorted) {
        std::sort(m_idIndex.begin(), m_idIndex.end(), [](const IdSlot& a, const IdSlot& b) {
            return a.nId != b.nId ? a.nId < b.nId : a.nPosition < b.nPosition;
        });
        const auto last = std::unique(m_idIndex.begin(), m_idIndex.end(),
                                      [](const IdSlot& a, const IdSlot& b) { return a.nId == b.nId; });
        m_idIndex.erase(last, m_idIndex.end());
    }
    m_bIdIndexValid = true;
}

void CRastoDoc::NoteAppended() {
    if (!m_bIdIndexValid) return;
    const size_t position = m_polylines.size() - 1;
    const int32_t id = m_polylines[position]->m_nID;
    if (m_idIndex.empty() || id > m_idIndex.back().nId) {
        m_idIndex.push_back({id, position});
        return;
    }
    // An ID already indexed keeps its first polyline; a new one inside the range is sorted
    // in at the next lookup.
    const auto it = std::lower_bound(m_idIndex.begin(), m_idIndex.end(), id,
                                     [](const IdSlot& s, int32_t v) { return s.nId < v; });
    if (it == m_idIndex.end() || it->nId != id) DropIdIndex();
}

size_t CRastoDoc::FirstPositionOf(int32_t id) const {
    if (!m_bIdIndexValid) BuildIdIndex();
    const auto it = std::lower_bound(m_idIndex.begin(), m_idIndex.end(), id,
                                     [](const IdSlot& s, int32_t v) { return s.nId < v; });
    return it != m_idIndex.end() && it->nId == id ? it->nPosition : m_polylines.size();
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
