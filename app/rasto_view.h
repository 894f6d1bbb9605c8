// CRastoView: the view's state and command handlers, free of any toolkit. The desktop's
// widget turns events into calls here and draws what this model says; repaint requests go out
// through the two invalidate hooks the widget sets.
#pragma once

#include "app/command_router.h"
#include "app/georef_dlg.h"
#include "app/rasto_doc.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <map>
#include <optional>
#include <vector>

namespace rastovec::app {

class CRastoView : public CCmdTarget {
public:
    // The view joins its document's list of views and leaves it when destroyed.
    explicit CRastoView(CRastoDoc& document);
    ~CRastoView() override;
    CRastoView(const CRastoView&) = delete;
    CRastoView& operator=(const CRastoView&) = delete;

    CRastoDoc& GetDocument() { return m_document; }
    const CRastoDoc& GetDocument() const { return m_document; }

    // Whole device pixels: a point of the window, a size, or a rectangle to repaint.
    struct ViewPoint {
        int32_t x = 0;
        int32_t y = 0;
        bool operator==(const ViewPoint&) const = default;
    };
    struct ViewSize {
        int32_t cx = 0;
        int32_t cy = 0;
        bool operator==(const ViewSize&) const = default;
    };
    struct ViewRect {
        int32_t left = 0;
        int32_t top = 0;
        int32_t right = 0;
        int32_t bottom = 0;
        bool operator==(const ViewRect&) const = default;
    };

    // --- repainting ---
    // Repaints this view's whole client area with erasing (the desktop hooks onInvalidate).
    void Invalidate();
    std::function<void()> onInvalidate;
    // Repaints a window rectangle of this view with erasing (the desktop hooks onInvalidateRect).
    void InvalidateRect(const ViewRect& rect);
    std::function<void(const ViewRect&)> onInvalidateRect;
    // The document's UpdateAllViews calls this for every view but the sender; hint 0 (the
    // only one used) means "the document changed, repaint everything".
    virtual void OnUpdate(CRastoView* sender, int32_t hint);
    // After an edit of the document's picture or polylines: this view repaints itself and
    // every other view of the document is told to update.
    void InvalidateAllViews();
    // Told ahead of the repaint that follows a change of the document (this view's
    // InvalidateAllViews, the default OnUpdate): the picture may have changed since it was last
    // drawn. A desktop view that keeps a rendered copy of the picture rebuilds it then and only
    // then; zooming, scrolling and the show toggles keep it.
    std::function<void()> onDocumentChanged;
    // Told when the pen changed pixels of one picture row (0 from the top), before the repaint
    // of that spot is asked for: a rendered copy of the picture takes the row again first, since
    // the repaint may come at once (a status text shown meanwhile flushes the window's pending
    // repaints).
    std::function<void(int32_t row)> onPictureRowChanged;
    // --- end repainting ---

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
    // 32903 (ours): the Tracing Options dialog, line widths and true arcs for later tracings.
    void OnVectorTracingOptions();
    // 32904 (ours): Show Line Widths, on and off.
    void OnViewShowLineWidths();
    void OnUpdateViewShowLineWidths(CommandUi& ui);
    // 32849 Show Line Colour: each line of a layer drawn in its layer's colour, on and off.
    void OnViewShowLineColour();
    void OnUpdateViewShowLineColour(CommandUi& ui);
    // 32783 "&Information ..." of the Vector menu: the number of polylines in a message box.
    void OnVectorInformation();
    // 32868 "Georeference (Scaling/Offset)..." (view_georef_commands.cpp): the Georeference
    // dialog over the document's georeferencing; OK sets it ("Georeferenced", or
    // "Georeferencing removed" in the status bar). Its Pick button closes it and arms a pick:
    // the next left click on the view gives the point's pixel x, y and the dialog opens again
    // as it was; the right button opens it again without a pick.
    void OnVectorGeoreference();
    bool IsGeorefPickArmed() const { return m_bGeorefPick; }
    // --- end vectorisation and line output ---

    // --- one-touch vectorisation (view_onetouch_commands.cpp) ---
    // 32809: thins or edge-detects the picture by the one-touch setting, traces it, and puts
    // the unprocessed pixels back when the setting says so. m_nLastResult tells the outcome.
    void OnVectorOneTouch();
    // 32810: the one-touch option dialog.
    void OnVectorOneTouchOption();
    // --- end one-touch vectorisation ---

    // --- selection, straightening, splines (view_edit_commands.cpp) ---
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

    void OnSelectByCursor();   // 32818
    void OnClearSelect();      // 32819
    void OnDeleteSelected();   // 32820
    void OnSplineSmooth();     // 32821
    void OnSelectAll();        // 32822
    // 57634 Copy: the selected polylines onto the clipboard as SVG and ARC text, or the whole
    // picture when none is selected. 57635 Cut: copies the selection and deletes it (a step
    // of the history). 57637 Paste: adds the polylines of SVG or ARC text on the clipboard with
    // new IDs, selected (a step), or opens a picture on it as a new document; anything else
    // changes nothing and says why.
    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    void OnUpdateEditCopy(CommandUi& ui);
    void OnUpdateEditCut(CommandUi& ui);
    void OnUnselect();         // 32823
    void OnPolyToStraight();   // 32824
    void OnStraightOption();   // 32827
    // The selection branches of the mouse handlers, for when selection mode decides: a left
    // click at a window point picks the nearest polyline; releasing the right button leaves
    // selection mode.
    void OnSelectionClick(ViewPoint windowPoint);
    void OnSelectionRightButtonUp();
    // --- end selection, straightening, splines ---

    // --- display, zoom, mouse modes and show toggles (view_display_commands.cpp) ---
    void OnViewZoomIn();        // 32790: two rungs up the zoom ladder
    void OnViewZoomOut();       // 32791: two rungs down
    void OnViewZoomReset();     // 32792: 1:1
    // 32900 "Fit to &Window": the highest rung of the zoom ladder at which the whole picture,
    // as drawn, fits the client area, scrolled to the top left (1/16 when none does); without
    // a picture or a client area nothing changes.
    void OnViewZoomFit();
    void OnViewRedraw();        // 32833
    void OnViewZoomMode();      // 32795: toggles zoom mode, pen mode off
    void OnEditWithPen();       // 32773: pen mode on, zoom mode off
    void OnViewShowEndNodes();  // 32788
    void OnViewShowLineIds();   // 32789
    void OnViewShowImage();     // 32796
    void OnViewShowVectors();   // 32797
    void OnViewFilterMode();    // 32799
    void OnWindowDataWindow();  // 32786: the document's ".TXT" file in the text editor
    // Check marks of the toggles (and of zoom mode).
    void OnUpdateViewZoomMode(CommandUi& ui);
    void OnUpdateViewShowEndNodes(CommandUi& ui);
    void OnUpdateViewShowLineIds(CommandUi& ui);
    void OnUpdateViewShowImage(CommandUi& ui);
    void OnUpdateViewShowVectors(CommandUi& ui);
    void OnUpdateViewFilterMode(CommandUi& ui);

    // The mapping between view coordinates and the picture, one for the drawing and the mouse.
    // The picture is drawn at ImageScale() device pixels per picture pixel: its size over its
    // size at the zoom truncated to whole pixels, the smaller of the two axes' ratios (an axis
    // whose zoomed extent is 0 gives no ratio; with neither the zoom itself is the scale). That
    // is the zoom where the zoom divides the picture's size, and a little more elsewhere (about
    // 16.09 for a picture 1,700 pixels wide at 16), so a mapping by the zoom alone drifts away
    // from what is drawn with the distance from the origin.
    double ImageScale() const;
    // The picture column or row (counted from 0) that a view coordinate shows at a scale.
    static int64_t ImagePixelAt(int64_t viewCoordinate, double scale) {
        return static_cast<int64_t>(std::floor(static_cast<double>(viewCoordinate) / scale));
    }
    // The first view coordinate that shows a picture column or row at a scale.
    static int64_t ViewStartOf(int64_t imagePixel, double scale) {
        return static_cast<int64_t>(std::ceil(static_cast<double>(imagePixel) * scale));
    }
    // The picture pixel under a window point (scroll position added), counted from 0; outside
    // the picture it is negative or beyond its size.
    ViewPoint ImagePointAt(ViewPoint windowPoint) const;
    // The window rectangle from where picture column left and row top are drawn to where
    // column right and row bottom begin (0-based, scroll position taken off).
    ViewRect WindowRectOfPixels(int32_t left, int32_t top, int32_t right, int32_t bottom) const;

    // The zoom ladder 1/16 ... 1/2, 1, 2 ... 16: one rung, changing only m_fZoom.
    void ZoomInStep();
    void ZoomOutStep();
    // `rungs` rungs up the zoom ladder (down when negative) about a window point: the picture
    // point under it stays under it, as far as the scroll range allows. At the ladder's end
    // nothing changes and nothing is repainted.
    void ZoomAbout(ViewPoint windowPoint, int rungs);
    // Scroll sizes for the zoomed picture, the scroll position (x, y) in view coordinates where
    // the client area is smaller than the picture, and a repaint.
    void ApplyZoom(int32_t x, int32_t y);
    // The view's first showing of its document: scroll sizes of the picture at zoom 1.
    void OnInitialUpdate();

    // Mouse input at a window point. The left button acts by the first mode that is on: pen,
    // zoom, selection. The colour is what the screen shows at the point (white where it
    // cannot be read); only the desktop can read it.
    void OnLButtonDown(ViewPoint windowPoint);
    void OnRButtonUp(ViewPoint windowPoint);
    void OnMouseMove(ViewPoint windowPoint, uint32_t screenColour);
    // Pen mode's click: blackens the clicked picture pixel.
    void OnPenClick(ViewPoint windowPoint);

    // --- the clean-up commands (view_clean_commands.cpp) ---
    // Each runs in the processing frame as one undo step; a picture it cannot work on is said
    // in a message box and nothing changes, nor does a cancel change anything.
    void OnImageNegative();    // 32850
    void OnImageBrightness();  // 32851: the Brightness dialog with its live preview
    void OnImageContrast();    // 32852: the Contrast dialog with its live preview
    void OnImageDespeckle();   // 32841
    void OnImagePrune();       // 32842
    void OnImageFillHoles();   // 32862
    void OnImageSnapEdges();   // 32863
    void OnImageEdgeSimple();  // 32856: the threshold dialog, then the simple edge map
    void OnImageDeskew();      // 32902 (ours): the skew measured, shown, and turned back
    void OnImageThinCustom();  // 32866: the chain's dialog, then the chain as one command
    void OnImageThinBest();    // 32854: the chain chosen from the stroke width
    void RunLevelCommand(unsigned commandId);

    // --- pen brush and eraser (view_brush_commands.cpp) ---
    // 32840 Pen Brush and 32839 Eraser: the Brush dialog sets the round brush's diameter
    // (1 - 64 pixels); then pressing the left button and dragging paints ink (black) or
    // background (white) along the pointer's path without gaps, every pixel whose centre lies
    // within half the diameter of the path. Each stroke, press to release, is one undo step.
    // Choosing the pen, zoom or selection mode puts the brush away.
    enum class BrushTool { None, Ink, Background };
    BrushTool m_brushTool = BrushTool::None;
    void OnImagePenBrush();
    void OnImageEraser();
    void OnUpdateImagePenBrush(CommandUi& ui);
    void OnUpdateImageEraser(CommandUi& ui);
    // The left button moved while held, and released.
    void OnLButtonDrag(ViewPoint windowPoint);
    void OnLButtonUp(ViewPoint windowPoint);
    // The brush's diameter in device pixels at the current zoom (for its outline cursor).
    double BrushScreenDiameter() const;

    // --- elevations and the line query (view_elevation_commands.cpp) ---
    // 32834 "Assign Elevation (Z Value) ...": the dialog of elevation and step. With polylines
    // selected OK gives them the elevation (one step of the history); without, it starts
    // contour numbering: each left click gives the nearest polyline the elevation (a step each)
    // and then adds the step, until the right button.
    void OnVectorAssignElevation();
    // 32836 "Show Elevation (Z Value)": each polyline's elevation drawn beside it, on and off.
    void OnViewShowElevation();
    void OnUpdateViewShowElevation(CommandUi& ui);
    // 32844 "Query Line Info": each left click shows the nearest polyline's facts in the
    // information tool window (app/line_info.h), until the right button.
    void OnVectorQueryLineInfo();
    // What the left button does when no other mouse mode is on. Choosing the pen, zoom mode,
    // selection or a brush ends it.
    enum class LinePick { None, Contour, Query };
    LinePick m_linePick = LinePick::None;
    double m_dElevation = 0.0;       // the elevation the next contour click gives
    double m_dElevationStep = 10.0;  // added after each contour click
    int32_t m_bShowElevation = 0;
    void ArmLinePick(LinePick pick);
    void OnLinePickClick(ViewPoint windowPoint);
    void OnLinePickRightButtonUp();
    // The picture point a click at a window point picks polylines at, as selection does:
    // view coordinates over the drawing's scale, truncated.
    ViewPoint PickPointAt(ViewPoint windowPoint) const;
    // --- end elevations and the line query ---

    // Whether the polyline with this feature ID is drawn under the filter.
    bool IsShown(int32_t id) const;

    // IsSelected and IsShown of one moment as sorted copies, for a repaint that asks them of
    // every polyline: each question costs a binary search instead of a walk through the lists,
    // and the copy may be read from several threads at once.
    class LineMarks {
    public:
        explicit LineMarks(const CRastoView& view);
        bool IsSelected(int32_t id) const;
        bool IsShown(int32_t id) const;

    private:
        std::vector<int32_t> m_selected;
        std::vector<uint32_t> m_shown;
        bool m_bFilter;
    };

    // The Georeference dialog's state while it is closed for a pick.
    std::optional<CGeorefDlg::Draft> m_georefDraft;
    bool m_bGeorefPick = false;
    void OnGeorefPick(ViewPoint windowPoint);

    // Colours are packed with red in the lowest byte.
    uint32_t m_crLineColour = 0x00FF00;  // green
    int32_t m_bShowEndNodes = 0;
    int32_t m_bShowLineIds = 0;
    // Show Line Widths (ours): lines with a measured stroke width drawn that wide at the zoom.
    int32_t m_bShowLineWidths = 0;
    // Show Line Colour: lines of a layer drawn in the layer's colour instead of the line colour.
    int32_t m_bShowLineColour = 0;
    // m_bFilterMode and m_showIds: with the filter dialog's commands below.
    int32_t m_bShowImage = 1;
    int32_t m_bShowVectors = 1;

    // Scroll sizes in device pixels of the zoomed picture, for the scrolling widget.
    struct ScrollSizes {
        ViewSize total;
        ViewSize page;
        ViewSize line;
        bool operator==(const ScrollSizes&) const = default;
    };
    ScrollSizes m_scrollSizes;
    // The client area's size, kept up to date by the desktop.
    ViewSize m_szClient;
    // --- end display, zoom, mouse modes and show toggles ---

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
    // Whether the last tracing command (vectorise, one-touch) stopped at a crowded pixel: the
    // picture was not thinned to one-pixel lines, which thinning first would mend.
    int32_t m_bLastCrowded = 0;

protected:
    // The view's command table (rasto_view.cpp).
    bool OnClassCommand(unsigned id, CommandUi* ui) override;

private:
    // The stroke being painted: where the pointer was (picture coordinates) and each row's
    // bytes as they were before the stroke first touched it.
    struct BrushStroke {
        bool bActive = false;
        double x = 0.0, y = 0.0;
        std::map<int32_t, std::vector<uint8_t>> before;
    };
    BrushStroke m_stroke;
    void ChooseBrush(BrushTool tool, unsigned commandId);
    void BeginStroke(ViewPoint windowPoint);
    void PaintStroke(double x, double y);
    void EndStroke();
    // Sets the scroll sizes with the page and line sizes the scroll bars use by default.
    void SetScrollSizesDefault(ViewSize total);

    CRastoDoc& m_document;
};

// The Data Window's file: the document's path with the extension of its file name replaced by
// ".TXT" (added when the name has none).
std::string DataWindowPath(const std::string& documentPath);
// The file the Data Window shows for that name: the name itself when the file exists, else the
// same name with its extension spelt otherwise (".txt" first, then any other case of "txt" in
// name order); empty when there is none.
std::string FindDataWindowFile(const std::string& textPath);

}  // namespace rastovec::app
