// The view's drawing, checked on the pixels of the grabbed window: the picture at several zooms
// with the isotropic scale, the lines with their colours, end nodes and IDs, the hatch outside
// the picture, the hidden picture, the filter, the picture's tiles following edits, and printing.
#include "desktop/view_printing.h"
#include "tests/desktop/view_fixture.h"

#include "core/memory_budget.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

namespace rastovec::desktop::testing {
namespace {

[[maybe_unused]] ::testing::Environment* const kQt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

constexpr QRgb kGreen = qRgb(0, 255, 0), kRed = qRgb(255, 0, 0), kYellow = qRgb(255, 255, 0),
               kWhite = qRgb(255, 255, 255), kBlue = qRgb(0, 0, 255), kHatch = qRgb(200, 200, 200);

// The scale the view draws the picture with: the smaller of the two axis ratios of the
// picture's size to its size divided by the zoom.
double IsotropicScale(int w, int h, float zoom) {
    const double rx = w / static_cast<double>(static_cast<int64_t>(static_cast<float>(w) / zoom));
    const double ry = h / static_cast<double>(static_cast<int64_t>(static_cast<float>(h) / zoom));
    return std::min(rx, ry);
}

// Zoom In from 1 gives 3, Zoom Out from 1 gives 1/3; every window pixel of the picture shows
// the picture pixel floor(view coordinate / scale).
TEST_F(ViewFixture, PicturePixelsAtZoomOneThreeAndAThird) {
    MakePicture(doc, 40, 30);
    struct Case {
        const char* name;
        void (app::CRastoView::*command)();
        float zoom;
    };
    const Case cases[] = {{"1:1", &app::CRastoView::OnViewZoomReset, 1.0f},
                          {"zoom in", &app::CRastoView::OnViewZoomIn, 3.0f},
                          {"zoom out", &app::CRastoView::OnViewZoomOut, 1.0f / 3}};
    for (const Case& c : cases) {
        auto widget = MakeWidget(90, 70);
        app::CRastoView& view = widget->View();
        (view.*c.command)();
        ASSERT_FLOAT_EQ(view.m_fZoom, c.zoom) << c.name;
        const QImage shown = Grab(*widget);
        const double s = IsotropicScale(40, 30, c.zoom);
        const int sx = view.m_ptScroll.x, sy = view.m_ptScroll.y;
        int checked = 0;
        for (int y = 0; y < 70; ++y)
            for (int x = 0; x < 90; ++x) {
                const int ix = static_cast<int>(std::floor((x + sx) / s)), iy = static_cast<int>(std::floor((y + sy) / s));
                if (ix >= 40 || iy >= 30) continue;
                ASSERT_EQ(shown.pixel(x, y) & 0xFFFFFF, PictureColour(ix, iy) & 0xFFFFFF)
                    << c.name << " at window " << x << "," << y << " scroll " << sx << "," << sy;
                ++checked;
            }
        EXPECT_GT(checked, 0) << c.name;
    }
}

// Outside the zoomed picture (right of it and below it) the light-grey cross-hatch on white;
// none of it over the picture.
TEST_F(ViewFixture, HatchOutsideThePictureOnly) {
    MakePicture(doc, 40, 30);
    auto widget = MakeWidget(120, 100);
    const QImage shown = Grab(*widget);
    const QRect right(40, 0, 80, 100), below(0, 30, 40, 70), picture(0, 0, 40, 30);
    for (const QRect& outside : {right, below}) {
        EXPECT_GT(Count(shown, outside, kHatch), outside.width() * outside.height() / 20);
        EXPECT_GT(Count(shown, outside, kWhite), outside.width() * outside.height() / 4);
    }
    EXPECT_EQ(Count(shown, picture, kHatch), 0);
}

// Green lines, red when selected; with end nodes a yellow marker at the first vertex and a white
// one at the last, both outlined red; the ID in blue at the label point.
TEST_F(ViewFixture, LinesNodesAndIds) {
    MakePicture(doc, 40, 30);
    AddLine(doc, {{5, 5}, {30, 5}});    // ID 1, drawn from (30, 5) to (5, 5): points are reversed
    AddLine(doc, {{5, 20}, {30, 20}});  // ID 2
    auto widget = MakeWidget(120, 100);
    app::CRastoView& view = widget->View();
    view.m_selectedIds = {2};
    QImage shown = Grab(*widget);
    EXPECT_EQ(shown.pixel(17, 5) & 0xFFFFFF, kGreen & 0xFFFFFF);
    EXPECT_EQ(shown.pixel(17, 20) & 0xFFFFFF, kRed & 0xFFFFFF);
    EXPECT_EQ(Count(shown, QRect(0, 8, 40, 8), kGreen), 0) << "nothing between the lines";

    view.OnViewShowEndNodes();
    view.OnViewShowLineIds();
    shown = Grab(*widget);
    const vector::CPolyline& first = *doc.m_polylines[0];
    const QPoint start(static_cast<int>(first.Vertices().front().x), static_cast<int>(first.Vertices().front().y));
    const QPoint end(static_cast<int>(first.Vertices().back().x), static_cast<int>(first.Vertices().back().y));
    EXPECT_EQ(shown.pixel(start) & 0xFFFFFF, kYellow & 0xFFFFFF);
    EXPECT_EQ(shown.pixel(end) & 0xFFFFFF, kWhite & 0xFFFFFF);
    for (QPoint node : {start, end}) {
        const QRect ring(node.x() - 4, node.y() - 4, 9, 9);
        EXPECT_GE(Count(shown, ring, kRed), 8) << "outline at " << node.x() << "," << node.y();
    }
    const QRect label(static_cast<int>(first.m_dLabelX), static_cast<int>(first.m_dLabelY), 20, 20);
    EXPECT_GT(Count(shown, label, kBlue), 3);
}

// A one-vertex polyline draws only its two markers at one point (the white one over the
// yellow); a line at zoom 16 is thicker than one pixel.
TEST_F(ViewFixture, SingleVertexAndWidePen) {
    MakePicture(doc, 40, 30);
    AddLine(doc, {{10, 10}});
    AddLine(doc, {{2, 2}, {8, 2}});
    auto widget = MakeWidget(150, 150);
    app::CRastoView& view = widget->View();
    view.OnViewShowEndNodes();
    QImage shown = Grab(*widget);
    EXPECT_EQ(shown.pixel(10, 10) & 0xFFFFFF, kWhite & 0xFFFFFF);
    EXPECT_EQ(Count(shown, QRect(6, 6, 9, 9), kYellow), 0);
    EXPECT_GT(Count(shown, QRect(6, 6, 9, 9), kRed), 8);

    view.OnViewShowEndNodes();
    view.m_fZoom = 16.0f;
    view.ApplyZoom(0, 0);
    shown = Grab(*widget);
    // The scale is min(40 / trunc(40 / 16), 30 / trunc(30 / 16)) = 20 for this small picture;
    // k = 10, half = 5: the line lies at logical 25 (device 50), 5 units = 10 pixels wide.
    int column = 0;
    for (int y = 0; y < 150; ++y) column += (shown.pixel(80, y) & 0xFFFFFF) == (kGreen & 0xFFFFFF);
    EXPECT_GE(column, 9);
    EXPECT_LE(column, 11);
    EXPECT_EQ(shown.pixel(80, 50) & 0xFFFFFF, kGreen & 0xFFFFFF);
}

// A polyline with a vertex that is no number (a damaged vector file) is drawn without it and
// without harm, with one-pixel lines and with end nodes; the next line is drawn as usual.
TEST_F(ViewFixture, VertexThatIsNoNumber) {
    MakePicture(doc, 40, 30);
    AddLine(doc, {{5, 5}, {std::nan(""), 7}, {30, 5}});
    AddLine(doc, {{5, 20}, {30, 20}});
    auto widget = MakeWidget(120, 100);
    EXPECT_EQ(Grab(*widget).pixel(17, 20) & 0xFFFFFF, kGreen & 0xFFFFFF);
    widget->View().OnViewShowEndNodes();
    widget->View().OnViewZoomIn();
    EXPECT_GT(Count(Grab(*widget), QRect(0, 0, 120, 100), kYellow), 0);
}

// Hidden picture: white where it was; filter mode with an empty list draws no line but the
// picture; the lines come back when the filter lists their ID.
TEST_F(ViewFixture, HiddenPictureAndFilter) {
    MakePicture(doc, 40, 30);
    AddLine(doc, {{5, 5}, {30, 5}});
    auto widget = MakeWidget(120, 100);
    app::CRastoView& view = widget->View();
    view.OnViewShowImage();
    QImage shown = Grab(*widget);
    EXPECT_EQ(Count(shown, QRect(0, 0, 40, 30), kWhite), 40 * 30 - 26);  // all but the line
    view.OnViewShowImage();
    view.OnViewFilterMode();
    shown = Grab(*widget);
    EXPECT_EQ(Count(shown, QRect(0, 0, 120, 100), kGreen), 0);
    EXPECT_EQ(shown.pixel(17, 5) & 0xFFFFFF, PictureColour(17, 5) & 0xFFFFFF);
    view.SetShowIds({1});
    view.OnViewRedraw();
    shown = Grab(*widget);
    EXPECT_EQ(shown.pixel(17, 5) & 0xFFFFFF, kGreen & 0xFFFFFF);
}

// No picture: nothing but the hatch.
TEST_F(ViewFixture, EmptyDocumentShowsOnlyTheHatch) {
    auto widget = MakeWidget(60, 40);
    const QImage shown = Grab(*widget);
    EXPECT_EQ(Count(shown, shown.rect(), kHatch) + Count(shown, shown.rect(), kWhite), 60 * 40);
    EXPECT_GT(Count(shown, shown.rect(), kHatch), 60);
}

// The picture shown follows the picture: after a processing command in one window, a pen click
// in another, and a picture read again at another size.
TEST_F(ViewFixture, RenderedCopyFollowsEdits) {
    MakePicture(doc, 40, 30);
    auto one = MakeWidget(100, 80);
    auto two = MakeWidget(100, 80);
    Grab(*one);
    Grab(*two);
    one->View().OnImageGreyScale();
    uint8_t r = 0, g = 0, b = 0;
    ASSERT_TRUE(doc.m_dibImage.GetPixel(21, 11, &r, &g, &b));
    for (ViewWidget* w : {one.get(), two.get()})
        EXPECT_EQ(Grab(*w).pixel(20, 10) & 0xFFFFFF, qRgb(r, g, b) & 0xFFFFFF);
    two->View().OnEditWithPen();
    Click(*two, {7, 9});
    for (ViewWidget* w : {one.get(), two.get()}) EXPECT_EQ(Grab(*w).pixel(7, 9) & 0xFFFFFF, 0u);

    MakePicture(doc, 20, 10);  // the picture made again, smaller
    doc.UpdateAllViews(nullptr, 0);
    const QImage shown = Grab(*one);
    EXPECT_EQ(one->View().m_scrollSizes.total, (app::CRastoView::ViewSize{20, 10}));
    EXPECT_EQ(shown.pixel(19, 9) & 0xFFFFFF, PictureColour(19, 9) & 0xFFFFFF);
    EXPECT_NE(shown.pixel(25, 5) & 0xFFFFFF, PictureColour(25, 5) & 0xFFFFFF);
}

// Without memory for tiles, each repaint renders the pixels it shows straight into the frame:
// the same pixels, and no tile held.
TEST_F(ViewFixture, WithoutRoomForTilesThePixelsShownAreRendered) {
    MakePicture(doc, 40, 30);
    AddLine(doc, {{5, 5}, {30, 5}});
    auto with = MakeWidget(120, 100);
    with->View().OnViewZoomIn();
    const QImage expected = Grab(*with);
    ASSERT_GT(with->Renderer().Tiles().HeldTiles(), 0u);
    with.reset();  // its tiles go with the document's last window
    core::SetMemoryBudgetForTesting(40 * 30);  // less than one tile of 120 x 90 x 4 bytes
    auto without = MakeWidget(120, 100);
    without->View().OnViewZoomIn();
    const QImage shown = Grab(*without);
    core::SetMemoryBudgetForTesting(std::nullopt);
    EXPECT_EQ(without->Renderer().Tiles().HeldTiles(), 0u);
    EXPECT_GT(without->Renderer().Tiles().DirectTiles(), 0u);
    EXPECT_EQ(shown, expected);
}

// One-pixel lines in a tall window are drawn in bands of rows side by side: a vertical and a
// diagonal line across every band lose no pixel, and a later line covers an earlier one.
TEST_F(ViewFixture, OnePixelLinesAcrossBandsOfRows) {
    MakePicture(doc, 40, 300);
    AddLine(doc, {{10, 2}, {10, 280}});
    AddLine(doc, {{20, 0}, {39, 19}});
    AddLine(doc, {{0, 100}, {39, 100}});
    auto widget = MakeWidget(60, 300);
    widget->View().m_selectedIds = {3};
    const QImage shown = Grab(*widget);
    for (int y = 2; y <= 280; ++y)
        ASSERT_EQ(shown.pixel(10, y) & 0xFFFFFF, (y == 100 ? kRed : kGreen) & 0xFFFFFF) << "row " << y;
    for (int i = 0; i <= 19; ++i) ASSERT_EQ(shown.pixel(20 + i, i) & 0xFFFFFF, kGreen & 0xFFFFFF) << i;
    EXPECT_EQ(Count(shown, QRect(0, 100, 40, 1), kRed), 40);
}

// Printing draws with the same steps: an area drawn for a page equals the window's pixels; the
// PDF file holds the picture as an image.
TEST_F(ViewFixture, PrintingDrawsTheSamePixels) {
    MakePicture(doc, 40, 30);
    AddLine(doc, {{5, 5}, {30, 5}});
    auto widget = MakeWidget(120, 100);
    widget->View().OnViewZoomIn();  // zoom 3: one picture pixel is three dots
    const QImage shown = Grab(*widget);
    QImage page(120, 90, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        widget->DrawViewArea(painter, QRect(QPoint(0, 0), page.size()));
    }
    int differing = 0;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x) differing += (page.pixel(x, y) != shown.pixel(x, y));
    EXPECT_EQ(differing, 0);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("view.pdf");
    ASSERT_TRUE(PrintViewToFile(*widget, path, ChosenPrintScale()));
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_TRUE(bytes.contains("/Subtype /Image"));
    EXPECT_GT(bytes.size(), 1000);
}

// Show Line Widths draws a line with a measured width that wide at the zoom, and one without
// as the view's own pen; off, every line is one pixel again.
TEST_F(ViewFixture, ShowLineWidthsDrawsEachLineAsWideAsItsStroke) {
    MakePicture(doc, 60, 40);
    AddLine(doc, {{5, 10.5}, {55, 10.5}});
    AddLine(doc, {{5, 30.5}, {55, 30.5}});
    doc.m_polylines[0]->m_dWidth = 4.0;  // the other one was never measured
    auto widget = MakeWidget(200, 150);
    widget->View().OnViewZoomIn();  // zoom 3: a 4-pixel stroke is 12 device pixels
    const double s = ComputeViewScale(widget->View()).image;
    const auto greenRows = [&](const QImage& shown, double y) {
        int rows = 0;
        for (int dy = -12; dy <= 12; ++dy) {
            const QPoint at(static_cast<int>(30 * s), static_cast<int>(y * s) + dy);
            rows += (shown.pixel(at) & 0xFFFFFF) == (qRgb(0, 255, 0) & 0xFFFFFF);
        }
        return rows;
    };
    const QImage thin = Grab(*widget);
    const int thinRows = greenRows(thin, 10.5);
    EXPECT_LE(thinRows, 3);
    widget->View().OnViewShowLineWidths();
    const QImage wide = Grab(*widget);
    EXPECT_NEAR(greenRows(wide, 10.5), 4 * s, 1.5);
    EXPECT_EQ(greenRows(wide, 30.5), greenRows(thin, 30.5));  // no width: as before
    widget->View().OnViewShowLineWidths();
    EXPECT_EQ(greenRows(Grab(*widget), 10.5), thinRows);
}

}  // namespace
}  // namespace rastovec::desktop::testing
