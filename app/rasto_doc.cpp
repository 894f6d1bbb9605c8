// CRastoDoc: polyline operations, histograms and the storage of the picture.
#include "app/rasto_doc.h"

#include "core/shell.h"
#include "enhance/histogram.h"
#include "res/string_ids.h"

#include <algorithm>

namespace rastovec::app {

CRastoDoc::CRastoDoc() = default;

CRastoDoc::~CRastoDoc() {
    m_pPalette.reset();
    ClearPolylines();
}

int CRastoDoc::AddPolyline(const vector::PointList& points) {
    ++m_nLastFeatureId;
    m_polylines.push_back(std::make_unique<vector::CPolyline>(m_nLastFeatureId, points));
    return 1;
}

int CRastoDoc::AddPolylineWithId(int32_t id, const vector::PointList& points) {
    m_polylines.push_back(std::make_unique<vector::CPolyline>(id, points));
    return 1;
}

void CRastoDoc::AppendPolyline(std::unique_ptr<vector::CPolyline> polyline) {
    if (polyline) m_polylines.push_back(std::move(polyline));
}

void CRastoDoc::RemovePolylineById(int32_t id) {
    auto it = std::find_if(m_polylines.begin(), m_polylines.end(), [id](const auto& p) { return p->m_nID == id; });
    if (it == m_polylines.end()) return;
    m_polylines.erase(it);
    --m_nLastFeatureId;
}

void CRastoDoc::ClearPolylines() {
    m_polylines.clear();
    m_nLastFeatureId = 0;
    m_nLinesRemaining = 0;
    m_nLinesSaved = 0;
}

vector::CPolyline* CRastoDoc::FindPolylineById(int32_t id) const {
    for (const auto& p : m_polylines)
        if (p->m_nID == id) return p.get();
    return nullptr;
}

void CRastoDoc::UpdateHistograms() {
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
    if (m_dibImage.Read(file)) {
        auto palette = std::make_unique<core::ImagePalette>();
        core::CreateImagePalette(*palette, m_dibImage);
        m_pPalette = std::move(palette);
        if (onUpdateAllViews) onUpdateAllViews();
        core::ShowStatusString(0, res::IDS_READY);
        return true;
    }
    core::MessageBoxString(res::IDS_ERROR_LOADING_BITMAP_MSG);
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
    if (!loaded && error) *error = "not a readable uncompressed BMP file";
    SetPathName(path);
    return true;
}

bool CRastoDoc::OnSaveDocument(const std::string& path, std::string* error) {
    core::SafeSaveFile file;
    if (!file.Open(path)) {
        if (error) *error = file.LastError();
        return false;
    }
    bool ok = SaveImage(file);
    if (ok && !file.Commit()) {
        // The bytes did not reach the disk: the old file is still there, say so.
        if (error) *error = file.LastError();
        core::MessageBoxString(res::IDS_ERROR_SAVING_BITMAP);
        core::ShowStatusString(0, res::IDS_ERROR_SAVING_BITMAP);
        ok = false;
    }
    if (!ok) {
        // A picture that did not reach the disk stays modified, so closing still asks.
        file.Discard();
        return false;
    }
    SetPathName(path);
    SetModifiedFlag(false);
    return true;
}

}  // namespace rastovec::app
