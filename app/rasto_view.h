// CRastoView: the view's state and command handlers, free of any toolkit. The desktop's
// widget turns events into calls here and draws what this model says.
#pragma once

#include "app/rasto_doc.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace rastovec::app {

class CRastoView {
public:
    explicit CRastoView(CRastoDoc& document) : m_document(document) {}
    virtual ~CRastoView() = default;

    CRastoDoc& GetDocument() { return m_document; }

    // Repaints the whole client area with erasing (the desktop hooks onInvalidate).
    void Invalidate();
    std::function<void()> onInvalidate;
    int m_nInvalidations = 0;

    // --- grey scale and thresholding (view_enhance_commands.cpp) ---
    void OnImageGreyScale();
    void OnImageThreshold();
    // Colour bounds of the last thresholding in this view, packed with red in the lowest byte;
    // a new view keeps every pixel (black to white). They change only when the threshold
    // dialog is closed with OK.
    uint32_t m_dwLowerBound = 0;         // black
    uint32_t m_dwUpperBound = 0xFFFFFF;  // white
    // --- end grey scale and thresholding ---

    // --- thinning (view_thin_commands.cpp) ---
    void OnImageThinZhangSuen();
    void OnImageThinStentiford();
    // --- end thinning ---

    // --- edge detection (view_canny_commands.cpp) ---
    void OnImageCanny();
    void OnImageCannyParams();
    // --- end edge detection ---

    // --- vectorisation and line output (view_vectorise_commands.cpp) ---
    // 32772 "&Vectorise Thinned Image": clears the polylines and the selection, traces the
    // picture into new polylines and repaints; after a failure or a Cancel no polyline stays.
    // m_nLastResult tells which.
    void OnVectorise();
    // 32829 "&Polyline Reduction Option ...": the reduction dialog, showing this document's
    // statistics.
    void OnVectorReductionOption();
    // 32783 "&Information ..." of the Vector menu: the number of polylines in a message box.
    void OnVectorInformation();
    // The commands above by id: runs one and says whether the id was one of them.
    bool OnVectoriseCommand(unsigned id);
    // --- end vectorisation and line output ---

    // --- one-touch vectorisation (view_onetouch_commands.cpp) ---
    // 32809: thins or edge-detects the picture by the one-touch setting, traces it, and puts
    // the unprocessed pixels back when the setting says so. m_nLastResult tells the outcome.
    void OnVectorOneTouch();
    // 32810: the one-touch option dialog.
    void OnVectorOneTouchOption();
    // --- end one-touch vectorisation ---

    // --- selection, straightening, splines (view_edit_commands.cpp) ---
    // Whole device pixels: a point of the window, or a rectangle to repaint.
    struct ViewPoint {
        int32_t x = 0;
        int32_t y = 0;
    };
    struct ViewRect {
        int32_t left = 0;
        int32_t top = 0;
        int32_t right = 0;
        int32_t bottom = 0;
    };
    // Enabled and checked state of a command for the menus and the toolbar.
    struct EditCommandUi {
        bool bEnabled = false;
        bool bChecked = false;
    };

    // Mouse modes; the left button tests pen, then zoom, then selection.
    int32_t m_bPenMode = 0;
    int32_t m_bZoomMode = 1;
    int32_t m_bSelectMode = 0;
    float m_fZoom = 1.0f;  // device pixels per image pixel
    // Scroll position in view coordinates: a window point plus this is a view point, kept by
    // the scrolling widget.
    ViewPoint m_ptScroll;
    // Selected feature IDs in the order they were selected; may name IDs no polyline has.
    std::vector<int32_t> m_selectedIds;
    bool IsSelected(int32_t id) const;

    // Repaints a window rectangle with erasing (the desktop hooks onInvalidateRect).
    void InvalidateRect(const ViewRect& rect);
    std::function<void(const ViewRect&)> onInvalidateRect;

    void OnSelectByCursor();   // 32818
    void OnClearSelect();      // 32819
    void OnDeleteSelected();   // 32820
    void OnSplineSmooth();     // 32821
    void OnSelectAll();        // 32822
    void OnUnselect();         // 32823
    void OnPolyToStraight();   // 32824
    void OnStraightOption();   // 32827
    // The selection branches of the mouse handlers, for when selection mode decides: a left
    // click at a window point picks the nearest polyline; releasing the right button leaves
    // selection mode.
    void OnSelectionClick(ViewPoint windowPoint);
    void OnSelectionRightButtonUp();
    // The commands above by id: OnEditCommand runs one and says whether the id was one of
    // them; GetEditCommandState gives its menu state (false for other ids).
    bool OnEditCommand(unsigned id);
    bool GetEditCommandState(unsigned id, EditCommandUi* state) const;
    // --- end selection, straightening, splines ---

    // --- image information and show-lines filter dialogs (view_dialog_commands.cpp) ---
    // 32784 "&Information ..." of the Image menu: the image information dialog.
    void OnImageInformation();
    // 32800 "Show Lines Filter ...": the filter dialog; after OK the whole view is repainted.
    void OnShowLinesFilter();
    // The show list: SetShowIds replaces it with a copy, GetShowIds copies it out.
    void SetShowIds(const std::vector<uint32_t>& ids) { m_showIds = ids; }
    void GetShowIds(std::vector<uint32_t>* ids) const { *ids = m_showIds; }
    // Feature IDs entered in the filter dialog, and whether only those are drawn.
    std::vector<uint32_t> m_showIds;
    int32_t m_bFilterMode = 0;
    // --- end image information and show-lines filter dialogs ---

    // The result of the last image command (non-zero for success), for callers that need it.
    int m_nLastResult = 0;

private:
    CRastoDoc& m_document;
};

}  // namespace rastovec::app
