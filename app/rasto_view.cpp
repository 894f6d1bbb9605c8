// CRastoView: its place in the document's list of views, repainting, and the view's command
// table, which names every command the view handles.
#include "app/rasto_view.h"

#include "app/command_ids.h"

#include <array>

namespace rastovec::app {

CRastoView::CRastoView(CRastoDoc& document) : m_document(document) { m_document.AddView(this); }

CRastoView::~CRastoView() { m_document.RemoveView(this); }

void CRastoView::Invalidate() {
    if (onInvalidate) onInvalidate();
}

void CRastoView::InvalidateRect(const ViewRect& rect) {
    if (onInvalidateRect) onInvalidateRect(rect);
}

void CRastoView::OnUpdate(CRastoView* /*sender*/, int32_t /*hint*/) {
    if (onDocumentChanged) onDocumentChanged();
    Invalidate();
}

void CRastoView::InvalidateAllViews() {
    if (onDocumentChanged) onDocumentChanged();
    Invalidate();
    m_document.UpdateAllViews(this, 0);
}

namespace {

using Entry = CommandEntry<CRastoView>;
using V = CRastoView;

// No processing or editing command has an update rule of its own: each is available whenever
// a view is, with or without a picture, polylines or a selection (each says itself when there
// is nothing to do). Only the toggles carry check marks; Edit with Pen and Select by Cursor
// show none even while their mode is on.
constexpr std::array kViewCommands{
    // display, zoom and mouse modes
    Entry{res::ID_VIEW_ZOOM_IN, &V::OnViewZoomIn, nullptr},
    Entry{res::ID_VIEW_ZOOM_OUT, &V::OnViewZoomOut, nullptr},
    Entry{res::ID_VIEW_ZOOM_RESET, &V::OnViewZoomReset, nullptr},
    Entry{res::ID_VIEW_ZOOM_FIT, &V::OnViewZoomFit, nullptr},
    Entry{res::ID_VIEW_REDRAW, &V::OnViewRedraw, nullptr},
    Entry{res::ID_VIEW_ZOOM_MODE, &V::OnViewZoomMode, &V::OnUpdateViewZoomMode},
    Entry{res::ID_EDIT_WITH_PEN, &V::OnEditWithPen, nullptr},
    Entry{res::ID_VIEW_SHOW_END_NODES, &V::OnViewShowEndNodes, &V::OnUpdateViewShowEndNodes},
    Entry{res::ID_VIEW_SHOW_LINE_IDS, &V::OnViewShowLineIds, &V::OnUpdateViewShowLineIds},
    Entry{res::ID_VIEW_SHOW_LINE_WIDTHS, &V::OnViewShowLineWidths, &V::OnUpdateViewShowLineWidths},
    Entry{res::ID_VIEW_SHOW_LINE_COLOUR, &V::OnViewShowLineColour, &V::OnUpdateViewShowLineColour},
    Entry{res::ID_VIEW_SHOW_IMAGE, &V::OnViewShowImage, &V::OnUpdateViewShowImage},
    Entry{res::ID_VIEW_SHOW_VECTORS, &V::OnViewShowVectors, &V::OnUpdateViewShowVectors},
    Entry{res::ID_VIEW_FILTER_MODE, &V::OnViewFilterMode, &V::OnUpdateViewFilterMode},
    Entry{res::ID_WINDOW_DATA_WINDOW, &V::OnWindowDataWindow, nullptr},
    Entry{res::ID_IMAGE_INFORMATION, &V::OnImageInformation, nullptr},
    Entry{res::ID_VIEW_LINES_FILTER, &V::OnShowLinesFilter, nullptr},
    // grey scale, thresholding, thinning, edge detection
    Entry{res::ID_IMAGE_GREY_SCALE, &V::OnImageGreyScale, nullptr},
    Entry{res::ID_IMAGE_THRESHOLD, &V::OnImageThreshold, nullptr},
    Entry{res::ID_IMAGE_THIN_ZHANG_SUEN, &V::OnImageThinZhangSuen, nullptr},
    Entry{res::ID_IMAGE_THIN_STENTIFORD, &V::OnImageThinStentiford, nullptr},
    Entry{res::ID_IMAGE_CANNY, &V::OnImageCanny, nullptr},
    Entry{res::ID_IMAGE_CANNY_PARAMETERS, &V::OnImageCannyParams, nullptr},
    // vectorisation
    Entry{res::ID_VECTOR_VECTORISE, &V::OnVectorise, nullptr},
    Entry{res::ID_VECTOR_ONE_TOUCH, &V::OnVectorOneTouch, nullptr},
    Entry{res::ID_VECTOR_ONE_TOUCH_OPTION, &V::OnVectorOneTouchOption, nullptr},
    Entry{res::ID_VECTOR_REDUCTION_OPTION, &V::OnVectorReductionOption, nullptr},
    Entry{res::ID_VECTOR_TRACING_OPTIONS, &V::OnVectorTracingOptions, nullptr},
    Entry{res::ID_VECTOR_INFORMATION, &V::OnVectorInformation, nullptr},
    Entry{res::ID_VECTOR_GEOREFERENCE, &V::OnVectorGeoreference, nullptr},
    // selection, straightening, splines
    Entry{res::ID_VECTOR_SELECT_BY_CURSOR, &V::OnSelectByCursor, nullptr},
    Entry{res::ID_VECTOR_CLEAR_SELECT, &V::OnClearSelect, nullptr},
    Entry{res::ID_VECTOR_DELETE_SELECTED, &V::OnDeleteSelected, nullptr},
    Entry{res::ID_VECTOR_SPLINE_SMOOTH, &V::OnSplineSmooth, nullptr},
    Entry{res::ID_VECTOR_SELECT_ALL, &V::OnSelectAll, nullptr},
    Entry{res::ID_EDIT_COPY, &V::OnEditCopy, &V::OnUpdateEditCopy},
    Entry{res::ID_EDIT_CUT, &V::OnEditCut, &V::OnUpdateEditCut},
    Entry{res::ID_EDIT_PASTE, &V::OnEditPaste, nullptr},
    Entry{res::ID_IMAGE_NEGATIVE, &V::OnImageNegative, nullptr},
    Entry{res::ID_IMAGE_BRIGHTNESS, &V::OnImageBrightness, nullptr},
    Entry{res::ID_IMAGE_CONTRAST, &V::OnImageContrast, nullptr},
    Entry{res::ID_IMAGE_REMOVE_NOISE, &V::OnImageDespeckle, nullptr},
    Entry{res::ID_IMAGE_PRUNE, &V::OnImagePrune, nullptr},
    Entry{res::ID_IMAGE_FILL_HOLES, &V::OnImageFillHoles, nullptr},
    Entry{res::ID_IMAGE_SNAP_EDGES, &V::OnImageSnapEdges, nullptr},
    Entry{res::ID_IMAGE_EDGE_SIMPLE, &V::OnImageEdgeSimple, nullptr},
    Entry{res::ID_IMAGE_DESKEW, &V::OnImageDeskew, nullptr},
    Entry{res::ID_IMAGE_THIN_CUSTOM, &V::OnImageThinCustom, nullptr},
    Entry{res::ID_IMAGE_THIN_BEST_COMBINATION, &V::OnImageThinBest, nullptr},
    Entry{res::ID_IMAGE_PEN_BRUSH, &V::OnImagePenBrush, &V::OnUpdateImagePenBrush},
    Entry{res::ID_IMAGE_ERASER, &V::OnImageEraser, &V::OnUpdateImageEraser},
    Entry{res::ID_VECTOR_UNSELECT, &V::OnUnselect, nullptr},
    Entry{res::ID_VECTOR_POLY_TO_STRAIGHT, &V::OnPolyToStraight, nullptr},
    Entry{res::ID_VECTOR_STRAIGHT_OPTION, &V::OnStraightOption, nullptr},
    // elevations and the line query
    Entry{res::ID_VECTOR_ASSIGN_ELEVATION, &V::OnVectorAssignElevation, nullptr},
    Entry{res::ID_VIEW_SHOW_ELEVATION, &V::OnViewShowElevation, &V::OnUpdateViewShowElevation},
    Entry{res::ID_VECTOR_QUERY_LINE_INFO, &V::OnVectorQueryLineInfo, nullptr},
};

}  // namespace

bool CRastoView::OnClassCommand(unsigned id, CommandUi* ui) {
    return DispatchCommandTable<CRastoView>(*this, kViewCommands, id, ui);
}

}  // namespace rastovec::app
