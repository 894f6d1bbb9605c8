// CRastoView: the vector editing commands — picking and the selection commands, polyline to
// straight line with its option dialog, and spline smoothing — with their repaint requests,
// status texts and questions.
#include "app/rasto_view.h"

#include "app/rasto_app.h"
#include "app/straight_dlg.h"
#include "core/shell.h"
#include "res/string_ids.h"
#include "ops/line_ops.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace rastovec::app {

namespace {

using core::MessageBoxAnswer;
using core::MessageBoxKind;

// Truncation toward zero into the 32-bit range; coordinates read from a file can be far
// outside any window, and NaN has no position at all.
int32_t TruncateToInt(double value) {
    if (std::isnan(value)) return 0;
    constexpr double kLow = std::numeric_limits<int32_t>::min();
    constexpr double kHigh = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(std::trunc(value), kLow, kHigh));
}

// A status text with one number in it, from a format of the string table.
void ShowStatusNumber(unsigned formatId, int value) {
    if (const char* format = core::LoadResString(formatId)) core::ShowStatusText(0, format, value);
}

// A question with one number in it, from a format of the string table.
MessageBoxAnswer AskNumber(unsigned formatId, int value, MessageBoxKind kind) {
    const char* format = core::LoadResString(formatId);
    return core::MessageBoxText(format ? core::FormatText(format, value) : std::string(), kind);
}

}  // namespace

bool CRastoView::IsSelected(int32_t id) const {
    return std::find(m_selectedIds.begin(), m_selectedIds.end(), id) != m_selectedIds.end();
}

// The window rectangle that shows a polyline's bounding rectangle widened by `margin` image
// pixels on each side: scaled by the view's drawing scale, truncated, then moved by the scroll
// position.
static CRastoView::ViewRect PolylineRepaintRect(const vector::CPolyline& polyline, double margin, double scale,
                                                CRastoView::ViewPoint scroll) {
    const double z = scale;
    CRastoView::ViewRect rect;
    rect.left = TruncateToInt((polyline.m_dMinX - margin) * z) - scroll.x;
    rect.top = TruncateToInt((polyline.m_dMinY - margin) * z) - scroll.y;
    rect.right = TruncateToInt((polyline.m_dMaxX + margin) * z) - scroll.x;
    rect.bottom = TruncateToInt((polyline.m_dMaxY + margin) * z) - scroll.y;
    return rect;
}

// ---- selection ------------------------------------------------------------------------

CRastoView::ViewPoint CRastoView::PickPointAt(ViewPoint windowPoint) const {
    // Window to view coordinates, then to image pixels by the drawing's scale.
    const double viewX = static_cast<double>(windowPoint.x) + m_ptScroll.x;
    const double viewY = static_cast<double>(windowPoint.y) + m_ptScroll.y;
    const double scale = ImageScale();
    return {TruncateToInt(viewX / scale), TruncateToInt(viewY / scale)};
}

void CRastoView::OnSelectionClick(ViewPoint windowPoint) {
    core::ShowStatusString(0, res::IDS_SELECT_LINE_BY_MOUSE);
    const ViewPoint at = PickPointAt(windowPoint);
    const int32_t id = ops::PickPolyline(m_document, at.x, at.y);
    if (id == vector::kNoHitId) return;
    if (IsSelected(id)) {
        ShowStatusNumber(res::IDS_FEATURE_ALREADY_SELECTED_FMT, id);
        return;
    }
    m_selectedIds.push_back(id);
    ShowStatusNumber(res::IDS_SELECTED_FEATURE_FMT, id);
    if (const vector::CPolyline* polyline = m_document.FindPolylineById(id))
        InvalidateRect(PolylineRepaintRect(*polyline, 3.0, ImageScale(), m_ptScroll));
}

void CRastoView::OnSelectionRightButtonUp() {
    m_bSelectMode = 0;
    ShowStatusNumber(res::IDS_SELECTION_MODE_FMT, 0);
}

void CRastoView::OnSelectByCursor() {
    m_bZoomMode = 0;
    m_bPenMode = 0;
    m_brushTool = BrushTool::None;
    m_linePick = LinePick::None;
    m_bSelectMode = 1;
    core::ShowStatusString(0, res::IDS_SELECT_LINE_BY_MOUSE);
}

void CRastoView::OnClearSelect() {
    if (m_selectedIds.empty()) return;
    if (core::MessageBoxString(res::IDS_CLEAR_SELECTION_QUERY, MessageBoxKind::YesNo) != MessageBoxAnswer::Yes) return;
    core::ShowStatusString(0, res::IDS_WORKING);
    m_selectedIds.clear();
    Invalidate();
    core::ShowStatusString(0, res::IDS_CLEAR_SELECT_DONE);
}

void CRastoView::OnSelectAll() {
    if (m_document.m_polylines.empty()) {
        core::ShowStatusString(0, res::IDS_NOTHING_TO_SELECT);
        return;
    }
    core::ShowStatusString(0, res::IDS_WORKING);
    m_selectedIds = ops::AllIds(m_document);
    core::ShowStatusString(0, res::IDS_SELECT_ALL_DONE);
    Invalidate();
}

void CRastoView::OnDeleteSelected() {
    if (m_document.m_polylines.empty()) {
        core::ShowStatusString(0, res::IDS_NOTHING_TO_DELETE);
        return;
    }
    if (m_selectedIds.empty()) {
        core::ShowStatusString(0, res::IDS_NOTHING_TO_SELECT);
        return;
    }
    if (core::MessageBoxString(res::IDS_DELETE_SELECTED_QUERY, MessageBoxKind::YesNo) != MessageBoxAnswer::Yes) return;
    if (!m_document.BeginStep(res::ID_VECTOR_DELETE_SELECTED, StepParts::Vectors)) return;
    core::ShowStatusString(0, res::IDS_WORKING);
    const size_t before = m_document.m_polylines.size();
    ops::DeleteSelected(m_document, m_selectedIds);  // RemovePolylineById for each, in one pass
    m_document.EndStep(m_document.m_polylines.size() != before, StepParts::Vectors);
    m_selectedIds.clear();
    InvalidateAllViews();
    core::ShowStatusString(0, res::IDS_DELETE_SELECTED_DONE);
}

void CRastoView::OnUnselect() {
    if (m_selectedIds.empty()) return;
    core::ShowStatusString(0, res::IDS_WORKING);
    const int32_t id = m_selectedIds.back();
    m_selectedIds.pop_back();
    const vector::CPolyline* polyline = m_document.FindPolylineById(id);
    if (!polyline) return;  // the status keeps "Working..."
    InvalidateRect(PolylineRepaintRect(*polyline, 2.0, ImageScale(), m_ptScroll));
    ShowStatusNumber(res::IDS_UNSELECT_DONE_FMT, id);
}

// ---- polyline to straight line --------------------------------------------------------

void CRastoView::OnPolyToStraight() {
    if (m_selectedIds.empty()) {
        core::ShowStatusString(0, res::IDS_SELECT_POLYLINE_FIRST);
        return;
    }
    core::ShowStatusString(0, res::IDS_WORKING);
    const CRastoApp& app = *AfxGetApp();
    const bool forced = app.m_nStraightMode == 1;
    if (forced && core::MessageBoxString(res::IDS_STRAIGHT_FORCED_QUERY, MessageBoxKind::YesNo) != MessageBoxAnswer::Yes)
        return;  // the status keeps "Working..."
    // The selection stays as it is: the straight lines carry the selected IDs. Each converted
    // polyline repaints where it was, in this window at its zoom and in the others at theirs.
    ViewRect rect;
    ops::EditHooks hooks;
    bool proposed = false;
    hooks.confirm = [&proposed](int32_t id) {
        proposed = true;
        const MessageBoxAnswer answer = AskNumber(res::IDS_STRAIGHT_CANDIDATE_QUERY_FMT, id, MessageBoxKind::YesNoCancel);
        if (answer == MessageBoxAnswer::Yes) return ops::Answer::Yes;
        core::ShowStatusString(0, res::IDS_CANCELLED);
        return answer == MessageBoxAnswer::No ? ops::Answer::No : ops::Answer::Stop;
    };
    hooks.before = [this, &rect](const vector::CPolyline& old) { rect = PolylineRepaintRect(old, 2.0, ImageScale(), m_ptScroll); };
    hooks.after = [this, &rect](int32_t) {
        InvalidateRect(rect);
        m_document.UpdateAllViews(this, 0);  // the other windows show the polyline at their own zoom
        core::ShowStatusString(0, res::IDS_POLY_TO_STRAIGHT_DONE);
    };
    const ops::StraightenSettings settings{forced ? ops::StraightMode::Forced : ops::StraightMode::ProgramDecides,
                                           app.m_fStraightTolerance};
    if (!m_document.BeginStep(res::ID_VECTOR_POLY_TO_STRAIGHT, StepParts::Vectors)) return;
    const ops::Result result = ops::Straighten(m_document, m_selectedIds, settings, hooks);
    m_document.EndStep(result.nCount > 0, StepParts::Vectors);
    // Every answer and every conversion leaves its own text; a run that proposed and converted
    // nothing would leave "Working..." behind, though the command is over.
    if (!proposed && result.nCount == 0 && result.outcome == ops::Outcome::Done)
        core::ShowStatusString(0, res::IDS_READY);
}

void CRastoView::OnStraightOption() {
    CRastoApp& app = *AfxGetApp();
    CStraightDlg dialog(app);
    dialog.m_fTolerance = app.m_fStraightTolerance;
    if (GetDialogHost().DoModal(dialog) == IDOK) app.m_fStraightTolerance = dialog.m_fTolerance;
}

// ---- spline smoothing -----------------------------------------------------------------

void CRastoView::OnSplineSmooth() {
    if (m_selectedIds.empty()) return;
    core::ShowStatusString(0, res::IDS_WORKING);
    ViewRect rect;
    ops::EditHooks hooks;
    hooks.before = [this, &rect](const vector::CPolyline& old) { rect = PolylineRepaintRect(old, 2.0, ImageScale(), m_ptScroll); };
    hooks.after = [this, &rect](int32_t) {
        InvalidateRect(rect);
        InvalidateAllViews();
        core::ShowStatusString(0, res::IDS_BEZIER_DONE);
    };
    if (!m_document.BeginStep(res::ID_VECTOR_SPLINE_SMOOTH, StepParts::Vectors)) return;
    const ops::Result result = ops::Spline(m_document, m_selectedIds, hooks);
    m_document.EndStep(result.nCount > 0, StepParts::Vectors);
}

}  // namespace rastovec::app
