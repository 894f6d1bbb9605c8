// CRastoView: the vector editing commands — picking and the selection commands, polyline to
// straight line with its option dialog, and spline smoothing — with their repaint requests,
// status texts and questions.
#include "app/rasto_view.h"

#include "app/rasto_app.h"
#include "app/straight_dlg.h"
#include "core/shell.h"
#include "res/string_ids.h"
#include "vector/poly_geometry.h"
#include "vector/selection.h"
#include "vector/straighten.h"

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

enum class StraightenStep { Next, Stop };

}  // namespace

bool CRastoView::IsSelected(int32_t id) const {
    return std::find(m_selectedIds.begin(), m_selectedIds.end(), id) != m_selectedIds.end();
}

// The window rectangle that shows a polyline's bounding rectangle widened by `margin` image
// pixels on each side: scaled by the zoom, truncated, then moved by the scroll position.
static CRastoView::ViewRect PolylineRepaintRect(const vector::CPolyline& polyline, double margin, float zoom,
                                                CRastoView::ViewPoint scroll) {
    const double z = zoom;
    CRastoView::ViewRect rect;
    rect.left = TruncateToInt((polyline.m_dMinX - margin) * z) - scroll.x;
    rect.top = TruncateToInt((polyline.m_dMinY - margin) * z) - scroll.y;
    rect.right = TruncateToInt((polyline.m_dMaxX + margin) * z) - scroll.x;
    rect.bottom = TruncateToInt((polyline.m_dMaxY + margin) * z) - scroll.y;
    return rect;
}

// ---- selection ------------------------------------------------------------------------

void CRastoView::OnSelectionClick(ViewPoint windowPoint) {
    core::ShowStatusString(0, res::IDS_SELECT_LINE_BY_MOUSE);
    // Window to view coordinates, then to image pixels.
    const double viewX = static_cast<double>(windowPoint.x) + m_ptScroll.x;
    const double viewY = static_cast<double>(windowPoint.y) + m_ptScroll.y;
    const int32_t x = TruncateToInt(viewX / static_cast<double>(m_fZoom));
    const int32_t y = TruncateToInt(viewY / static_cast<double>(m_fZoom));
    const int32_t id = vector::FindNearestPolyline(m_document.m_polylines, x, y);
    if (id == vector::kNoHitId) return;
    if (IsSelected(id)) {
        ShowStatusNumber(res::IDS_FEATURE_ALREADY_SELECTED_FMT, id);
        return;
    }
    m_selectedIds.push_back(id);
    ShowStatusNumber(res::IDS_SELECTED_FEATURE_FMT, id);
    if (const vector::CPolyline* polyline = m_document.FindPolylineById(id))
        InvalidateRect(PolylineRepaintRect(*polyline, 3.0, m_fZoom, m_ptScroll));
}

void CRastoView::OnSelectionRightButtonUp() {
    m_bSelectMode = 0;
    ShowStatusNumber(res::IDS_SELECTION_MODE_FMT, 0);
}

void CRastoView::OnSelectByCursor() {
    m_bZoomMode = 0;
    m_bPenMode = 0;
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
    m_selectedIds.clear();
    for (const auto& polyline : m_document.m_polylines) m_selectedIds.push_back(polyline->m_nID);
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
    core::ShowStatusString(0, res::IDS_WORKING);
    m_document.RemovePolylinesById(m_selectedIds);  // RemovePolylineById for each, in one pass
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
    InvalidateRect(PolylineRepaintRect(*polyline, 2.0, m_fZoom, m_ptScroll));
    ShowStatusNumber(res::IDS_UNSELECT_DONE_FMT, id);
}

// ---- polyline to straight line --------------------------------------------------------

namespace {

// One run of the command over the selection. Each selected ID takes the front of its queue of
// array positions, so nothing scans the array. A converted polyline is only marked in its slot
// (left without vertices, it draws nothing) and the straight line goes on the end of the array
// and of its ID's queue; the marked slots leave the array in one sweep when the run ends, which
// leaves the array as taking each slot out at once would have. The array keeps its length
// through the command (each conversion takes one polyline out and puts one in), so every
// polyline the queues hold lies within the positions the command looks at.
class StraightenRun {
public:
    StraightenRun(CRastoView& view, CRastoDoc& doc, bool forced, float tolerance)
        : m_view(view), m_doc(doc), m_queues(doc.m_polylines), m_bForced(forced), m_fTolerance(tolerance) {}
    ~StraightenRun() { m_doc.SweepMarkedPolylines(); }
    StraightenRun(const StraightenRun&) = delete;
    StraightenRun& operator=(const StraightenRun&) = delete;

    // One selected ID: the first of its polylines that has vertices (forced) or the first
    // candidate, asking first (the program decides). What is passed over stays passed over:
    // a polyline without vertices never gains any, and a non-candidate never changes while
    // the command runs.
    StraightenStep Step(int32_t id) {
        for (size_t position; (position = m_queues.Front(id)) != vector::CIdQueues::npos;) {
            if (position >= m_doc.m_polylines.size()) {  // the array was emptied meanwhile
                m_queues.PopFront(id);
                continue;
            }
            const vector::CPolyline& polyline = *m_doc.m_polylines[position];
            // A polyline without vertices has no ends to join; it is passed over.
            if (polyline.Vertices().empty() || (!m_bForced && !vector::IsStraightCandidate(polyline, m_fTolerance))) {
                m_queues.PopFront(id);
                continue;
            }
            if (!m_bForced) {
                const MessageBoxAnswer answer =
                    AskNumber(res::IDS_STRAIGHT_CANDIDATE_QUERY_FMT, id, MessageBoxKind::YesNoCancel);
                if (answer != MessageBoxAnswer::Yes) {
                    core::ShowStatusString(0, res::IDS_CANCELLED);
                    return answer == MessageBoxAnswer::No ? StraightenStep::Next : StraightenStep::Stop;
                }
            }
            m_queues.PopFront(id);
            ConvertAt(position);
            return StraightenStep::Next;
        }
        return StraightenStep::Next;
    }

private:
    // Replaces the polyline at array position `index` by its straight line (appended at the
    // end with the same ID) and repaints where the old one was.
    void ConvertAt(size_t index) {
        vector::CPolyline& old = *m_doc.m_polylines[index];
        const CRastoView::ViewRect rect = PolylineRepaintRect(old, 2.0, m_view.m_fZoom, m_view.m_ptScroll);
        vector::ConvertToStraight(old, [this](int32_t id, const vector::PointList& points) {
            const int result = m_doc.AddPolylineWithId(id, points);
            m_queues.PushBack(id, m_doc.m_polylines.size() - 1);
            return result;
        });
        m_doc.MarkPolylineRemoved(index);
        m_view.InvalidateRect(rect);
        m_doc.UpdateAllViews(&m_view, 0);  // the other windows show the polyline at their own zoom
        core::ShowStatusString(0, res::IDS_POLY_TO_STRAIGHT_DONE);
    }

    CRastoView& m_view;
    CRastoDoc& m_doc;
    vector::CIdQueues m_queues;
    bool m_bForced;
    float m_fTolerance;
};

}  // namespace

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
    // The selection stays as it is: the straight lines carry the selected IDs. The loop runs
    // over a copy, since questions and repaints hand control to the desktop meanwhile.
    const std::vector<int32_t> selected = m_selectedIds;
    StraightenRun run(*this, m_document, forced, app.m_fStraightTolerance);
    for (const int32_t id : selected) {
        if (onEditCheckpoint && onEditCheckpoint()) return;
        if (run.Step(id) == StraightenStep::Stop) return;
    }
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
    const vector::CPolyGeometry geometry;
    const std::vector<int32_t> selected = m_selectedIds;  // repaints hand control to the desktop
    for (const int32_t id : selected) {
        if (onEditCheckpoint && onEditCheckpoint()) return;
        vector::CPolyline* polyline = m_document.FindPolylineById(id);
        if (!polyline) continue;
        const ViewRect rect = PolylineRepaintRect(*polyline, 2.0, m_fZoom, m_ptScroll);
        geometry.BezierSmooth(*polyline);
        m_document.SetVectorsModifiedFlag();  // changed in place, past the document's own operations
        InvalidateRect(rect);
        InvalidateAllViews();
        core::ShowStatusString(0, res::IDS_BEZIER_DONE);
    }
}

}  // namespace rastovec::app
