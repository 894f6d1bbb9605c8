// Selection by mouse in the real view: after tracing a drawing of two lines, Select by Cursor
// and left clicks pick the nearest polyline, which turns red in the window (the repaint is
// the rectangle the model asks for), the right button leaves selection mode, and the
// selection, straighten and spline commands are in the menus and enabled.
#include "desktop/view_widget.h"
#include "res/string_ids.h"
#include "tests/desktop/dialog_fixture.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>

#include <vector>

namespace rastovec::testing {
namespace {

// Collects the rectangles the viewport is painted in.
class PaintRecorder : public QObject {
public:
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

// A white 24-bit picture of 60 x 40 pixels with two black lines across it, at rows 10 and
// 30 (columns 6 to 55, counted from 1).
std::string WriteTwoLines(const std::string& path) {
    app::CRastoDoc source;
    EXPECT_TRUE(source.m_dibImage.Create(60, 40, 24));
    for (int y = 1; y <= 40; ++y)
        for (int x = 1; x <= 60; ++x) source.m_dibImage.SetPixel(x, y, 255, 255, 255);
    for (int x = 6; x <= 55; ++x) {
        source.m_dibImage.SetPixel(x, 10, 0, 0, 0);
        source.m_dibImage.SetPixel(x, 30, 0, 0, 0);
    }
    EXPECT_TRUE(source.OnSaveDocument(path));
    return path;
}

std::vector<QPoint> PixelsOf(const QImage& image, QRgb colour, const QRect& within) {
    std::vector<QPoint> points;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) points.emplace_back(x, y);
    return points;
}

QRect BoundsOf(const std::vector<QPoint>& points) {
    QRect bounds;
    for (const QPoint& p : points) bounds |= QRect(p, QSize(1, 1));
    return bounds;
}

class SelectionView : public DialogShell {
protected:
    QImage Grab() {
        QApplication::processEvents();
        return Widget().viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    desktop::ViewWidget& Widget() { return *ActiveWindow()->View(); }
    // The item of the menu bar shown now that sends command id.
    QAction* MenuAction(unsigned id) { return FindIn(Window().menuBar()->actions(), id); }
    static QAction* FindIn(const QList<QAction*>& actions, unsigned id) {
        for (QAction* action : actions) {
            if (action->menu()) {
                if (QAction* found = FindIn(action->menu()->actions(), id)) return found;
            } else if (action->property(desktop::MainWindow::kCommandIdProperty).toUInt() == id) {
                return action;
            }
        }
        return nullptr;
    }
};

TEST_F(SelectionView, ClicksPickTheNearestLineWhichTurnsRedAndTheRightButtonEndsSelection) {
    OpenPicture(WriteTwoLines((m_dir / "two-lines.bmp").string()));
    ASSERT_TRUE(Window().Execute(res::ID_VECTOR_VECTORISE));
    ASSERT_EQ(ActiveDocument()->m_polylines.size(), 2u);
    // The picture starts at the viewport's corner at 1:1; each line is drawn green.
    const QImage before = Grab();
    const QRect upperBand(0, 0, before.width(), 20), lowerBand(0, 20, before.width(), 20);
    const std::vector<QPoint> upper = PixelsOf(before, qRgb(0, 255, 0), upperBand);
    const std::vector<QPoint> lower = PixelsOf(before, qRgb(0, 255, 0), lowerBand);
    ASSERT_GT(upper.size(), 40u);
    ASSERT_GT(lower.size(), 40u);

    for (const unsigned id : {res::ID_VECTOR_SELECT_BY_CURSOR, res::ID_VECTOR_CLEAR_SELECT,
                              res::ID_VECTOR_DELETE_SELECTED, res::ID_VECTOR_SPLINE_SMOOTH,
                              res::ID_VECTOR_SELECT_ALL, res::ID_VECTOR_UNSELECT,
                              res::ID_VECTOR_POLY_TO_STRAIGHT, res::ID_VECTOR_STRAIGHT_OPTION}) {
        Window().RefreshCommandStates();
        QAction* action = MenuAction(id);
        ASSERT_NE(action, nullptr) << id;
        EXPECT_TRUE(action->isEnabled()) << id;
        EXPECT_FALSE(action->isChecked()) << id;
        EXPECT_TRUE(Window().Router().GetState(id).bEnabled) << id;
    }

    ASSERT_TRUE(Window().Execute(res::ID_VECTOR_SELECT_BY_CURSOR));
    app::CRastoView& view = View();
    EXPECT_EQ(view.m_bSelectMode, 1);
    EXPECT_EQ(view.m_bZoomMode, 0);
    QApplication::processEvents();
    PaintRecorder recorder;
    Widget().viewport()->installEventFilter(&recorder);
    // Three pixels below the upper line: it is the nearer one.
    const QPoint click = BoundsOf(upper).center() + QPoint(0, 3);
    QTest::mouseClick(Widget().viewport(), Qt::LeftButton, {}, click);
    QApplication::processEvents();
    Widget().viewport()->removeEventFilter(&recorder);  // grabbing paints everything
    const QImage selected = Grab();
    ASSERT_EQ(view.m_selectedIds.size(), 1u);
    const int32_t upperId = view.m_selectedIds.front();
    EXPECT_EQ(PixelsOf(selected, qRgb(255, 0, 0), upperBand), upper);
    EXPECT_EQ(PixelsOf(selected, qRgb(0, 255, 0), lowerBand), lower);
    // Only the picked line's surroundings were painted again.
    EXPECT_TRUE(recorder.painted.boundingRect().contains(BoundsOf(upper)));
    EXPECT_FALSE(recorder.painted.intersects(BoundsOf(lower)));

    // The same line again stays selected once; the lower one joins it.
    QTest::mouseClick(Widget().viewport(), Qt::LeftButton, {}, click);
    QTest::mouseClick(Widget().viewport(), Qt::LeftButton, {}, BoundsOf(lower).center() - QPoint(0, 4));
    ASSERT_EQ(view.m_selectedIds.size(), 2u);
    EXPECT_EQ(view.m_selectedIds.front(), upperId);
    EXPECT_EQ(PixelsOf(Grab(), qRgb(255, 0, 0), lowerBand), lower);

    // The right button ends selection mode; a left click then picks nothing, nor zooms.
    QTest::mouseClick(Widget().viewport(), Qt::RightButton, {}, click);
    EXPECT_EQ(view.m_bSelectMode, 0);
    ASSERT_TRUE(Window().Execute(res::ID_VECTOR_CLEAR_SELECT));  // answered Yes
    EXPECT_TRUE(view.m_selectedIds.empty());
    QTest::mouseClick(Widget().viewport(), Qt::LeftButton, {}, click);
    EXPECT_TRUE(view.m_selectedIds.empty());
    EXPECT_EQ(view.m_fZoom, 1.0f);
    EXPECT_EQ(PixelsOf(Grab(), qRgb(0, 255, 0), upperBand), upper);
}

}  // namespace
}  // namespace rastovec::testing
