// CRastoView: elevations of contour lines (Assign Elevation with its numbering by clicks, Show
// Elevation) and Query Line Info with its information tool window.
#include "app/elevation_dlg.h"
#include "app/line_info.h"
#include "app/rasto_view.h"
#include "core/message.h"
#include "core/shell.h"
#include "ops/elevation_ops.h"
#include "res/string_ids.h"
#include "vector/selection.h"

#include <algorithm>
#include <cstdint>

namespace rastovec::app {

namespace {

// These commands give contour lines their elevations and show a line's data, either at once or
// through a mouse mode. Assign Elevation writes to the selected polylines in one history step;
// with none selected it arms a pick mode, and later clicks number one line each. The clicks share
// m_linePick, which decides what a click does, and m_dElevation with m_dElevationStep, which carry
// the next value from click to click. A right button release ends the mode.
void ShowStatusMessage(const core::Message& message) { core::ShowStatusText(0, "%s", message.Text().c_str()); }

// The polylines the selection names: an ID may have several polylines, or none left.
int64_t SelectedPolylines(const CRastoDoc& doc, const std::vector<int32_t>& ids) {
    // Counts polylines, not IDs: one selected ID shared by two polylines gives 2, and an ID with
    // no polyline left gives 0, which sends Assign Elevation to numbering by clicks.
    return std::count_if(doc.m_polylines.begin(), doc.m_polylines.end(), [&ids](const auto& polyline) {
        return std::find(ids.begin(), ids.end(), polyline->m_nID) != ids.end();
    });
}

}  // namespace

void CRastoView::OnVectorAssignElevation() {
    if (m_document.m_polylines.empty()) {
        core::ShowStatusString(0, res::IDS_NO_VECTOR_DATA);
        return;
    }
    CElevationDlg dialog;
    dialog.m_dElevation = m_dElevation;
    dialog.m_dStep = m_dElevationStep;
    dialog.m_nSelected = SelectedPolylines(m_document, m_selectedIds);
    if (GetDialogHost().DoModal(dialog) != IDOK) return;
    // Stored only after OK, so a cancelled dialog leaves the view's elevation and step as they
    // were.
    m_dElevation = dialog.m_dElevation;
    m_dElevationStep = dialog.m_dStep;
    const std::string z = ops::ElevationText(m_dElevation);
    if (dialog.m_nSelected > 0) {
        if (!m_document.BeginStep(res::ID_VECTOR_ASSIGN_ELEVATION, StepParts::Vectors)) return;
        const int64_t given = ops::AssignElevation(m_document, m_selectedIds, m_dElevation);
        // The step opened above must be closed even when no line was given the elevation; the flag
        // says whether anything changed.
        m_document.EndStep(given > 0, StepParts::Vectors);
        InvalidateAllViews();
        ShowStatusMessage(core::FormattedMessage(res::IDS_ELEVATION_ASSIGNED_FMT, z.c_str(), static_cast<int>(given)));
        return;
    }
    ArmLinePick(LinePick::Contour);  // numbering by clicks
    ShowStatusMessage(core::FormattedMessage(res::IDS_CONTOUR_MODE_FMT, z.c_str()));
}

void CRastoView::OnViewShowElevation() {
    m_bShowElevation = !m_bShowElevation;
    Invalidate();
}

void CRastoView::OnUpdateViewShowElevation(CommandUi& ui) { ui.bChecked = m_bShowElevation != 0; }

void CRastoView::ArmLinePick(LinePick pick) {
    // Every other mouse mode ends.
    m_bZoomMode = 0;
    m_bPenMode = 0;
    m_bSelectMode = 0;
    m_brushTool = BrushTool::None;
    m_linePick = pick;
}

void CRastoView::OnVectorQueryLineInfo() {
    ArmLinePick(LinePick::Query);
    core::ShowStatusString(0, res::IDS_QUERY_LINE_MODE);
}

void CRastoView::OnLinePickClick(ViewPoint windowPoint) {
    const ViewPoint at = PickPointAt(windowPoint);
    // Any mode other than Query falls through to numbering, so this must be called only while a
    // pick is armed.
    if (m_linePick == LinePick::Query) {
        const size_t nearest = vector::FindNearestPolylineIndex(m_document.m_polylines, at.x, at.y);
        if (nearest == SIZE_MAX) return;
        core::GetPlatform().ShowInfoWindow(core::MessageOf(res::IDS_LINE_INFO_TITLE).Text(),
                                           LineInfoRows(m_document, *m_document.m_polylines[nearest]));
        return;
    }
    // Contour numbering: the nearest line gets the elevation, one step of the history each.
    if (!m_document.BeginStep(res::ID_VECTOR_ASSIGN_ELEVATION, StepParts::Vectors)) return;
    const size_t given = ops::ElevateNearest(m_document, at.x, at.y, m_dElevation);
    m_document.EndStep(given != SIZE_MAX, StepParts::Vectors);
    if (given == SIZE_MAX) return;
    const int32_t id = m_document.m_polylines[given]->m_nID;
    const std::string z = ops::ElevationText(m_dElevation);
    // Advances only after a hit, and after z was formatted: at 100 with step 5 the status shows
    // 100 for this line and 105 for the next.
    m_dElevation += m_dElevationStep;
    InvalidateAllViews();
    ShowStatusMessage(core::FormattedMessage(res::IDS_CONTOUR_LINE_FMT, static_cast<int>(id), z.c_str(),
                                             ops::ElevationText(m_dElevation).c_str()));
}

void CRastoView::OnLinePickRightButtonUp() {
    // Copied before the reset, because the closing text depends on which mode ended.
    const LinePick ended = m_linePick;
    m_linePick = LinePick::None;
    core::ShowStatusString(0, ended == LinePick::Contour ? res::IDS_CONTOUR_MODE_ENDED : res::IDS_QUERY_LINE_MODE_ENDED);
}

}  // namespace rastovec::app
