// HistogramWindow: the floating tool window that draws the three colour histograms of the
// active view's document as curves, with a check box per channel (template 143). It is a
// separate window owned by the main window, never docked; whether it shows follows the main
// frame's model (ShowHistogramBar), and what it draws is the histogram plot model's picture.
#pragma once

#include "app/frames.h"
#include "enhance/histogram_plot.h"

#include <QWidget>

class QDialog;

namespace rastovec::app {
class CRastoDoc;
}

namespace rastovec::desktop {

class HistogramWindow : public QWidget {
    Q_OBJECT
public:
    // Built from template 143 with all three boxes ticked, titled "Histogram", not shown.
    HistogramWindow(app::CMainFrame& mainFrame, QWidget* mainWindow);
    ~HistogramWindow() override;

    // Where the window's top-left corner goes for a main window with this frame rectangle:
    // 340 pixels in from its right edge and 90 down from its top edge.
    static QPoint FloatingPosition(const QRect& mainWindowFrame);
    // The rectangle of a main window for that position: its frame, or, shown maximised, the
    // free area of its screen, which is where the window system puts it.
    static QRect OwnerRectangle(const QWidget& owner);
    // Moves the window to the floating position of its main window's present rectangle.
    void FloatBesideOwner();

    // The document repaints this window after every recount of its histograms.
    void Follow(app::CRastoDoc& document);

    const enhance::HistogramShowFlags& ShowFlags() const { return m_show; }
    // The template's controls; the curves are drawn under them, in this client rectangle.
    QDialog* Body() const { return m_pBody; }
    enhance::PlotRect ClientRect() const;
    // The document of the main frame's active view, or null.
    app::CRastoDoc* ActiveDocument() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OnCheckBox(int controlId, bool checked);

    app::CMainFrame& m_mainFrame;
    QDialog* m_pBody = nullptr;
    enhance::HistogramShowFlags m_show;
    bool m_bShowWithOwner = false;  // shown by the model before the main window was
    bool m_bFloated = false;        // placed beside the main window once
    QPoint m_floatedAt;             // where it was placed; moved from there, it stays put
};

// The main window's histogram window at start-up: built, shown, its on-flag cleared, and
// floated near the top-right corner of the main window's rectangle. A main window not yet
// shown has no place on the screen: the histogram window then shows and floats when it does,
// after it, so that the window manager keeps the tool window above it.
HistogramWindow* CreateHistogramWindow(app::CMainFrame& mainFrame, QWidget& mainWindow);

}  // namespace rastovec::desktop
