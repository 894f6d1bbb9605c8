// ViewWidget: one document window's client, a scroll area that shows its view model (picture,
// polylines, end nodes, IDs, the hatched background), drawn by the view's renderer, and turns
// mouse input into the model's calls; the wheel and the keys scroll by screen pixels, Ctrl+wheel
// zooms about the pointer, the middle button (or Space and the left one) pans. A repaint draws
// only the part of the window it needs.
#pragma once

#include "app/rasto_doc.h"
#include "app/rasto_view.h"
#include "desktop/view_renderer.h"

#include <QAbstractScrollArea>
#include <QCursor>
#include <QImage>

#include <memory>

class QPainter;

namespace rastovec::desktop {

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

    // The renderer the window's repaints draw with; printing draws its pages with it too.
    ViewRenderer& Renderer() { return m_renderer; }
    // Draws the view rectangle `area` (view coordinates: device pixels of the zoomed picture)
    // with its top-left corner at the painter's origin, pixel for pixel as the window shows it
    // (ViewRenderer::Draw).
    void DrawViewArea(QPainter& painter, const QRect& area);

    // The frame last painted into the window (what the screen shows), for the colour read-out.
    const QImage& LastFrame() const { return m_frame; }
signals:
    void focused();  // the widget got the focus (activation)

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // The wheel: plain, a fixed number of screen pixels a notch down or up at every zoom;
    // with Shift (or a sideways wheel) as far left or right; with Ctrl one rung of the zoom
    // ladder a notch about the point under the pointer.
    void wheelEvent(QWheelEvent* event) override;
    // The wheel's work at a viewport point; over the horizontal scroll bar a plain turn scrolls
    // sideways (`sideways`).
    void Wheel(const QWheelEvent& event, QPoint at, bool sideways);
    // The screen pixels one notch of the wheel (and one arrow key) scrolls at every zoom.
    static int WheelNotchPixels();
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:

    // Scroll bars from the model's scroll sizes and position, and the position read back
    // (clamped by the bars) into the model.
    void SyncScrollBars();
    void UpdateCursor();
    QCursor BrushCursor(int diameter) const;
    // Panning: while the middle button is held (or the left one with Space held) the picture
    // follows the pointer; the mode's cursor comes back at the release.
    void BeginPan(QPoint at);
    void EndPan();
    bool Panning() const { return m_panButton != Qt::NoButton; }
    void OnDocumentChanged();

    // Connects the model's repaint requests to this widget, then its first showing.
    void Attach();

    std::unique_ptr<app::CRastoView> m_ownedView;  // empty when the frame owns the model
    app::CRastoView* m_view = nullptr;
    ViewRenderer m_renderer;
    QImage m_frame;  // last painted window contents
    core::ImageSize m_pictureSize;  // the size the scroll sizes were made for
    bool m_bSyncing = false;
    int m_cursorBrushSize = 0;  // the brush size the cursor was made for
    int m_zoomAngle = 0;  // Ctrl+wheel turn not yet a whole notch (a fine wheel sends parts)
    QCursor m_zoomCursor;
    int m_cursorMode = -1;  // the cursor set: 0 arrow, 1 pen, 2 zoom, 3 ready to pan, 4 panning
    Qt::MouseButton m_panButton = Qt::NoButton;  // the button that pans, while one does
    QPoint m_panFrom;        // where the pan began, in the viewport
    QPoint m_panScroll;      // the scroll bars' values then
    bool m_bSpaceHeld = false;
};

}  // namespace rastovec::desktop
