// ViewWidget: the scroll area of a document window. Repaints go into a frame of the window's
// size (what the screen shows, read back by the colour read-out), drawn by the view's renderer
// with the scroll position as the frame's origin.
#include "desktop/view_widget.h"

#include "desktop/artwork.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QPen>
#include <QPixmap>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace rastovec::desktop {

ViewWidget::ViewWidget(app::CRastoDoc& document, QWidget* parent)
    : QAbstractScrollArea(parent), m_ownedView(std::make_unique<app::CRastoView>(document)),
      m_view(m_ownedView.get()), m_renderer(*m_view) {
    Attach();
}

ViewWidget::ViewWidget(app::CRastoView& view, QWidget* parent) : QAbstractScrollArea(parent), m_view(&view), m_renderer(view) {
    Attach();
}

// The model's repaint requests become repaints of the viewport.
void ViewWidget::Attach() {
    m_view->onInvalidate = [this] {
        SyncScrollBars();
        viewport()->update();
    };
    m_view->onInvalidateRect = [this](const app::CRastoView::ViewRect& r) {
        viewport()->update(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
    };
    m_view->onDocumentChanged = [this] { OnDocumentChanged(); };
    m_view->onPictureRowChanged = [this](int32_t row) { m_renderer.PictureRowChanged(row); };
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    for (QWidget* w : {static_cast<QWidget*>(viewport()), static_cast<QWidget*>(horizontalScrollBar()),
                       static_cast<QWidget*>(verticalScrollBar())}) {
        w->installEventFilter(this);
        w->setMouseTracking(true);
    }
    m_zoomCursor = ZoomCursor();
    m_pictureSize = m_view->GetDocument().m_dibImage.GetDimensions();
    m_view->OnInitialUpdate();
    UpdateCursor();
}

ViewWidget::~ViewWidget() {
    // The model leaves the document's list of views; nothing may call back into this widget.
    m_view->onInvalidate = nullptr;
    m_view->onInvalidateRect = nullptr;
    m_view->onDocumentChanged = nullptr;
    m_view->onPictureRowChanged = nullptr;
}

app::CRastoView& ViewWidget::View() { return *m_view; }

// ---- scrolling ------------------------------------------------------------------------

void ViewWidget::SyncScrollBars() {
    const app::CRastoView::ScrollSizes& sizes = m_view->m_scrollSizes;
    const app::CRastoView::ViewPoint wanted = m_view->m_ptScroll;
    const QSize client = viewport()->size();
    m_bSyncing = true;
    QScrollBar* bars[2] = {horizontalScrollBar(), verticalScrollBar()};
    const int totals[2] = {sizes.total.cx, sizes.total.cy};
    const int clients[2] = {client.width(), client.height()};
    const int pages[2] = {sizes.page.cx, sizes.page.cy};
    const int lines[2] = {sizes.line.cx, sizes.line.cy};
    const int values[2] = {wanted.x, wanted.y};
    for (int i = 0; i < 2; ++i) {
        bars[i]->setRange(0, std::max(0, totals[i] - clients[i]));
        bars[i]->setPageStep(std::max(1, pages[i]));
        bars[i]->setSingleStep(std::max(1, lines[i]));
        bars[i]->setValue(values[i]);  // clamped into the range
    }
    m_bSyncing = false;
    m_view->m_ptScroll = {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void ViewWidget::scrollContentsBy(int /*dx*/, int /*dy*/) {
    if (m_bSyncing) return;
    m_view->m_ptScroll = {horizontalScrollBar()->value(), verticalScrollBar()->value()};
    viewport()->update();
}

void ViewWidget::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    m_view->m_szClient = {viewport()->width(), viewport()->height()};
    SyncScrollBars();
    viewport()->update();
}

// ---- the document -----------------------------------------------------------------------

void ViewWidget::OnDocumentChanged() {
    m_renderer.DocumentChanged();
    // A picture of another size (read again, or loaded into an empty window) gets scroll sizes
    // of its own at the current zoom.
    const core::ImageSize size = m_view->GetDocument().m_dibImage.GetDimensions();
    if (size != m_pictureSize) {
        m_pictureSize = size;
        m_view->ApplyZoom(m_view->m_ptScroll.x, m_view->m_ptScroll.y);
    }
}

// ---- drawing ----------------------------------------------------------------------------

void ViewWidget::paintEvent(QPaintEvent* event) {
    const QSize size = viewport()->size();
    QRect dirty = event->rect();
    if (m_frame.size() != size) {
        m_frame = QImage(size, QImage::Format_RGB32);
        dirty = QRect(QPoint(0, 0), size);
    }
    dirty &= QRect(QPoint(0, 0), size);
    if (dirty.isEmpty() || m_frame.isNull()) return;
    m_renderer.RenderFrame(m_frame, dirty, QPoint(m_view->m_ptScroll.x, m_view->m_ptScroll.y));
    QPainter window(viewport());
    window.drawImage(dirty.topLeft(), m_frame, dirty);
}

void ViewWidget::DrawViewArea(QPainter& painter, const QRect& area) { m_renderer.Draw(painter, area); }

// ---- mouse, cursor, focus ---------------------------------------------------------------

void ViewWidget::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    if (Panning()) return;
    if (event->button() == Qt::MiddleButton || (event->button() == Qt::LeftButton && m_bSpaceHeld)) {
        m_panButton = event->button();
        BeginPan(event->position().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    // A pen edit refreshes its row of the document's tiles through onPictureRowChanged.
    m_view->OnLButtonDown({at.x(), at.y()});
    UpdateCursor();
}

void ViewWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (Panning()) {
        if (event->button() == m_panButton) EndPan();
        return;
    }
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        m_view->OnLButtonUp({at.x(), at.y()});  // ends a brush stroke
        return;
    }
    if (event->button() != Qt::RightButton) return;
    m_view->OnRButtonUp({at.x(), at.y()});
    UpdateCursor();
}

void ViewWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (Panning()) {
        // The picture point under the pointer when the pan began stays under it.
        const QPoint moved = at - m_panFrom;
        horizontalScrollBar()->setValue(m_panScroll.x() - moved.x());
        verticalScrollBar()->setValue(m_panScroll.y() - moved.y());
    }
    // What the window shows there, from the last painted frame; white where nothing is known.
    uint32_t colour = 0xFFFFFF;
    if (!m_frame.isNull() && m_frame.rect().contains(at)) {
        const QRgb shown = m_frame.pixel(at);
        colour = static_cast<uint32_t>(qRed(shown)) | (static_cast<uint32_t>(qGreen(shown)) << 8) |
                 (static_cast<uint32_t>(qBlue(shown)) << 16);
    }
    m_view->OnMouseMove({at.x(), at.y()}, colour);
    if (!Panning() && (event->buttons() & Qt::LeftButton)) m_view->OnLButtonDrag({at.x(), at.y()});
    UpdateCursor();
}

int ViewWidget::WheelNotchPixels() {
    // 16 screen pixels a line, the desktop's lines a notch.
    constexpr int kWheelLinePixels = 16;
    return kWheelLinePixels * std::max(1, QApplication::wheelScrollLines());
}

void ViewWidget::wheelEvent(QWheelEvent* event) {
    Wheel(*event, event->position().toPoint(), false);
    event->accept();
}

void ViewWidget::Wheel(const QWheelEvent& event, QPoint at, bool sideways) {
    const QPoint angle = event.angleDelta();  // eighths of a degree; a notch is 120
    if (event.modifiers() & Qt::ControlModifier) {
        // Zoom: whole notches only, the rest kept for the next turn the same way.
        const int turn = angle.y() != 0 ? angle.y() : angle.x();
        if ((turn > 0) != (m_zoomAngle > 0)) m_zoomAngle = 0;
        m_zoomAngle += turn;
        const int notches = m_zoomAngle / QWheelEvent::DefaultDeltasPerStep;
        m_zoomAngle -= notches * QWheelEvent::DefaultDeltasPerStep;
        if (notches != 0) m_view->ZoomAbout({at.x(), at.y()}, notches);
        return;
    }
    // Scrolling: WheelNotchPixels a notch; a fine wheel or a touchpad scrolls its share.
    const int perNotch = WheelNotchPixels();
    QPoint pixels = event.pixelDelta();
    if (pixels.isNull()) pixels = angle * perNotch / QWheelEvent::DefaultDeltasPerStep;
    if (sideways || (event.modifiers() & Qt::ShiftModifier)) pixels = QPoint(pixels.x() != 0 ? pixels.x() : pixels.y(), 0);
    if (pixels.x() != 0) horizontalScrollBar()->setValue(horizontalScrollBar()->value() - pixels.x());
    if (pixels.y() != 0) verticalScrollBar()->setValue(verticalScrollBar()->value() - pixels.y());
}

void ViewWidget::BeginPan(QPoint at) {
    m_panFrom = at;
    m_panScroll = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    UpdateCursor();
}

void ViewWidget::EndPan() {
    m_panButton = Qt::NoButton;
    UpdateCursor();
}

void ViewWidget::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        m_bSpaceHeld = true;
        UpdateCursor();
        return;
    }
    // The keys scroll by screen pixels, as the wheel does, at every zoom: an arrow a notch's
    // worth, Page Up and Page Down the window's height but a notch, Home and End to the top
    // and the bottom (the scroll bars' own steps are a tenth and a half of the zoomed picture).
    if (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    const int notch = WheelNotchPixels();
    const int page = std::max(notch, viewport()->height() - notch);
    switch (event->key()) {
    case Qt::Key_Left: h->setValue(h->value() - notch); break;
    case Qt::Key_Right: h->setValue(h->value() + notch); break;
    case Qt::Key_Up: v->setValue(v->value() - notch); break;
    case Qt::Key_Down: v->setValue(v->value() + notch); break;
    case Qt::Key_PageUp: v->setValue(v->value() - page); break;
    case Qt::Key_PageDown: v->setValue(v->value() + page); break;
    case Qt::Key_Home: v->setValue(v->minimum()); break;
    case Qt::Key_End: v->setValue(v->maximum()); break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    event->accept();
}

void ViewWidget::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        m_bSpaceHeld = false;
        UpdateCursor();
        return;
    }
    QAbstractScrollArea::keyReleaseEvent(event);
}

void ViewWidget::UpdateCursor() {
    // The mode's cursor over the whole window, scroll bars included; a hand while panning or
    // ready to pan with Space.
    const bool brush = m_view->m_brushTool != app::CRastoView::BrushTool::None;
    const int mode = Panning() ? 4 : m_bSpaceHeld ? 3 : brush ? 5 : m_view->m_bPenMode ? 1 : m_view->m_bZoomMode ? 2 : 0;
    // The brush's outline follows its diameter at the zoom.
    const int brushSize = brush ? static_cast<int>(std::lround(m_view->BrushScreenDiameter())) : 0;
    if (mode == m_cursorMode && brushSize == m_cursorBrushSize) return;
    m_cursorMode = mode;
    m_cursorBrushSize = brushSize;
    const QCursor cursor = mode == 4 ? QCursor(Qt::ClosedHandCursor)
                         : mode == 3 ? QCursor(Qt::OpenHandCursor)
                         : mode == 5 ? BrushCursor(brushSize)
                         : mode == 1 ? QCursor(Qt::CrossCursor)
                         : mode == 2 ? m_zoomCursor
                                     : QCursor(Qt::ArrowCursor);
    for (QWidget* w : {static_cast<QWidget*>(viewport()), static_cast<QWidget*>(horizontalScrollBar()),
                       static_cast<QWidget*>(verticalScrollBar())})
        w->setCursor(cursor);
}

QCursor ViewWidget::BrushCursor(int diameter) const {
    // A circle of the brush's size on the screen (at least a few pixels, at most what cursors
    // may be), black inside white so that it shows on ink and on paper, at the screen's density.
    const int size = std::clamp(diameter, 5, 128) + 3;
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(1.5, 1.5, size - 3, size - 3);
    painter.setPen(QPen(Qt::white, 3));
    painter.drawEllipse(circle);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawEllipse(circle);
    painter.end();
    return QCursor(pixmap, size / 2, size / 2);
}

bool ViewWidget::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Wheel && watched != viewport()) {
        // Over a scroll bar the wheel does what it does over the picture (the bar's own would
        // step by its line size, a tenth of the zoomed picture).
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint at = viewport()->mapFromGlobal(wheel->globalPosition()).toPoint();
        Wheel(*wheel, at, watched == horizontalScrollBar());
        wheel->accept();
        return true;
    }
    if (type == QEvent::Enter || (type == QEvent::MouseMove && watched != viewport())) UpdateCursor();
    return QAbstractScrollArea::eventFilter(watched, event);
}

void ViewWidget::focusOutEvent(QFocusEvent* event) {
    // A Space released elsewhere is never seen here.
    QAbstractScrollArea::focusOutEvent(event);
    m_bSpaceHeld = false;
    if (Panning()) EndPan();
    UpdateCursor();
}

void ViewWidget::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    emit focused();
}

}  // namespace rastovec::desktop
