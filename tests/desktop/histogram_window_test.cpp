// Tests of the histogram window in the real main window: where it floats at start-up, its
// three check boxes, the on-flag of command 32803 through the router, the curves it paints
// (grabbed pixels against the plot model) and when it repaints.
#include "desktop/histogram_window.h"
#include "desktop/splash_window.h"
#include "desktop/template_dialog.h"
#include "enhance/histogram_plot.h"
#include "res/dialog_templates.h"
#include "res/string_ids.h"

#include "tests/desktop/shell_fixture.h"

#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QScreen>
#include <QWindow>

namespace rastovec::testing {
namespace {

using enhance::HistogramPlot;

class HistogramWindowTest : public DesktopShell {
protected:
    desktop::HistogramWindow& Histogram() { return *Window().Histogram(); }
    QCheckBox* Box(int id) { return qobject_cast<QCheckBox*>(desktop::FindControlWidget(Histogram().Body(), id)); }
    // A user's click on a box's mark (the start-up splash, which swallows the first press,
    // closed first).
    void ClickBox(int id) {
        if (QWidget* splash = desktop::CurrentSplash()) splash->close();
        QCheckBox* box = Box(id);
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isVisible());
        const QPoint mark(5, box->height() / 2);
        QTest::mouseMove(box, mark);
        QTest::mouseClick(box, Qt::LeftButton, {}, mark);
    }
    app::CommandUi State() { return Window().Router().GetState(res::ID_VIEW_HISTOGRAM); }

    // Opens the line picture and paints a band of rows 1 ... 4 in (200, 100, 50), so each
    // channel has a peak of its own besides the black and white ones they share.
    app::CRastoDoc* OpenBandedPicture(const std::string& name) {
        EXPECT_TRUE(App().OpenDocumentFile(WritePicture(name)));
        app::CRastoDoc* doc = ActiveDocument();
        if (!doc) return nullptr;
        for (int y = 1; y <= 4; ++y)
            for (int x = 1; x <= 20; ++x) doc->m_dibImage.SetPixel(x, y, 200, 100, 50);
        return doc;
    }
    HistogramPlot ModelPlot(const app::CRastoDoc& doc) {
        return enhance::ComputeHistogramPlot(Histogram().ClientRect(), Histogram().ShowFlags(), doc.m_histogram,
                                             doc.m_histogramMax);
    }
    QImage Grab() { return Histogram().grab().toImage().convertToFormat(QImage::Format_RGB32); }
    static bool IsPure(QRgb pixel, QRgb colour) { return (pixel & 0xFFFFFF) == (colour & 0xFFFFFF); }
    static int CountPixels(const QImage& image, QRgb colour) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) count += IsPure(image.pixel(x, y), colour);
        return count;
    }
    // Every point of a curve off the baseline where no later curve leaves the baseline at the
    // value or its neighbours (so nothing drawn after it can cover it) must show the curve's
    // colour; returns how many such points were checked.
    static int CheckCurvePixels(const QImage& image, const HistogramPlot& plot, int baseline) {
        int checked = 0;
        for (size_t c = 0; c < plot.curves.size(); ++c) {
            const auto& curve = plot.curves[c];
            const QRgb colour = qRgb(static_cast<int>(curve.colour & 0xFF), static_cast<int>((curve.colour >> 8) & 0xFF),
                                     static_cast<int>((curve.colour >> 16) & 0xFF));
            for (size_t i = 1; i + 1 < curve.points.size(); ++i) {
                if (curve.points[i].y == baseline) continue;
                bool covered = false;
                for (size_t later = c + 1; later < plot.curves.size(); ++later)
                    for (size_t j = i - 1; j <= i + 1; ++j) covered |= plot.curves[later].points[j].y != baseline;
                if (covered) continue;
                const auto& p = curve.points[i];
                EXPECT_TRUE(IsPure(image.pixel(p.x, p.y), colour))
                    << "curve " << c << " value " << i << " at (" << p.x << ", " << p.y << ") shows "
                    << std::hex << image.pixel(p.x, p.y);
                ++checked;
            }
        }
        return checked;
    }
    int Baseline() { return Histogram().ClientRect().bottom - 30; }
};

TEST_F(HistogramWindowTest, FloatsAsAToolWindowOfTheMainWindowNearItsTopRightCorner) {
    ASSERT_EQ(Start(), 0);
    desktop::HistogramWindow& window = Histogram();
    EXPECT_TRUE(window.isWindow());
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::Tool));
    EXPECT_EQ(window.parentWidget(), &Window());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Histogram"));
    // The whole plot, out to the axis end at x = 270, fits in it.
    EXPECT_GE(window.width(), 271);
    EXPECT_FALSE(MainFrame().m_bHistogramOn);
    // Near the corner of the main window as it is shown, maximised: its screen's free area.
    ASSERT_TRUE(Window().isMaximized());
    const QRect main = Window().screen()->availableGeometry();
    EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(main.x() + main.width() - 340, main.y() + 90));
    // A window of the main window's for the window manager, which keeps it above it.
    ASSERT_NE(window.windowHandle(), nullptr);
    EXPECT_EQ(window.windowHandle()->transientParent(), Window().windowHandle());
}

// The tool windows of the main window are shown after it is on the screen, never before: a
// window mapped ahead of the window it belongs to is not kept above it by the window manager.
// (A widget's Show event comes before its window is shown.)
TEST_F(DesktopShell, TheSplashAndTheHistogramWindowShowAfterTheMainWindow) {
    struct ShowOrder : QObject {
        QStringList shown;  // each tool window, with whether the main window was on the screen
        bool eventFilter(QObject* watched, QEvent* event) override {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (event->type() == QEvent::Show && widget && widget->isWindow() && widget->parentWidget()) {
                const QWindow* owner = widget->parentWidget()->windowHandle();
                shown << widget->objectName() + (owner && owner->isVisible() ? QStringLiteral(" after") : QStringLiteral(" before"));
            }
            return false;
        }
    } order;
    qApp->installEventFilter(&order);
    const int status = Start({QString::fromStdString(WritePicture("a.bmp"))});
    qApp->removeEventFilter(&order);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(order.shown.contains(QStringLiteral("splash after"))) << order.shown.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(order.shown.contains(QStringLiteral("histogram after"))) << order.shown.join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(order.shown.join(QLatin1Char(',')).contains(QStringLiteral("before")))
        << order.shown.join(QLatin1Char(',')).toStdString();
    QWidget* splash = desktop::CurrentSplash();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->parentWidget(), &Window());
    ASSERT_NE(splash->windowHandle(), nullptr);
    EXPECT_EQ(splash->windowHandle()->transientParent(), Window().windowHandle());
}

// The start-up step on a main window of a known rectangle: nothing shows before the main window
// does; then the window's frame goes 340 pixels in from the right edge (the column past the
// last one) and 90 below the top of the main window's frame as it is shown.
TEST_F(HistogramWindowTest, FloatsFromTheMainWindowsRectangleOnceItIsShown) {
    ASSERT_EQ(Start(), 0);
    MainFrame().m_bHistogramOn = 1;
    QWidget owner;
    owner.setGeometry(50, 40, 600, 500);
    desktop::HistogramWindow* window = desktop::CreateHistogramWindow(MainFrame(), owner);
    QApplication::processEvents();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(MainFrame().IsHistogramBarVisible());
    EXPECT_FALSE(MainFrame().m_bHistogramOn);
    owner.move(80, 60);
    owner.show();
    QApplication::processEvents();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isWindow());
    const QRect frame = owner.frameGeometry();  // the frame's width is the platform's
    EXPECT_EQ(window->frameGeometry().topLeft(), QPoint(frame.x() + frame.width() - 340, frame.y() + 90));
    EXPECT_EQ(window->windowHandle()->transientParent(), owner.windowHandle());
    // It keeps to the corner as the main window moves, until the user has moved it.
    owner.move(100, 70);
    QApplication::processEvents();
    EXPECT_EQ(window->frameGeometry().topLeft(), QPoint(owner.frameGeometry().right() + 1 - 340, owner.frameGeometry().y() + 90));
    window->move(5, 5);
    owner.move(120, 80);
    QApplication::processEvents();
    EXPECT_EQ(window->pos(), QPoint(5, 5));
}

TEST_F(HistogramWindowTest, HasItsTemplatesThreeChannelBoxesAllTicked) {
    ASSERT_EQ(Start(), 0);
    ASSERT_NE(Histogram().Body(), nullptr);
    EXPECT_EQ(desktop::TemplateOf(Histogram().Body())->id, 143u);
    // The controls lie inside the tool window, not in a window of their own.
    EXPECT_FALSE(Histogram().Body()->isWindow());
    EXPECT_EQ(Histogram().Body()->window(), &Histogram());
    const struct {
        int id;
        const char* text;
    } boxes[] = {{res::IDC_SHOW_RED, "Red"}, {res::IDC_SHOW_GREEN, "Green"}, {res::IDC_SHOW_BLUE, "Blue"}};
    for (const auto& expected : boxes) {
        QCheckBox* box = Box(expected.id);
        ASSERT_NE(box, nullptr) << expected.id;
        EXPECT_EQ(box->text(), QString::fromUtf8(expected.text));
        EXPECT_TRUE(box->isChecked()) << expected.id;
    }
    const auto& flags = Histogram().ShowFlags();
    EXPECT_TRUE(flags.m_bShowRed && flags.m_bShowGreen && flags.m_bShowBlue);
    // A click takes the mark and the channel's flag away, and a second one gives them back.
    Histogram().show();
    ClickBox(res::IDC_SHOW_GREEN);
    EXPECT_FALSE(Box(res::IDC_SHOW_GREEN)->isChecked());
    EXPECT_FALSE(Histogram().ShowFlags().m_bShowGreen);
    EXPECT_TRUE(Histogram().ShowFlags().m_bShowRed && Histogram().ShowFlags().m_bShowBlue);
    ClickBox(res::IDC_SHOW_GREEN);
    EXPECT_TRUE(Histogram().ShowFlags().m_bShowGreen);
    // Escape on a box leaves the controls in their window.
    QTest::keyClick(Box(res::IDC_SHOW_GREEN), Qt::Key_Escape);
    EXPECT_TRUE(Histogram().Body()->isVisible());
    EXPECT_TRUE(Box(res::IDC_SHOW_GREEN)->isVisible());
}

TEST_F(HistogramWindowTest, CommandChecksRecountsAndShowsThenHides) {
    ASSERT_EQ(Start(), 0);
    app::CRastoDoc* doc = OpenBandedPicture("band.bmp");
    ASSERT_NE(doc, nullptr);
    // Visible at start, yet unchecked; nothing counted yet.
    EXPECT_TRUE(Histogram().isVisible());
    EXPECT_FALSE(State().bChecked);
    EXPECT_EQ(doc->m_histogramMax[3], -1);

    EXPECT_TRUE(Window().Execute(res::ID_VIEW_HISTOGRAM));
    EXPECT_TRUE(State().bChecked);
    EXPECT_TRUE(Histogram().isVisible());
    EXPECT_EQ(doc->m_histogram[0][200], 80);  // four rows of 20
    EXPECT_EQ(doc->m_histogram[2][50], 80);
    EXPECT_EQ(doc->m_histogramMax[3], 20 * 12 - 80 - 14);  // the white pixels

    EXPECT_TRUE(Window().Execute(res::ID_VIEW_HISTOGRAM));
    EXPECT_FALSE(State().bChecked);
    EXPECT_FALSE(Histogram().isVisible());

    // The window's own close button hides it as well; the command brings it back.
    EXPECT_TRUE(Window().Execute(res::ID_VIEW_HISTOGRAM));
    ASSERT_TRUE(Histogram().isVisible());
    Histogram().close();
    EXPECT_FALSE(Histogram().isVisible());
    Window().RefreshCommandStates();  // the update handler shows it while the flag is on
    EXPECT_TRUE(Histogram().isVisible());
}

TEST_F(HistogramWindowTest, PaintsTheModelsCurvesInTheirColoursAndDropsAnUntickedOne) {
    ASSERT_EQ(Start(), 0);
    app::CRastoDoc* doc = OpenBandedPicture("band.bmp");
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(Window().Execute(res::ID_VIEW_HISTOGRAM));

    QImage image = Grab();
    HistogramPlot plot = ModelPlot(*doc);
    ASSERT_EQ(plot.curves.size(), 3u);
    // The axes in black, the three peaks of their own in their colours.
    EXPECT_TRUE(IsPure(image.pixel(11, Histogram().height() / 2), qRgb(0, 0, 0)));
    EXPECT_TRUE(IsPure(image.pixel(100, Histogram().height() - 29), qRgb(0, 0, 0)));
    EXPECT_GE(CheckCurvePixels(image, plot, Baseline()), 3);
    EXPECT_GT(CountPixels(image, qRgb(255, 0, 0)), 0);
    EXPECT_GT(CountPixels(image, qRgb(0, 255, 0)), 0);
    EXPECT_GT(CountPixels(image, qRgb(0, 0, 255)), 0);

    // Red unticked: no red at all, and the other two still where the model puts them.
    ClickBox(res::IDC_SHOW_RED);
    ASSERT_FALSE(Histogram().ShowFlags().m_bShowRed);
    image = Grab();
    plot = ModelPlot(*doc);
    ASSERT_EQ(plot.curves.size(), 2u);
    EXPECT_EQ(CountPixels(image, qRgb(255, 0, 0)), 0);
    EXPECT_GE(CheckCurvePixels(image, plot, Baseline()), 2);
    EXPECT_GT(CountPixels(image, qRgb(0, 255, 0)), 0);

    // Blue alone is scaled by its own peak: its band value reaches the top less than before.
    ClickBox(res::IDC_SHOW_GREEN);
    image = Grab();
    plot = ModelPlot(*doc);
    ASSERT_EQ(plot.curves.size(), 1u);
    EXPECT_EQ(CountPixels(image, qRgb(0, 255, 0)), 0);
    EXPECT_GE(CheckCurvePixels(image, plot, Baseline()), 1);
}

TEST_F(HistogramWindowTest, DrawsNothingWithoutAnActiveView) {
    ASSERT_EQ(Start(), 0);
    auto expectNothing = [this](const char* when) {
        const QImage image = Grab();
        for (QRgb colour : {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)})
            EXPECT_EQ(CountPixels(image, colour), 0) << when;
        // No count axis: the column x = 11 between the labels stays the background.
        for (int y = 20; y < Histogram().height() - 35; ++y)
            EXPECT_FALSE(IsPure(image.pixel(11, y), qRgb(0, 0, 0))) << when << " y " << y;
    };
    expectNothing("at start");
    app::CRastoDoc* doc = OpenBandedPicture("band.bmp");
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(Window().Execute(res::ID_VIEW_HISTOGRAM));
    ASSERT_GT(CountPixels(Grab(), qRgb(0, 0, 255)), 0);
    ASSERT_TRUE(Window().Execute(res::ID_FILE_CLOSE_IMAGE));
    ASSERT_EQ(MainFrame().MDIGetActive(), nullptr);
    expectNothing("after the last window closed");
}

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count;
        return QObject::eventFilter(watched, event);
    }
};

TEST_F(HistogramWindowTest, RepaintsOnActivationRecountToggleMoveAndShow) {
    ASSERT_EQ(Start(), 0);
    ASSERT_NE(OpenBandedPicture("first.bmp"), nullptr);
    app::CRastoDoc* second = OpenBandedPicture("second.bmp");
    ASSERT_NE(second, nullptr);
    app::CChildFrame* first = MainFrame().GetChildFrames().front().get();
    PaintCounter counter(Histogram());
    const struct {
        const char* what;
        std::function<void()> act;
    } triggers[] = {
        {"nothing", [] {}},
        {"activating the other window", [&] { MainFrame().MDIActivate(first); }},
        {"a recount", [&] { second->UpdateHistograms(); }},
        {"a box", [&] { Box(res::IDC_SHOW_BLUE)->click(); }},
        {"a move", [&] { Histogram().move(Histogram().pos() + QPoint(7, 3)); }},
        {"hiding and showing", [&] {
             Histogram().hide();
             Histogram().show();
         }},
    };
    for (const auto& trigger : triggers) {
        QApplication::processEvents();
        QApplication::processEvents();
        counter.count = 0;
        trigger.act();
        QApplication::processEvents();
        if (std::string(trigger.what) == "nothing") EXPECT_EQ(counter.count, 0) << trigger.what;
        else EXPECT_GT(counter.count, 0) << trigger.what;
    }
}

}  // namespace
}  // namespace rastovec::testing
