// Elevations and the line query in the running desktop: F3 opens the Assign Elevation dialog
// built from its template, clicks on lines number them one after another and the right button
// stops; Show Elevation draws each height beside its line in the window; F7 and a click open the
// line information tool window, which follows the next click.
#include "desktop/histogram_window.h"
#include "desktop/line_info_window.h"
#include "desktop/qt_platform.h"
#include "desktop/view_widget.h"
#include "res/string_ids.h"
#include "app/elevation_dlg.h"
#include "tests/desktop/dialog_fixture.h"

#include <QImage>
#include <QLabel>

#include <algorithm>
#include <utility>
#include <vector>

namespace rastovec::testing {
namespace {


// A white 24-bit picture of 60 x 60 pixels.
std::string WriteWhite(const std::string& path) {
    app::CRastoDoc source;
    EXPECT_TRUE(source.m_dibImage.Create(60, 60, 24));
    for (int y = 1; y <= 60; ++y)
        for (int x = 1; x <= 60; ++x) source.m_dibImage.SetPixel(x, y, 255, 255, 255);
    EXPECT_TRUE(source.OnSaveDocument(path));
    return path;
}

// Pixels of the elevations' purple (160, 0, 160), or of its blend with the white background
// at a smoothed letter's edge: red and blue well above green. Lines are green, IDs blue, the
// hatch grey: none of them counts.
int PurplePixels(const QImage& image, const QRect& within) {
    int count = 0;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x) {
            const QRgb c = image.pixel(x, y);
            count += qRed(c) > qGreen(c) + 40 && qBlue(c) > qGreen(c) + 40;
        }
    return count;
}

// The rows from the first to the last that hold such pixels (top > bottom when none does).
std::pair<int, int> PurpleRows(const QImage& image, const QRect& within) {
    int top = within.bottom() + 1, bottom = within.top() - 1;
    for (int y = within.top(); y <= within.bottom(); ++y)
        if (PurplePixels(image, QRect(within.left(), y, within.width(), 1)) > 0) {
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    return {top, bottom};
}

class ElevationView : public DialogShell {
protected:
    void SetUp() override {
        DialogShell::SetUp();
        OpenPicture(WriteWhite((m_dir / "white.bmp").string()));
        // Three lines across the picture at rows 10, 30 and 50, each with its label point
        // (its middle vertex) at column 30.
        app::CRastoDoc& doc = *ActiveDocument();
        for (const int32_t id : {1, 2, 3}) {
            vector::PointBuffer points;
            for (const double x : {5.0, 30.0, 54.0}) points.Add(x, 20.0 * id - 10);
            doc.AddPolylineWithId(id, points.View());
        }
        View().InvalidateAllViews();
        QApplication::processEvents();
        // The keys go to the active window.
        QApplication::setActiveWindow(&Window());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
    }
    QImage Grab() {
        QApplication::processEvents();
        return Widget().viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    desktop::ViewWidget& Widget() { return *ActiveWindow()->View(); }
    void Click(Qt::MouseButton button, QPoint at) {
        QTest::mouseClick(Widget().viewport(), button, {}, at);
        QApplication::processEvents();
    }
    std::string Elevations() {
        std::string out;
        for (const int32_t id : {1, 2, 3}) {
            const vector::CPolyline& line = *ActiveDocument()->FindPolylineById(id);
            if (!out.empty()) out += ' ';
            out += line.m_bHasZ ? std::to_string(static_cast<int>(line.m_dZ)) : std::string("-");
        }
        return out;
    }
    QString Status() { return Window().StatusPane(0)->text(); }
    desktop::QtPlatform& Qt() { return m_desktop->Platform(); }
};

TEST_F(ElevationView, F3ThenClicksNumberTheLinesAndShowElevationDrawsTheHeights) {
    core::ScopedPlatform qt(Qt());  // the real status bar and tool windows
    WhenDialogOpens([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Assign Elevation (Z Value)");
        QLabel* note = Control<QLabel>(dialog, app::CElevationDlg::kIdcNote);
        if (note) {
            EXPECT_TRUE(note->text().startsWith("No polyline is selected")) << note->text().toStdString();
        }
        TypeInto(dialog, app::CElevationDlg::kIdcElevation, "200");
        TypeInto(dialog, app::CElevationDlg::kIdcStep, "-50");
        ClickButton(dialog, app::IDOK);
    });
    QTest::keyClick(&Window(), Qt::Key_F3);
    ASSERT_EQ(View().m_linePick, app::CRastoView::LinePick::Contour);
    EXPECT_EQ(Status(), "Click the contour lines one after another; the next gets elevation 200. Right button ends.");
    // Three pixels off line 2, then off line 1: each nearest line gets the height in turn.
    Click(Qt::LeftButton, {20, 33});
    EXPECT_EQ(Elevations(), "- 200 -");
    EXPECT_EQ(Status(), "Line 2 at elevation 200; the next gets 150.");
    Click(Qt::LeftButton, {40, 7});
    EXPECT_EQ(Elevations(), "150 200 -");
    Click(Qt::RightButton, {40, 7});
    EXPECT_EQ(View().m_linePick, app::CRastoView::LinePick::None);
    EXPECT_EQ(Status(), "Contour numbering ended.");
    Click(Qt::LeftButton, {20, 53});
    EXPECT_EQ(Elevations(), "150 200 -");

    // Show Elevation: each height right of and under its line's middle vertex, none for the
    // line without one, and gone again when it is switched off.
    const QRect besideLine1(30, 10, 30, 14), besideLine2(30, 30, 30, 14), besideLine3(30, 50, 30, 10);
    const QRect whole(0, 0, 60, 60);
    EXPECT_EQ(PurplePixels(Grab(), whole), 0);
    ASSERT_TRUE(Window().Execute(res::ID_VIEW_SHOW_ELEVATION));
    Window().RefreshCommandStates();
    EXPECT_TRUE(Window().Router().GetState(res::ID_VIEW_SHOW_ELEVATION).bChecked);
    const QImage shown = Grab();
    EXPECT_GT(PurplePixels(shown, besideLine1), 10);
    EXPECT_GT(PurplePixels(shown, besideLine2), 10);
    EXPECT_EQ(PurplePixels(shown, besideLine3), 0);
    EXPECT_EQ(PurplePixels(shown, whole),
              PurplePixels(shown, besideLine1) + PurplePixels(shown, besideLine2));
    // With the IDs shown too, each height moves under its line's ID.
    ASSERT_TRUE(Window().Execute(res::ID_VIEW_SHOW_LINE_IDS));
    const QImage both = Grab();
    const QRect column(30, 10, 30, 19);  // from line 1 down to just above line 2
    const auto [alone, aloneBottom] = PurpleRows(shown, column);
    const auto [underId, underIdBottom] = PurpleRows(both, column);
    EXPECT_LE(alone, 14);
    EXPECT_GE(underId, alone + 8);
    EXPECT_GE(underIdBottom, aloneBottom + 8);
    ASSERT_TRUE(Window().Execute(res::ID_VIEW_SHOW_LINE_IDS));
    ASSERT_TRUE(Window().Execute(res::ID_EDIT_UNDO));  // line 1 loses its height
    const QImage undone = Grab();
    EXPECT_EQ(PurplePixels(undone, besideLine1), 0);
    EXPECT_EQ(PurplePixels(undone, besideLine2), PurplePixels(shown, besideLine2));
    ASSERT_TRUE(Window().Execute(res::ID_VIEW_SHOW_ELEVATION));
    EXPECT_EQ(PurplePixels(Grab(), whole), 0);
}

TEST_F(ElevationView, F7AndAClickShowTheLineInTheToolWindowWhichFollowsTheNextClick) {
    core::ScopedPlatform qt(Qt());
    ActiveDocument()->FindPolylineById(2)->SetZ(120.5);
    ActiveDocument()->FindPolylineById(2)->m_dWidth = 2.5;
    QTest::keyClick(&Window(), Qt::Key_F7);
    ASSERT_EQ(View().m_linePick, app::CRastoView::LinePick::Query);
    EXPECT_EQ(Status(), "Click a polyline to see its information. Right button ends.");
    EXPECT_EQ(Qt().InfoWindow(), nullptr);
    Click(Qt::LeftButton, {12, 12});
    desktop::LineInfoWindow* window = Qt().InfoWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::Tool));
    EXPECT_EQ(window->parentWidget(), &Window());
    EXPECT_EQ(window->windowTitle(), "Line Information");
    // As wide as its title, and clear of the histogram window.
    EXPECT_GE(window->width(), window->fontMetrics().horizontalAdvance(window->windowTitle()));
    for (const QWidget* histogram : Window().findChildren<desktop::HistogramWindow*>())
        if (histogram->isVisible()) EXPECT_FALSE(histogram->frameGeometry().intersects(window->frameGeometry()));
    EXPECT_EQ(window->Text().toStdString(),
              "ID\t1\nVertices\t3\nLength (pixels)\t49.00\nElevation (Z)\t\u2014\nWidth (pixels)\t\u2014\n"
              "Layer\t\u2014\n");
    // The next click: the same window shows line 2.
    Click(Qt::LeftButton, {50, 28});
    EXPECT_EQ(Qt().InfoWindow(), window);
    EXPECT_EQ(window->Text().toStdString(),
              "ID\t2\nVertices\t3\nLength (pixels)\t49.00\nElevation (Z)\t120.5\nWidth (pixels)\t2.5\n"
              "Layer\t\u2014\n");
    // Closed by the user, it comes back at the next click; the right button ends the query.
    window->close();
    Click(Qt::LeftButton, {50, 52});
    EXPECT_TRUE(window->isVisible());
    EXPECT_NE(window->Text().indexOf("ID\t3\n"), -1);
    Click(Qt::RightButton, {50, 52});
    EXPECT_EQ(Status(), "Line query ended.");
    Click(Qt::LeftButton, {12, 12});
    EXPECT_NE(window->Text().indexOf("ID\t3\n"), -1);
    EXPECT_EQ(Elevations(), "- 120 -");  // a query changes nothing
}

}  // namespace
}  // namespace rastovec::testing
