// ViewWidget: one document window's client, a scroll area that draws its view model (picture,
// polylines, end nodes, IDs, the hatched background) and turns mouse input into the model's
// calls. It keeps a rendered copy of the picture, rebuilt only when the document changes, and
// scales only the part a repaint needs.
#pragma once

#include "app/rasto_doc.h"
#include "app/rasto_view.h"

#include <QAbstractScrollArea>
#include <QCursor>
#include <QImage>

#include <cstdint>
#include <memory>
#include <vector>

class QPainter;

namespace rastovec::desktop {

// The isotropic scale the view draws with: the picture at `image` device pixels per picture
// pixel (the smaller of w / trunc(w / zoom) and h / trunc(h / zoom)), the polylines in logical
// units of 1/k picture pixel, `line` device pixels each, with pen width `half` units.
struct ViewScale {
    double image = 1.0;
    int k = 1;
    int half = 0;
    double line = 1.0;
};
ViewScale ComputeViewScale(const app::CRastoView& view);

class ViewWidget : public QAbstractScrollArea {
    Q_OBJECT
public:
    // A widget with a view model of its own on the document (tests, a lone window).
    explicit ViewWidget(app::CRastoDoc& document, QWidget* parent = nullptr);
    // A widget that draws a view model someone else owns (a document window's frame); the
    // model must outlive the widget.
    explicit ViewWidget(app::CRastoView& view, QWidget* parent = nullptr);
    ~ViewWidget() override;
    app::CRastoView& View();  // the view model this widget draws

    // Draws the view rectangle `area` (view coordinates: device pixels of the zoomed picture)
    // with its top-left corner at the painter's origin: the picture (white when hidden) and the
    // lines, by the same steps as a repaint of the window. The printer's pages use it; the
    // painter's device decides the size of a device pixel.
    void DrawViewArea(QPainter& painter, const QRect& area);

    // The frame last painted into the window (what the screen shows), for the colour read-out.
    const QImage& LastFrame() const { return m_frame; }
    // Whether the picture is held as a rendered copy (false when memory refused one: each
    // repaint then renders the rows it shows).
    bool HasRenderedCopy() const { return !m_rendered.isNull(); }

signals:
    void focused();  // the widget got the focus (activation)

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:

    // Scroll bars from the model's scroll sizes and position, and the position read back
    // (clamped by the bars) into the model.
    void SyncScrollBars();
    void UpdateCursor();
    // The rendered copy, rebuilt when the document told of a change or the picture is another.
    void EnsureRendered();
    void RefreshRenderedRow(int32_t row);
    void OnDocumentChanged();
    // One repaint of a window rectangle into the frame.
    void PaintFrame(const QRect& dirty);
    void BlitPicture(const QRect& dirty, const ViewScale& scale);
    // The lines meeting `area` (painter coordinates; origin is the view point at the painter's
    // 0, 0). With a frame, one-pixel lines are set straight into its pixels.
    void DrawLines(QPainter& painter, const ViewScale& scale, QPoint origin, const QRect& area, QImage* frame);
    // The row of picture pixels shown at view row vy (rendered copy or on-the-fly row).
    const uint32_t* PictureRow(int32_t row);

    // The polylines in arrays of their own, in array order: their boxes (from the vertices),
    // label points and IDs, and every vertex. Reading the polyline objects and their vertex lists
    // on each repaint costs more than the drawing. The copy is kept while the document's array
    // holds the same objects and no change of the document was told.
    struct CachedLine {
        double minX = 0, minY = 0, maxX = 0, maxY = 0, labelX = 0, labelY = 0;
        int32_t id = 0;
        uint32_t begin = 0, end = 0;  // vertices [begin, end) of m_lineXY
    };
    void EnsureLineCache();
    // One-pixel lines alone (no nodes, no IDs) set into the frame's pixels inside clip.
    void DrawDirectLines(const app::CRastoView::LineMarks& marks, const ViewScale& scale, QPoint origin, const QRect& clip,
                         uchar* bits, qsizetype stride) const;

    // Connects the model's repaint requests to this widget, then its first showing.
    void Attach();

    std::unique_ptr<app::CRastoView> m_ownedView;  // empty when the frame owns the model
    app::CRastoView* m_view = nullptr;
    std::vector<const vector::CPolyline*> m_lineKeys;
    std::vector<CachedLine> m_lines;
    std::vector<double> m_lineXY;  // x, y of every vertex
    bool m_bLineCacheValid = false;
    QImage m_rendered;           // the picture as 0xFFRRGGBB, or null
    QImage m_frame;              // last painted window contents
    std::vector<uint32_t> m_row; // one rendered row when there is no rendered copy
    int32_t m_rowNumber = -1;
    bool m_bRenderStale = true;
    const uint8_t* m_renderedBits = nullptr;
    core::ImageSize m_renderedSize;
    uint16_t m_renderedDepth = 0;
    core::ImageSize m_pictureSize;  // the size the scroll sizes were made for
    bool m_bSyncing = false;
    QCursor m_zoomCursor;
    int m_cursorMode = -1;  // the mode whose cursor is set: 0 arrow, 1 pen, 2 zoom
};

}  // namespace rastovec::desktop
