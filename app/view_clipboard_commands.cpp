// CRastoView: Copy, Cut and Paste (57634, 57635, 57637) through the application's clipboard.
#include "app/rasto_app.h"
#include "app/rasto_doc.h"
#include "app/rasto_view.h"
#include "core/message.h"
#include "core/shell.h"
#include "res/string_ids.h"
#include "vectorio/clipboard_text.h"

#include <algorithm>
#include <memory>

namespace rastovec::app {

namespace {

void ShowCount(unsigned formatId, size_t count) {
    core::ShowStatusText(0, "%s", core::FormattedMessage(formatId, static_cast<int>(count)).Text().c_str());
}

// Every polyline whose ID is selected, in array order (an ID may have several).
std::vector<const vector::CPolyline*> SelectedLines(const CRastoDoc& doc, const std::vector<int32_t>& ids) {
    std::vector<const vector::CPolyline*> lines;
    for (const auto& polyline : doc.m_polylines)
        if (std::find(ids.begin(), ids.end(), polyline->m_nID) != ids.end()) lines.push_back(polyline.get());
    return lines;
}

}  // namespace

void CRastoView::OnEditCopy() {
    CRastoApp& app = *AfxGetApp();
    const std::vector<const vector::CPolyline*> lines = SelectedLines(m_document, m_selectedIds);
    ClipboardContent content;
    if (!lines.empty()) {
        const core::DibImage& image = m_document.m_dibImage;
        content.svg = vectorio::SvgText(lines, {static_cast<double>(image.GetWidth()), static_cast<double>(image.GetHeight())});
        content.text = vectorio::ArcText(lines);
        app.m_putOnClipboard(content);
        ShowCount(res::IDS_COPIED_LINES_FMT, lines.size());
        return;
    }
    if (m_document.m_dibImage.IsEmpty()) return;
    auto picture = std::make_shared<core::DibImage>();
    if (!picture->CopyFrom(m_document.m_dibImage)) {
        core::MessageBoxString(res::IDS_COPY_NO_MEMORY);
        return;
    }
    content.picture = std::move(picture);
    app.m_putOnClipboard(content);
    core::ShowStatusString(0, res::IDS_COPIED_PICTURE);
}

void CRastoView::OnEditCut() {
    const std::vector<const vector::CPolyline*> lines = SelectedLines(m_document, m_selectedIds);
    if (lines.empty()) return;
    const core::DibImage& image = m_document.m_dibImage;
    ClipboardContent content;
    content.svg = vectorio::SvgText(lines, {static_cast<double>(image.GetWidth()), static_cast<double>(image.GetHeight())});
    content.text = vectorio::ArcText(lines);
    const size_t count = lines.size();
    if (!m_document.BeginStep(res::ID_EDIT_CUT, StepParts::Vectors)) return;
    AfxGetApp()->m_putOnClipboard(content);
    // Each selected ID as often as it has polylines, so that every one of them goes.
    std::vector<int32_t> ids;
    for (const vector::CPolyline* line : lines) ids.push_back(line->m_nID);
    m_document.RemovePolylinesById(ids);
    m_document.SetVectorsModifiedFlag();
    m_document.EndStep(true, StepParts::Vectors);
    m_selectedIds.clear();
    InvalidateAllViews();
    ShowCount(res::IDS_CUT_LINES_FMT, count);
}

void CRastoView::OnEditPaste() {
    CRastoApp& app = *AfxGetApp();
    const ClipboardContent content = app.m_takeFromClipboard();
    // Our own SVG first (its coordinates have three decimals, ARC's two), then any text.
    vectorio::VectorTextRead read;
    for (const std::string* text : {&content.svg, &content.text}) {
        if (text->empty()) continue;
        read = vectorio::ReadVectorText(*text);
        if (read.status != vectorio::VectorTextStatus::NoLines) break;
    }
    // SVG has no place for elevations: a copy of ours carries them in its ARC text, line for line.
    if (read.status == vectorio::VectorTextStatus::Read && !content.svg.empty() && !content.text.empty()) {
        const vectorio::VectorTextRead arc = vectorio::ReadVectorText(content.text);
        if (arc.lines.size() == read.lines.size()) read.elevations = arc.elevations;
    }
    if (read.status == vectorio::VectorTextStatus::Malformed) {
        core::MessageBoxText(core::FormattedMessage(res::IDS_PASTE_MALFORMED_FMT, static_cast<int>(read.nLine)).Text());
        return;
    }
    if (read.status == vectorio::VectorTextStatus::NoLines) {
        if (content.picture && !content.picture->IsEmpty()) {
            core::DibImage picture;
            if (!picture.CopyFrom(*content.picture)) {
                core::MessageBoxString(res::IDS_COPY_NO_MEMORY);
                return;
            }
            app.OpenDocumentFromPicture(std::move(picture));
            return;
        }
        core::MessageBoxString(res::IDS_PASTE_NOTHING);
        return;
    }
    if (!m_document.BeginStep(res::ID_EDIT_PASTE, StepParts::Vectors)) return;
    // New IDs from the document's counter; each polyline's vertices in the text's order (the
    // construction puts the points it is given into its list last to first).
    std::vector<int32_t> added;
    for (size_t i = 0; i < read.lines.size(); ++i) {
        vector::PointBuffer buffer;
        for (auto it = read.lines[i].rbegin(); it != read.lines[i].rend(); ++it) buffer.Add(it->first, it->second);
        const int made = m_document.AddPolyline(buffer.View());
        if (made && i < read.elevations.size() && read.elevations[i])
            m_document.m_polylines.back()->SetZ(*read.elevations[i]);
        added.push_back(m_document.m_nLastFeatureId);
    }
    m_document.SetVectorsModifiedFlag();
    m_document.EndStep(true, StepParts::Vectors);
    m_selectedIds = added;  // what was pasted is selected, to move on with
    InvalidateAllViews();
    ShowCount(res::IDS_PASTED_LINES_FMT, read.lines.size());
}

void CRastoView::OnUpdateEditCopy(CommandUi& ui) { ui.bEnabled = !m_selectedIds.empty() || !m_document.m_dibImage.IsEmpty(); }
void CRastoView::OnUpdateEditCut(CommandUi& ui) { ui.bEnabled = !m_selectedIds.empty(); }

}  // namespace rastovec::app
