// HistogramWindow: template 143 in a tool window of its own, painting the plot model's axes
// and curves for the active view's document.
#include "desktop/histogram_window.h"

#include "app/rasto_doc.h"
#include "app/rasto_view.h"
#include "desktop/template_dialog.h"
#include "res/dialog_templates.h"
#include "res/resource_ids.h"
#include "res/string_ids.h"
#include "res/string_table.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace rastovec::desktop {

namespace {

// The plot's axis runs to x = 270 whatever the window's size; the window is at least wide
// enough to show all of it (the template alone is narrower in most fonts, which would cut
// off the top values, white among them).
constexpr int kPlotWidth = 271;

constexpr int kChannelBoxes[] = {res::IDC_SHOW_RED, res::IDC_SHOW_GREEN, res::IDC_SHOW_BLUE};

QColor ColourOf(uint32_t packed) {
    return QColor(static_cast<int>(packed & 0xFF), static_cast<int>((packed >> 8) & 0xFF),
                  static_cast<int>((packed >> 16) & 0xFF));
}

QPolygon PolygonOf(const enhance::PlotPoint* points, size_t count) {
    QPolygon polygon;
    polygon.reserve(static_cast<int>(count));
    for (size_t i = 0; i < count; ++i) polygon << QPoint(points[i].x, points[i].y);
    return polygon;
}

}  // namespace

HistogramWindow::HistogramWindow(app::CMainFrame& mainFrame, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Tool), m_mainFrame(mainFrame) {
    const char* title = res::LoadString(res::IDS_HISTOGRAM_WINDOW_TITLE);
    setWindowTitle(title ? QString::fromUtf8(title) : QString());
    setObjectName(QStringLiteral("histogram"));
    m_pBody = BuildTemplateDialog(res::IDD_HISTOGRAM_BAR, this);
    if (m_pBody) {
        // The body is transparent: the curves painted on this window show between its controls.
        // Built as a dialog, it would be a window of its own: it becomes this window's content.
        m_pBody->setWindowFlags(Qt::Widget);
        m_pBody->setAutoFillBackground(false);
        m_pBody->installEventFilter(this);
        m_pBody->show();  // a dialog starts hidden even as a child
        const bool shown[] = {m_show.m_bShowRed, m_show.m_bShowGreen, m_show.m_bShowBlue};
        for (size_t i = 0; i < std::size(kChannelBoxes); ++i) {
            const int id = kChannelBoxes[i];
            auto* box = qobject_cast<QCheckBox*>(FindControlWidget(m_pBody, id));
            if (!box) continue;
            box->setChecked(shown[i]);
            connect(box, &QCheckBox::toggled, this, [this, id](bool checked) { OnCheckBox(id, checked); });
        }
        resize(std::max(m_pBody->width(), kPlotWidth), m_pBody->height());
    }
    m_mainFrame.onHistogramBarShown = [this](bool show) {
        // A tool window shown before its main window would be mapped ahead of it, and the
        // window manager would not keep it above: it waits for the main window.
        QWidget* owner = parentWidget();
        m_bShowWithOwner = show && owner && !owner->isVisible();
        if (m_bShowWithOwner) return;
        setVisible(show);
        if (show) raise();  // the command brings it to the front
    };
    if (mainWindow) mainWindow->installEventFilter(this);
}

HistogramWindow::~HistogramWindow() { m_mainFrame.onHistogramBarShown = nullptr; }

QRect HistogramWindow::OwnerRectangle(const QWidget& owner) {
    // A maximised (or full-screen) window covers its screen's free area: that is its rectangle
    // even while the window system has not yet told it so.
    if (const QScreen* screen = owner.screen(); screen && owner.isVisible()) {
        if (owner.isFullScreen()) return screen->geometry();
        if (owner.isMaximized()) return screen->availableGeometry();
    }
    return owner.frameGeometry();
}

void HistogramWindow::FloatBesideOwner() {
    if (const QWidget* owner = parentWidget()) move(FloatingPosition(OwnerRectangle(*owner)));
    m_bFloated = true;
    m_floatedAt = pos();
}

QPoint HistogramWindow::FloatingPosition(const QRect& mainWindowFrame) {
    // QRect::right() is the last column inside; the edge is the one after it.
    return QPoint(mainWindowFrame.x() + mainWindowFrame.width() - 340, mainWindowFrame.y() + 90);
}

void HistogramWindow::Follow(app::CRastoDoc& document) {
    // The document may outlive this window; then its recounts repaint nothing.
    QPointer<HistogramWindow> window(this);
    document.onHistogramsChanged = [window] {
        if (window) window->update();
    };
}

enhance::PlotRect HistogramWindow::ClientRect() const { return {0, 0, width(), height()}; }

app::CRastoDoc* HistogramWindow::ActiveDocument() const {
    app::CChildFrame* frame = m_mainFrame.MDIGetActive();
    app::CRastoView* view = frame ? frame->GetActiveView() : nullptr;
    return view ? &view->GetDocument() : nullptr;
}

void HistogramWindow::OnCheckBox(int controlId, bool checked) {
    if (controlId == res::IDC_SHOW_RED) m_show.m_bShowRed = checked;
    if (controlId == res::IDC_SHOW_GREEN) m_show.m_bShowGreen = checked;
    if (controlId == res::IDC_SHOW_BLUE) m_show.m_bShowBlue = checked;
    update();
}

bool HistogramWindow::eventFilter(QObject* watched, QEvent* event) {
    // The main window has been shown (ShowToParent comes once its window is on the screen; its
    // Show event comes before): the window floats near its corner, now that the main window
    // has its place, and shows after it if it was to show. (Shown first: a shown window knows
    // its frame, so the position is that of the frame's corner on every platform.)
    if (watched == parentWidget() && event->type() == QEvent::ShowToParent && !m_bFloated) {
        if (m_bShowWithOwner) {
            m_bShowWithOwner = false;
            show();
        }
        FloatBesideOwner();
        // The main window learns its frame once the window system has shown it.
        QTimer::singleShot(0, this, [this] {
            if (pos() == m_floatedAt) FloatBesideOwner();
        });
    } else if (watched == parentWidget() && (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
               m_bFloated && pos() == m_floatedAt) {
        // The main window's frame and place settle after it is shown (the window system adds
        // its frame, maximises it): the window keeps to its corner until the user moves it.
        FloatBesideOwner();
    }
    // The body is a dialog only by its template: Escape would close it out of its window.
    if (watched == m_pBody && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        return true;
    return QWidget::eventFilter(watched, event);
}

void HistogramWindow::paintEvent(QPaintEvent* /*event*/) {
    const app::CRastoDoc* doc = ActiveDocument();
    if (!doc) return;  // the background and the controls only
    const enhance::HistogramPlot plot =
        enhance::ComputeHistogramPlot(ClientRect(), m_show, doc->m_histogram, doc->m_histogramMax);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.drawPolyline(PolygonOf(plot.axes.data(), plot.axes.size()));
    for (const enhance::HistogramCurve& curve : plot.curves) {
        painter.setPen(QPen(ColourOf(curve.colour), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter.drawPolyline(PolygonOf(curve.points.data(), curve.points.size()));
    }
}

void HistogramWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    update();
}

void HistogramWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_pBody) m_pBody->setGeometry(rect());
}

void HistogramWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    update();
}

void HistogramWindow::closeEvent(QCloseEvent* event) {
    // The window's own close button hides it as the command does; the model keeps track.
    m_mainFrame.ShowHistogramBar(false);
    event->accept();
}

HistogramWindow* CreateHistogramWindow(app::CMainFrame& mainFrame, QWidget& mainWindow) {
    auto* window = new HistogramWindow(mainFrame, &mainWindow);
    // Shown, its on-flag cleared, then floated. Before the main window is shown neither has
    // its place yet: both happen when the main window shows.
    mainFrame.ShowHistogramBar(true);
    mainFrame.m_bHistogramOn = 0;
    if (mainWindow.isVisible()) window->FloatBesideOwner();
    return window;
}

}  // namespace rastovec::desktop
