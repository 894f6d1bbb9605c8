// The view's mouse and keys: zoom mode clicks with ApplyZoom's scroll positions on the scroll
// bars, the pen with its small repaint shown at once and where it is drawn, the coordinate pane
// and the colour read-out of what is shown, the wheel (scrolling by screen pixels, Ctrl zooming
// about the pointer), the keys' scrolling, panning, the cursors of the modes, and two windows on
// one document.
#include "app/rasto_app.h"
#include "desktop/artwork.h"
#include "desktop/qt_platform.h"
#include "tests/desktop/view_fixture.h"

#include <QLabel>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace rastovec::desktop::testing {
namespace {

// Records the rectangles of the paint events a widget receives.
class PaintRecorder : public QObject {
public:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Paint) rects.push_back(static_cast<QPaintEvent*>(event)->rect());
        return false;
    }
    std::vector<QRect> rects;
};

// Each left click moves one rung up at the clicked point, each right click one rung down; the
// scroll position is the clicked view point (at the old zoom), clamped to the range.
TEST_F(ViewFixture, MouseZoomOneRungAtTheClickedPoint) {
    MakePicture(doc, 400, 300);
    auto widget = MakeWidget(200, 150);
    const app::CRastoView& view = widget->View();
    struct Step {
        bool left;
        QPoint at;
        float zoom;
        QPoint scroll;
    };
    const Step steps[] = {
        {true, {50, 40}, 2.0f, {50, 40}},     // total 800 x 600
        {true, {10, 10}, 3.0f, {60, 50}},     // view point (60, 50) at zoom 2
        {false, {0, 0}, 2.0f, {60, 50}},
        {false, {190, 140}, 1.0f, {200, 150}},  // (250, 190), clamped to 400 - 200, 300 - 150
        {false, {10, 10}, 0.5f, {200, 150}},  // 200 x 150 fits: the position is the bars' 0
    };
    for (const Step& s : steps) {
        if (s.left) Click(*widget, s.at);
        else RightClick(*widget, s.at);
        EXPECT_FLOAT_EQ(view.m_fZoom, s.zoom);
        const QPoint bars(widget->horizontalScrollBar()->value(), widget->verticalScrollBar()->value());
        const QPoint expected = view.m_scrollSizes.total.cx > 200 ? s.scroll : QPoint(0, 0);
        EXPECT_EQ(bars, expected) << "zoom " << s.zoom;
        EXPECT_EQ(QPoint(view.m_ptScroll.x, view.m_ptScroll.y), bars);
        EXPECT_EQ(widget->horizontalScrollBar()->maximum(), std::max(0, view.m_scrollSizes.total.cx - 200));
    }
}

// The pen blackens the picture pixel under the pointer, at zoom and scrolled, repaints only the
// six-pixel rectangle around it, and the window shows it.
TEST_F(ViewFixture, PenBlackensThePixelUnderThePointer) {
    MakePicture(doc, 400, 300);
    auto widget = MakeWidget(200, 150);
    app::CRastoView& view = widget->View();
    view.m_fZoom = 2.0f;
    view.ApplyZoom(30, 20);
    Grab(*widget);
    view.OnEditWithPen();
    PaintRecorder recorder;
    widget->viewport()->installEventFilter(&recorder);
    Click(*widget, {41, 25});  // view (71, 45): picture pixel (35, 22)
    widget->viewport()->removeEventFilter(&recorder);
    uint8_t r = 1, g = 1, b = 1;
    ASSERT_TRUE(doc.m_dibImage.GetPixel(36, 23, &r, &g, &b));
    EXPECT_EQ(r + g + b, 0);
    EXPECT_TRUE(doc.IsModified());
    ASSERT_FALSE(recorder.rects.empty());
    const QRect six(2 * 32 - 30, 2 * 19 - 20, 12, 12);  // picture pixels 32 ... 38, 19 ... 25
    for (const QRect& r : recorder.rects) EXPECT_TRUE(six.contains(r)) << r.x() << "," << r.y() << " " << r.width();
    const QImage shown = Grab(*widget);
    EXPECT_EQ(shown.pixel(40, 24) & 0xFFFFFF, 0u);
    EXPECT_EQ(shown.pixel(41, 25) & 0xFFFFFF, 0u);
    EXPECT_EQ(Pane(0), "New value is R 0, G 0, B 0");
}

// The brush follows a drag of the mouse at zoom 2: the window shows the painted band at once,
// and the cursor is the brush's outline at its size on the screen.
TEST_F(ViewFixture, ABrushDragPaintsAlongThePointerAndTheCursorIsItsOutline) {
    MakePicture(doc, 200, 150);
    auto widget = MakeWidget(300, 200);
    app::CRastoView& view = widget->View();
    view.m_fZoom = 2.0f;
    view.ApplyZoom(0, 0);
    const int32_t saved = app::AfxGetApp()->m_nBrushDiameter;
    app::AfxGetApp()->m_nBrushDiameter = 9;
    view.m_brushTool = app::CRastoView::BrushTool::Ink;
    Move(*widget, {20, 40});
    EXPECT_EQ(widget->viewport()->cursor().shape(), Qt::BitmapCursor);
    const QSize cursor = widget->viewport()->cursor().pixmap().deviceIndependentSize().toSize();
    EXPECT_EQ(cursor, QSize(18 + 3, 18 + 3));  // nine picture pixels at 2:1, and the outline's pen
    SendMouse(*widget, QEvent::MouseButtonPress, {20, 40}, Qt::LeftButton, Qt::LeftButton);
    SendMouse(*widget, QEvent::MouseMove, {120, 40}, Qt::NoButton, Qt::LeftButton);
    SendMouse(*widget, QEvent::MouseMove, {200, 100}, Qt::NoButton, Qt::LeftButton);
    SendMouse(*widget, QEvent::MouseButtonRelease, {200, 100}, Qt::LeftButton, Qt::NoButton);
    const QImage shown = Grab(*widget);
    for (const QPoint at : {QPoint(20, 40), QPoint(70, 40), QPoint(120, 36), QPoint(160, 70), QPoint(200, 100)})
        EXPECT_EQ(shown.pixel(at) & 0xFFFFFF, 0u) << at.x() << "," << at.y();
    EXPECT_NE(shown.pixel(70, 60) & 0xFFFFFF, 0u);  // ten screen pixels off the path: untouched
    EXPECT_EQ(doc.m_history.UndoSteps(), 1u);
    app::AfxGetApp()->m_nBrushDiameter = saved;
}

// A pen click shows its pixel at once in a window with the real status bar, whose labels
// repaint at once when a text is set (and so flush whatever else of the window waits to be
// painted): every click's pixel is on the screen right after its click, not only after the next
// one.
TEST_F(ViewFixture, PenClickIsOnTheScreenAtOnce) {
    MakePicture(doc, 400, 300);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto widget = std::make_unique<ViewWidget>(doc, &window);
    widget->setFrameShape(QFrame::NoFrame);
    auto* message = new QLabel(&window);
    auto* coordinates = new QLabel(&window);
    layout->addWidget(widget.get());
    layout->addWidget(message);
    layout->addWidget(coordinates);
    window.resize(260, 220);
    window.show();
    QApplication::processEvents();
    QtPlatform qt;
    qt.SetStatusPanes(message, coordinates);
    core::ScopedPlatform onQt(qt);
    app::CRastoView& view = widget->View();
    view.OnEditWithPen();
    QApplication::processEvents();
    // What the screen shows at a point of the view's client area.
    const auto onScreen = [&](QPoint at) {
        const QImage screen = window.screen()->grabWindow(window.winId()).toImage();
        return screen.pixel(widget->viewport()->mapTo(&window, at)) & 0xFFFFFF;
    };
    for (float zoom : {1.0f, 4.0f}) {
        view.m_fZoom = zoom;
        view.ApplyZoom(0, 0);
        QApplication::processEvents();
        const QPoint clicks[] = {{21, 17}, {63, 45}, {101, 90}};
        for (const QPoint at : clicks) {
            ASSERT_NE(onScreen(at), 0u) << "zoom " << zoom;
            Click(*widget, at);
            EXPECT_EQ(onScreen(at), 0u) << "zoom " << zoom << " at " << at.x() << "," << at.y();
            EXPECT_EQ(widget->LastFrame().pixel(at) & 0xFFFFFF, 0u);
        }
    }
}

// At zoom 16 on a picture the zoom does not divide (410 x 300: drawn at 410 / 25 = 16.4 device
// pixels a pixel) the pen blackens the block drawn under the pointer far from the origin too,
// and the coordinate pane names that pixel; mapping by the zoom alone would miss by ten pixels.
TEST_F(ViewFixture, PenAtZoom16HitsTheBlockUnderThePointer) {
    MakePicture(doc, 410, 300);
    auto widget = MakeWidget(200, 150);
    app::CRastoView& view = widget->View();
    view.m_fZoom = 16.0f;
    view.ApplyZoom(5900, 4400);
    view.OnEditWithPen();
    const QPoint scroll(widget->horizontalScrollBar()->value(), widget->verticalScrollBar()->value());
    ASSERT_EQ(scroll, QPoint(5900, 4400));
    const QPoint at(107, 83);  // view (6007, 4483)
    // The block the window shows there: the pixels of the same colour as the one under the
    // pointer, in the row and column through it.
    const QImage before = Grab(*widget);
    const QRgb under = before.pixel(at);
    int left = at.x(), right = at.x(), top = at.y(), bottom = at.y();
    while (left > 0 && before.pixel(left - 1, at.y()) == under) --left;
    while (right < 199 && before.pixel(right + 1, at.y()) == under) ++right;
    while (top > 0 && before.pixel(at.x(), top - 1) == under) --top;
    while (bottom < 149 && before.pixel(at.x(), bottom + 1) == under) ++bottom;
    ASSERT_GE(right - left + 1, 16);
    ASSERT_LE(right - left + 1, 17);
    Move(*widget, at);
    const int px = static_cast<int>(std::floor(6007 / 16.4)), py = static_cast<int>(std::floor(4483 / 16.4));
    ASSERT_EQ(px, 366);
    EXPECT_EQ(under & 0xFFFFFF, PictureColour(px % 42, py % 31) & 0xFFFFFF) << "the drawn block is that pixel";
    EXPECT_EQ(Pane(1), "X 366, Y 273");
    Click(*widget, at);
    uint8_t r = 1, g = 1, b = 1;
    ASSERT_TRUE(doc.m_dibImage.GetPixel(px + 1, py + 1, &r, &g, &b));
    EXPECT_EQ(r + g + b, 0) << "the model's pixel under the pointer";
    const QImage shown = Grab(*widget);
    const QRect block(left, top, right - left + 1, bottom - top + 1);
    EXPECT_EQ(Count(shown, block, qRgb(0, 0, 0)), block.width() * block.height()) << "the whole block is black";
    EXPECT_EQ(Count(shown, shown.rect(), qRgb(0, 0, 0)), block.width() * block.height()) << "and nothing else";
}

// At zoom 16 on a picture the zoom does not divide, the scroll bars reach the picture's last
// column and row as drawn: at their ends the window's last pixel shows the last picture pixel.
TEST_F(ViewFixture, AtZoom16TheScrollBarsReachTheLastPixel) {
    MakePicture(doc, 410, 300);
    auto widget = MakeWidget(200, 150);
    app::CRastoView& view = widget->View();
    view.m_fZoom = 16.0f;
    view.ApplyZoom(0, 0);
    QApplication::processEvents();
    widget->horizontalScrollBar()->setValue(widget->horizontalScrollBar()->maximum());
    widget->verticalScrollBar()->setValue(widget->verticalScrollBar()->maximum());
    const QImage shown = Grab(*widget);
    EXPECT_EQ(shown.pixel(199, 149) & 0xFFFFFF, PictureColour(409 % 42, 299 % 31) & 0xFFFFFF);
    EXPECT_EQ(Count(shown, shown.rect(), qRgb(200, 200, 200)), 0) << "no hatch: the range ends with the picture";
}

// One notch of the wheel as the window system sends it at a viewport point.
void SendWheel(ViewWidget& widget, QPoint at, QPoint angle, Qt::KeyboardModifiers modifiers, QWidget* target = nullptr) {
    QWidget* receiver = target ? target : widget.viewport();
    const QPointF global = widget.viewport()->mapToGlobal(QPointF(at));
    QWheelEvent event(receiver->mapFromGlobal(global), global, QPoint(), angle, Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(receiver, &event);
    QApplication::processEvents();
}

// The plain wheel scrolls the same number of screen pixels a notch at every zoom, down and up;
// with Shift, or over the horizontal scroll bar, it scrolls sideways; over the vertical bar as
// over the picture.
TEST_F(ViewFixture, WheelScrollsAFixedNumberOfScreenPixelsAtEveryZoom) {
    MakePicture(doc, 400, 300);
    auto widget = MakeWidget(200, 150);
    app::CRastoView& view = widget->View();
    QScrollBar* h = widget->horizontalScrollBar();
    QScrollBar* v = widget->verticalScrollBar();
    const int notch = 16 * QApplication::wheelScrollLines();
    for (float zoom : {1.0f, 2.0f, 16.0f, 0.5f}) {
        view.m_fZoom = zoom;
        view.ApplyZoom(100, 100);
        QApplication::processEvents();
        const QPoint start(h->value(), v->value());
        struct Turn {
            QPoint angle;
            Qt::KeyboardModifiers modifiers;
            QWidget* over;
            QPoint moved;
        };
        const Turn turns[] = {
            {{0, -120}, Qt::NoModifier, nullptr, {0, notch}},
            {{0, 120}, Qt::NoModifier, nullptr, {0, 0}},
            {{0, -240}, Qt::NoModifier, nullptr, {0, 2 * notch}},
            {{0, -120}, Qt::ShiftModifier, nullptr, {notch, 2 * notch}},
            {{0, 120}, Qt::ShiftModifier, nullptr, {0, 2 * notch}},
            {{0, -120}, Qt::NoModifier, h, {notch, 2 * notch}},
            {{0, -120}, Qt::NoModifier, v, {notch, 3 * notch}},
        };
        for (const Turn& t : turns) {
            SendWheel(*widget, {100, 75}, t.angle, t.modifiers, t.over);
            // Where the picture fits the window there is nothing to scroll.
            const QPoint expected(std::min(start.x() + t.moved.x(), h->maximum()), std::min(start.y() + t.moved.y(), v->maximum()));
            EXPECT_EQ(QPoint(h->value(), v->value()), expected) << "zoom " << zoom << " angle " << t.angle.y();
            EXPECT_EQ(QPoint(view.m_ptScroll.x, view.m_ptScroll.y), expected);
        }
        EXPECT_FLOAT_EQ(view.m_fZoom, zoom) << "the plain wheel does not zoom";
    }
}

// The keys scroll by screen pixels at every zoom too: an arrow a notch's worth, Page Down the
// window's height but a notch, Home and End to the ends.
TEST_F(ViewFixture, KeysScrollByScreenPixelsAtEveryZoom) {
    MakePicture(doc, 400, 300);
    auto widget = MakeWidget(200, 150);
    app::CRastoView& view = widget->View();
    QScrollBar* h = widget->horizontalScrollBar();
    QScrollBar* v = widget->verticalScrollBar();
    const int notch = 16 * QApplication::wheelScrollLines();
    widget->setFocus();
    for (float zoom : {1.0f, 4.0f, 16.0f}) {
        view.m_fZoom = zoom;
        view.ApplyZoom(150, 140);
        QApplication::processEvents();
        struct Press {
            Qt::Key key;
            QPoint step;  // the move asked for, which the bars keep inside their range
        };
        const int page = 150 - notch;
        const Press presses[] = {
            {Qt::Key_Down, {0, notch}},  {Qt::Key_Right, {notch, 0}},   {Qt::Key_Up, {0, -notch}},
            {Qt::Key_Left, {-notch, 0}}, {Qt::Key_PageDown, {0, page}}, {Qt::Key_PageUp, {0, -page}},
            {Qt::Key_Home, {0, -100000}},
        };
        QPoint expected(h->value(), v->value());
        ASSERT_EQ(expected, QPoint(150, 140));
        for (const Press& p : presses) {
            QTest::keyClick(widget.get(), p.key);
            expected = QPoint(std::clamp(expected.x() + p.step.x(), 0, h->maximum()),
                              std::clamp(expected.y() + p.step.y(), 0, v->maximum()));
            EXPECT_EQ(QPoint(h->value(), v->value()), expected) << "zoom " << zoom << " key " << p.key;
            EXPECT_EQ(QPoint(view.m_ptScroll.x, view.m_ptScroll.y), expected);
        }
        QTest::keyClick(widget.get(), Qt::Key_End);
        EXPECT_EQ(v->value(), v->maximum());
    }
}

// Ctrl+wheel moves one rung of the zoom ladder a notch, up turning away from the user, about
// the point under the pointer: the picture pixel under it stays under it (as the screen shows),
// over the horizontal scroll bar too; at the ladder's ends it stays.
TEST_F(ViewFixture, CtrlWheelZoomsOneRungANotchAboutThePointer) {
    MakePicture(doc, 400, 300);
    auto widget = MakeWidget(200, 150);
    app::CRastoView& view = widget->View();
    view.m_fZoom = 2.0f;
    view.ApplyZoom(200, 150);
    QApplication::processEvents();
    struct Turn {
        QPoint at;
        int angle;
        float zoom;
    };
    const Turn turns[] = {
        {{61, 47}, 120, 3.0f}, {{61, 47}, 120, 4.0f}, {{150, 20}, 240, 6.0f}, {{150, 20}, -120, 5.0f},
        {{30, 120}, -360, 2.0f}, {{30, 120}, 60, 2.0f}, {{30, 120}, 60, 3.0f},  // two halves: one notch
    };
    for (const Turn& t : turns) {
        const app::CRastoView::ViewPoint under = view.ImagePointAt({t.at.x(), t.at.y()});
        const QRgb shown = Grab(*widget).pixel(t.at);
        SendWheel(*widget, t.at, {0, t.angle}, Qt::ControlModifier);
        EXPECT_FLOAT_EQ(view.m_fZoom, t.zoom);
        EXPECT_EQ(view.ImagePointAt({t.at.x(), t.at.y()}), under) << "to zoom " << t.zoom;
        EXPECT_EQ(Grab(*widget).pixel(t.at), shown) << "to zoom " << t.zoom;
        EXPECT_EQ(QPoint(view.m_ptScroll.x, view.m_ptScroll.y),
                  QPoint(widget->horizontalScrollBar()->value(), widget->verticalScrollBar()->value()));
    }
    view.m_fZoom = 16.0f;
    view.ApplyZoom(3000, 2000);
    SendWheel(*widget, {10, 10}, {0, 120}, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(view.m_fZoom, 16.0f);
    EXPECT_EQ(QPoint(view.m_ptScroll.x, view.m_ptScroll.y), QPoint(3000, 2000));
    // Over the scroll bar the point is where the pointer is, beyond the client's bottom edge.
    SendWheel(*widget, {100, 160}, {0, -120}, Qt::ControlModifier, widget->horizontalScrollBar());
    EXPECT_FLOAT_EQ(view.m_fZoom, 15.0f);
    // Zooming out to a picture that fits the window leaves nothing to scroll.
    for (int i = 0; i < 40; ++i) SendWheel(*widget, {100, 75}, {0, -120}, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(view.m_fZoom, 1.0f / 16);
    EXPECT_EQ(QPoint(view.m_ptScroll.x, view.m_ptScroll.y), QPoint(0, 0));
}

// Dragging with the middle button, or with the left one while Space is held, pans: the picture
// point under the pointer stays under it, the mode's click does nothing (the pen edits no pixel,
// zoom mode keeps the zoom), and the hand shows meanwhile.
TEST_F(ViewFixture, DraggingWithTheMiddleButtonOrWithSpacePans) {
    MakePicture(doc, 400, 300);
    auto widget = MakeWidget(200, 150);
    app::CRastoView& view = widget->View();
    view.m_fZoom = 2.0f;
    view.ApplyZoom(300, 200);
    widget->setFocus();
    QApplication::processEvents();
    const auto scroll = [&] { return QPoint(view.m_ptScroll.x, view.m_ptScroll.y); };
    const auto drag = [&](Qt::MouseButton button, QPoint from, QPoint to) {
        SendMouse(*widget, QEvent::MouseButtonPress, from, button, button);
        EXPECT_EQ(widget->viewport()->cursor().shape(), Qt::ClosedHandCursor);
        SendMouse(*widget, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, button);
        SendMouse(*widget, QEvent::MouseMove, to, Qt::NoButton, button);
        SendMouse(*widget, QEvent::MouseButtonRelease, to, button, Qt::NoButton);
    };
    const QRgb under = Grab(*widget).pixel(50, 40);
    drag(Qt::MiddleButton, {50, 40}, {120, 100});
    EXPECT_EQ(scroll(), QPoint(230, 140));
    EXPECT_EQ(Grab(*widget).pixel(120, 100), under);
    EXPECT_FLOAT_EQ(view.m_fZoom, 2.0f) << "zoom mode did not zoom";
    EXPECT_EQ(widget->viewport()->cursor().shape(), ZoomCursor().shape());
    // Beyond the range the bars stop it.
    drag(Qt::MiddleButton, {10, 10}, {190, 140});
    EXPECT_EQ(scroll(), QPoint(50, 10));
    drag(Qt::MiddleButton, {190, 140}, {0, 0});
    EXPECT_EQ(scroll(), QPoint(240, 150));
    // Space held: the left button pans, even in pen mode, and edits nothing.
    view.OnEditWithPen();
    QTest::keyPress(widget.get(), Qt::Key_Space);
    EXPECT_EQ(widget->viewport()->cursor().shape(), Qt::OpenHandCursor);
    drag(Qt::LeftButton, {100, 100}, {60, 80});
    EXPECT_EQ(scroll(), QPoint(280, 170));
    QTest::keyRelease(widget.get(), Qt::Key_Space);
    EXPECT_EQ(widget->viewport()->cursor().shape(), Qt::CrossCursor);
    EXPECT_FALSE(doc.IsModified()) << "no pixel was edited";
    Click(*widget, {60, 80});
    EXPECT_TRUE(doc.IsModified()) << "without Space the pen edits again";
}

// The coordinate pane and the colour of what is shown: over a green line 0, 255, 0, over the
// hidden picture white, over the picture its pixel.
TEST_F(ViewFixture, CoordinatePaneAndColourReadOut) {
    MakePicture(doc, 40, 30);
    AddLine(doc, {{5, 5}, {30, 5}});
    auto widget = MakeWidget(120, 100);
    app::CRastoView& view = widget->View();
    view.OnViewZoomIn();  // 3
    view.ApplyZoom(0, 0);
    Grab(*widget);
    // k = 3, half = 1: the line's row 5 is drawn at logical 1 + 15, device row 16.
    Move(*widget, {12 * 3 + 1, 16});
    EXPECT_EQ(Pane(1), "X 12, Y 5");
    EXPECT_EQ(Pane(0), "R 0, G 255, B 0");
    Move(*widget, {20 * 3 + 1, 20 * 3 + 2});
    EXPECT_EQ(Pane(1), "X 20, Y 20");
    EXPECT_EQ(Pane(0), "R 120, G 160, B 100");
    view.OnViewShowImage();
    Grab(*widget);
    Move(*widget, {20 * 3 + 1, 20 * 3 + 2});
    EXPECT_EQ(Pane(0), "R 255, G 255, B 255");
}

// Pen: cross; zoom: the zoom cursor; selection (and no mode): the arrow; over the scroll bars
// too.
TEST_F(ViewFixture, CursorsOfTheModesOverTheWholeWindow) {
    MakePicture(doc, 400, 300);
    auto widget = MakeWidget(200, 150);
    app::CRastoView& view = widget->View();
    const auto shapes = [&] {
        Move(*widget, {5, 5});
        std::vector<Qt::CursorShape> s;
        for (QWidget* w : {static_cast<QWidget*>(widget->viewport()), static_cast<QWidget*>(widget->horizontalScrollBar()),
                           static_cast<QWidget*>(widget->verticalScrollBar())})
            s.push_back(w->cursor().shape());
        return s;
    };
    const Qt::CursorShape zoom = ZoomCursor().shape();
    EXPECT_EQ(shapes(), std::vector<Qt::CursorShape>(3, zoom));
    view.OnEditWithPen();
    EXPECT_EQ(shapes(), std::vector<Qt::CursorShape>(3, Qt::CrossCursor));
    view.OnSelectByCursor();
    EXPECT_EQ(shapes(), std::vector<Qt::CursorShape>(3, Qt::ArrowCursor));
    view.OnViewZoomMode();
    EXPECT_EQ(shapes(), std::vector<Qt::CursorShape>(3, zoom));
}

// The scroll bars move the view: the position goes into the model and the window shows the
// picture from there; the client size is the model's.
TEST_F(ViewFixture, ScrollBarsMoveTheView) {
    MakePicture(doc, 400, 300);
    auto widget = MakeWidget(200, 150);
    const app::CRastoView& view = widget->View();
    EXPECT_EQ(view.m_szClient, (app::CRastoView::ViewSize{200, 150}));
    EXPECT_EQ(widget->horizontalScrollBar()->maximum(), 200);
    EXPECT_EQ(widget->verticalScrollBar()->maximum(), 150);
    widget->horizontalScrollBar()->setValue(57);
    widget->verticalScrollBar()->setValue(33);
    EXPECT_EQ(QPoint(view.m_ptScroll.x, view.m_ptScroll.y), QPoint(57, 33));
    EXPECT_EQ(Grab(*widget).pixel(0, 0) & 0xFFFFFF, PictureColour(57 % 42, 33 % 31) & 0xFFFFFF);
}

// Getting the focus tells the window it was activated.
TEST_F(ViewFixture, FocusIsReported) {
    MakePicture(doc, 40, 30);
    auto widget = MakeWidget(100, 80);
    int told = 0;
    QObject::connect(widget.get(), &ViewWidget::focused, [&told] { ++told; });
    widget->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget.get()));
    widget->clearFocus();
    told = 0;
    widget->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    EXPECT_GE(told, 1);
}

// Two windows on one document: each has its own zoom and draws at it.
TEST_F(ViewFixture, TwoWindowsKeepSeparateZooms) {
    MakePicture(doc, 40, 30);
    auto one = MakeWidget(120, 100);
    auto two = MakeWidget(120, 100);
    ASSERT_EQ(doc.GetViews().size(), 2u);
    Click(*one, {3, 3});
    EXPECT_FLOAT_EQ(one->View().m_fZoom, 2.0f);
    EXPECT_FLOAT_EQ(two->View().m_fZoom, 1.0f);
    EXPECT_EQ(Grab(*one).pixel(39, 29) & 0xFFFFFF, PictureColour(19, 14) & 0xFFFFFF);
    EXPECT_EQ(Grab(*two).pixel(39, 29) & 0xFFFFFF, PictureColour(39, 29) & 0xFFFFFF);
    two.reset();
    EXPECT_EQ(doc.GetViews().size(), 1u);
}

}  // namespace
}  // namespace rastovec::desktop::testing
