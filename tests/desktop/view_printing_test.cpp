// Printing draws what the screen shows: the pages the printing path cuts and draws, painted onto
// images, hold the window's pixels wherever the page lies inside the picture's scroll range, and
// leave the paper untouched beyond it; at several zooms, with one-pixel and wide lines, end
// nodes, IDs, a selected line, the hidden picture and a scrolled window.
//
// The picture and one-pixel lines are set pixel by pixel and must match exactly. Wider pens, the
// nodes' outlines and the labels are stroked by Qt, whose stroker cuts a segment at the edge of
// what it draws on and steps from the cut point: where a line leaves a page (or the window), the
// rest of the cut segment may run one pixel to the side. Those cases match up to that: where a
// dot differs, a line's colour on either side is found next to it on the other, and a picture
// colour on either side is the picture's own colour there.
#include "desktop/view_printing.h"
#include "tests/desktop/view_fixture.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFile>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QRadioButton>
#include <QTimer>
#include <QToolBar>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

namespace rastovec::desktop::testing {
namespace {

constexpr QRgb kPaper = qRgb(255, 0, 255);  // a colour the view never draws here
constexpr QRgb kWhite = qRgb(255, 255, 255);

// The pages the printing path draws, each onto an image of the page's size filled with paper.
struct PrintedPages {
    std::vector<QRect> areas;
    std::vector<QImage> images;
    bool ok = false;
};

PrintedPages PrintOntoImages(ViewWidget& widget, QSize page) {
    PrintedPages printed;
    printed.areas = PageAreas(widget.View(), page);
    const auto blank = [page] {
        QImage image(page, QImage::Format_RGB32);
        image.fill(kPaper);
        return image;
    };
    printed.images.push_back(blank());
    QPainter painter(&printed.images.back());
    printed.ok = DrawPages(widget.Renderer(), widget.View(), painter, page, [&] {
        painter.end();
        printed.images.push_back(blank());
        return painter.begin(&printed.images.back());
    });
    painter.end();
    return printed;
}

struct Case {
    const char* name;
    int zoomIns = 0;   // Zoom In commands from 1:1
    int zoomOuts = 0;  // Zoom Out commands from 1:1
    bool nodes = false, ids = false, hideImage = false;
    bool exact = true;              // every dot drawn by the view's own pixel code
    QSize client = QSize(200, 150);  // the window's client size
    QPoint scroll = QPoint(0, 0);   // asked of the scroll bars
};

// The picture's colours all have blue 100; the view's own marks (lines, nodes, labels) none.
bool IsPictureColour(QRgb colour) { return qBlue(colour) == 100; }

// Whether `colour` is at `at` or one of its eight neighbours in `image`.
bool NextTo(const QImage& image, QPoint at, QRgb colour) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint p = at + QPoint(dx, dy);
            if (image.rect().contains(p) && (image.pixel(p) & 0xFFFFFF) == (colour & 0xFFFFFF)) return true;
        }
    return false;
}

class ViewPrinting : public ViewFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(ViewPrinting, PagesHoldTheWindowsPixels) {
    const Case& c = GetParam();
    MakePicture(doc, 40, 30);
    AddLine(doc, {{5, 5}, {30, 5}});
    AddLine(doc, {{2, 28}, {38, 1}});                 // diagonal, across pages
    AddLine(doc, {{10, 10}, {20, 25}, {35, 12}});     // selected below
    AddLine(doc, {{24.5, 0.5}, {24.5, 29.5}});        // along a page edge at 1:1
    auto widget = MakeWidget(c.client.width(), c.client.height());
    app::CRastoView& view = widget->View();
    for (int i = 0; i < c.zoomIns; ++i) view.OnViewZoomIn();
    for (int i = 0; i < c.zoomOuts; ++i) view.OnViewZoomOut();
    view.m_selectedIds = {3};
    if (c.nodes) view.OnViewShowEndNodes();
    if (c.ids) view.OnViewShowLineIds();
    if (c.hideImage) view.OnViewShowImage();
    widget->horizontalScrollBar()->setValue(c.scroll.x());
    widget->verticalScrollBar()->setValue(c.scroll.y());
    const QImage shown = Grab(*widget);
    const QPoint scroll(view.m_ptScroll.x, view.m_ptScroll.y);
    ASSERT_EQ(scroll, c.scroll) << c.name;
    const QRect range(0, 0, view.m_scrollSizes.total.cx, view.m_scrollSizes.total.cy);
    const double s = ComputeViewScale(view).image;

    // Two pages a row and a column, the last ones reaching beyond the picture.
    const QSize page(range.width() / 2 + 3, range.height() / 2 + 3);
    const PrintedPages printed = PrintOntoImages(*widget, page);
    ASSERT_TRUE(printed.ok) << c.name;
    ASSERT_EQ(printed.images.size(), printed.areas.size()) << c.name;
    ASSERT_EQ(printed.areas.size(), 4u) << c.name;
    int compared = 0, lineDots = 0, differing = 0;
    for (size_t p = 0; p < printed.areas.size(); ++p) {
        const QRect& area = printed.areas[p];
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QPoint at = area.topLeft() + QPoint(x, y);
                const QRgb dot = printed.images[p].pixel(x, y) & 0xFFFFFF;
                if (!range.contains(at)) {
                    ASSERT_EQ(dot, kPaper & 0xFFFFFF) << c.name << " page " << p << " at " << x << "," << y;
                    continue;
                }
                const QPoint window = at - scroll;
                if (!shown.rect().contains(window)) continue;  // not on the screen
                const QRgb screen = shown.pixel(window) & 0xFFFFFF;
                const auto where = [&] {
                    return std::string(c.name) + " page " + std::to_string(p) + " at " + std::to_string(x) + "," +
                           std::to_string(y) + " (view " + std::to_string(at.x()) + "," + std::to_string(at.y()) + ")";
                };
                if (c.exact) {
                    ASSERT_EQ(dot, screen) << where();
                }
                if (dot != screen) {
                    ++differing;
                    const QRgb picture = c.hideImage ? kWhite : PictureColour(static_cast<int>(std::floor(at.x() / s)),
                                                                              static_cast<int>(std::floor(at.y() / s)));
                    for (const auto& [colour, other, near] : {std::tuple{dot, &shown, window},
                                                             std::tuple{screen, &printed.images[p], QPoint(x, y)}}) {
                        if (IsPictureColour(colour)) ASSERT_EQ(colour, picture & 0xFFFFFF) << where();
                        else ASSERT_TRUE(NextTo(*other, near, colour)) << where();
                    }
                }
                ++compared;
                lineDots += dot == (qRgb(0, 255, 0) & 0xFFFFFF) || dot == (qRgb(255, 0, 0) & 0xFFFFFF);
            }
    }
    const QRect visible = range & QRect(scroll, shown.size());
    EXPECT_EQ(compared, visible.width() * visible.height()) << c.name;  // every dot the screen shows
    EXPECT_GT(lineDots, 30) << c.name;  // the lines were drawn, not only the picture
    EXPECT_LE(differing, lineDots / 5) << c.name;  // dots here and there where a stroke was cut
}

INSTANTIATE_TEST_SUITE_P(
    Views, ViewPrinting,
    ::testing::Values(Case{.name = "one_pixel_lines_at_1_1"}, Case{.name = "zoom_one_third", .zoomOuts = 1},
                      Case{.name = "hidden_picture", .hideImage = true},
                      Case{.name = "wide_lines_at_zoom_3", .zoomIns = 1, .exact = false},
                      Case{.name = "nodes_and_ids_at_1_1", .nodes = true, .ids = true, .exact = false},
                      Case{.name = "nodes_and_ids_at_zoom_3", .zoomIns = 1, .nodes = true, .ids = true, .exact = false},
                      Case{.name = "scrolled_at_zoom_3", .zoomIns = 1, .ids = true, .exact = false,
                           .client = QSize(90, 70), .scroll = QPoint(20, 10)}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A page that cannot be turned stops the printing; a page without size prints nothing.
TEST_F(ViewFixture, PrintingStopsWhenNoNewPageComes) {
    MakePicture(doc, 40, 30);
    auto widget = MakeWidget(200, 150);
    QImage image(25, 20, QImage::Format_RGB32);
    image.fill(kPaper);
    QPainter painter(&image);
    int asked = 0;
    EXPECT_FALSE(DrawPages(widget->Renderer(), widget->View(), painter, QSize(25, 20), [&] { return ++asked, false; }));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, PictureColour(0, 0) & 0xFFFFFF);  // the first page was drawn
    EXPECT_FALSE(DrawPages(widget->Renderer(), widget->View(), painter, QSize(0, 20), [] { return true; }));
    EXPECT_EQ(PageAreas(widget->View(), QSize(25, 20)).size(), 4u);
    EXPECT_EQ(PageAreas(widget->View(), QSize(40, 30)).size(), 1u);
}

// The RGB images a PDF file of Qt's writer holds, each inflated from its Flate stream; lossy
// (DCT) images are counted apart, as they hold no exact pixels.
struct PdfImages {
    std::vector<QImage> images;
    int lossy = 0;
};

PdfImages ImagesOfPdf(const QByteArray& pdf) {
    PdfImages found;
    for (qsizetype at = pdf.indexOf("/Subtype /Image"); at >= 0; at = pdf.indexOf("/Subtype /Image", at + 1)) {
        const qsizetype streamAt = pdf.indexOf("stream\n", at);
        if (streamAt < 0) break;
        const QByteArray head = pdf.mid(at, streamAt - at);
        if (head.contains("/DCTDecode")) {
            ++found.lossy;
            continue;
        }
        const auto number = [&head](const char* key) {
            const qsizetype k = head.indexOf(key);
            if (k < 0) return -1;
            qsizetype end = k + qstrlen(key);
            while (end < head.size() && head[end] == ' ') ++end;
            qsizetype digits = end;
            while (digits < head.size() && std::isdigit(static_cast<unsigned char>(head[digits]))) ++digits;
            return head.mid(end, digits - end).toInt();
        };
        const int w = number("/Width"), h = number("/Height");
        const qsizetype begin = streamAt + 7, end = pdf.indexOf("endstream", begin);
        if (w <= 0 || h <= 0 || end < 0 || !head.contains("/FlateDecode") || !head.contains("/DeviceRGB")) continue;
        // qUncompress takes the zlib stream after the expected size, four bytes big-endian.
        const quint32 size = static_cast<quint32>(w) * static_cast<quint32>(h) * 3;
        QByteArray packed;
        for (int shift = 24; shift >= 0; shift -= 8) packed.append(static_cast<char>((size >> shift) & 0xFF));
        packed.append(pdf.mid(begin, end - begin));
        const QByteArray rgb = qUncompress(packed);
        if (rgb.size() != static_cast<qsizetype>(size)) continue;
        QImage image(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const auto* p = reinterpret_cast<const uchar*>(rgb.constData()) + (static_cast<qsizetype>(y) * w + x) * 3;
                image.setPixel(x, y, qRgb(p[0], p[1], p[2]));
            }
        found.images.push_back(image);
    }
    return found;
}

// Printed into a PDF file through the printer, the page holds the screen's pixels: the whole
// picture fits one page and one band, so nothing is cut and every dot matches, one-pixel and
// wide lines alike; and the image is stored losslessly.
TEST_F(ViewFixture, PdfPageHoldsTheScreensPixels) {
    MakePicture(doc, 40, 30);
    AddLine(doc, {{5, 5}, {30, 5}});
    AddLine(doc, {{2, 28}, {38, 1}});
    AddLine(doc, {{10, 10}, {20, 25}, {35, 12}});
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const int zoomIns : {0, 1}) {
        auto widget = MakeWidget(200, 150);
        for (int i = 0; i < zoomIns; ++i) widget->View().OnViewZoomIn();
        widget->View().m_selectedIds = {3};
        const QImage shown = Grab(*widget);
        const QSize total(widget->View().m_scrollSizes.total.cx, widget->View().m_scrollSizes.total.cy);
        const QString path = dir.filePath(QStringLiteral("view%1.pdf").arg(zoomIns));
        ASSERT_TRUE(PrintViewToFile(*widget, path, PrintScale::OneToOne));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const PdfImages pdf = ImagesOfPdf(file.readAll());
        EXPECT_EQ(pdf.lossy, 0) << zoomIns;
        ASSERT_EQ(pdf.images.size(), 1u) << zoomIns;
        const QImage& printed = pdf.images.front();
        ASSERT_EQ(printed.size(), total) << zoomIns;
        int differing = 0, red = 0;
        for (int y = 0; y < total.height(); ++y)
            for (int x = 0; x < total.width(); ++x) {
                differing += (printed.pixel(x, y) & 0xFFFFFF) != (shown.pixel(x, y) & 0xFFFFFF);
                red += (printed.pixel(x, y) & 0xFFFFFF) == (qRgb(255, 0, 0) & 0xFFFFFF);
            }
        EXPECT_EQ(differing, 0) << zoomIns;
        EXPECT_GT(red, 20) << zoomIns;
    }
}

// Fitted to the page, the whole view is one page, as large as the page holds and centred: each
// dot of an enlarged page is the screen's pixel it magnifies; a reduced page shows at each dot
// one of the screen's pixels it stands for; the paper around it stays paper.
struct FitCase {
    const char* name;
    QSize page;
    QRect fitted;  // where the 40 x 30 view lands
};

class FittedPrinting : public ViewFixture, public ::testing::WithParamInterface<FitCase> {};

TEST_P(FittedPrinting, OnePageHoldsTheWholeViewScaled) {
    const FitCase& c = GetParam();
    MakePicture(doc, 40, 30);
    AddLine(doc, {{5, 5}, {30, 5}});
    AddLine(doc, {{2, 28}, {38, 1}});
    auto widget = MakeWidget(200, 150);
    const QImage shown = Grab(*widget);
    EXPECT_EQ(FittedArea(QSize(40, 30), c.page), QRectF(c.fitted));
    QImage page(c.page, QImage::Format_RGB32);
    page.fill(kPaper);
    QPainter painter(&page);
    int turned = 0;
    ASSERT_TRUE(DrawPages(widget->Renderer(), widget->View(), painter, c.page, [&] { return ++turned, true; },
                          PrintScale::FitToPage));
    painter.end();
    EXPECT_EQ(turned, 0);
    const double s = c.fitted.width() / 40.0;
    int lineDots = 0;
    for (int y = 0; y < c.page.height(); ++y)
        for (int x = 0; x < c.page.width(); ++x) {
            const QRgb dot = page.pixel(x, y) & 0xFFFFFF;
            const std::string where = std::string(c.name) + " at " + std::to_string(x) + "," + std::to_string(y);
            if (!c.fitted.contains(x, y)) {
                ASSERT_EQ(dot, kPaper & 0xFFFFFF) << where;
                continue;
            }
            lineDots += dot == (qRgb(0, 255, 0) & 0xFFFFFF);
            // The screen's pixels this dot stands for.
            const int x0 = static_cast<int>((x - c.fitted.left()) / s), y0 = static_cast<int>((y - c.fitted.top()) / s);
            const int span = s >= 1 ? 1 : static_cast<int>(std::lround(1 / s));
            bool found = false;
            for (int dy = 0; dy < span && !found; ++dy)
                for (int dx = 0; dx < span && !found; ++dx)
                    found = (shown.pixel(x0 + dx, y0 + dy) & 0xFFFFFF) == dot;
            ASSERT_TRUE(found) << where;
        }
    EXPECT_GT(lineDots, 5) << c.name;  // the lines drawn too (a reduction drops some of their dots)
}

INSTANTIATE_TEST_SUITE_P(Pages, FittedPrinting,
                         ::testing::Values(FitCase{"enlarged_twice", QSize(80, 100), QRect(0, 20, 80, 60)},
                                           FitCase{"enlarged_by_width", QSize(120, 500), QRect(0, 205, 120, 90)},
                                           FitCase{"reduced_to_half", QSize(20, 25), QRect(0, 5, 20, 15)},
                                           FitCase{"as_large_on_a_wide_page", QSize(200, 30), QRect(80, 0, 40, 30)}),
                         [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

// The dots of `image` in colour: the picture's, where the paper, the preview's background and
// the page's shadow are grey.
int Inked(const QImage& image) {
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            inked += std::max({qRed(c), qGreen(c), qBlue(c)}) - std::min({qRed(c), qGreen(c), qBlue(c)}) > 40;
        }
    return inked;
}

// The preview opens at the session's scale, shown checked in its tool bar; the other one redraws
// the page at once and becomes the session's scale. The print dialog offers both in its "Scale"
// tab, the session's checked; a cancelled dialog keeps the scale.
TEST_F(ViewFixture, PreviewAndPrintDialogShowAndChangeTheScale) {
    SetPrintScale(PrintScale::FitToPage);
    MakePicture(doc, 40, 30);
    auto widget = MakeWidget(200, 150);
    QStringList checked;
    int fittedInk = 0, actualInk = 0;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        auto* preview = dialog->findChild<QPrintPreviewWidget*>();
        auto* bar = dialog->findChild<QToolBar*>();
        if (!preview || !bar) return dialog->reject();
        preview->setZoomMode(QPrintPreviewWidget::FitInView);
        QAction* oneToOne = nullptr;
        for (QAction* action : bar->actions())
            if (action->isCheckable() && action->isChecked()) checked << action->text();
            else if (action->text() == QStringLiteral("1:1 (one pixel per printer dot)")) oneToOne = action;
        QTest::qWait(50);
        fittedInk = Inked(preview->grab().toImage());
        if (oneToOne) oneToOne->trigger();
        QTest::qWait(50);
        actualInk = Inked(preview->grab().toImage());
        dialog->reject();
    });
    PrintPreviewView(*widget, nullptr);
    EXPECT_TRUE(checked.contains(QStringLiteral("Fit to Page"))) << checked.join(',').toStdString();
    EXPECT_EQ(ChosenPrintScale(), PrintScale::OneToOne);
    // A 40 x 30 picture fills the page's width fitted, and is a speck at one pixel per dot.
    EXPECT_GT(fittedInk, 1000);
    EXPECT_LT(actualInk * 50, fittedInk) << fittedInk << " " << actualInk;

    QStringList offered;
    int checkedId = -1;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        if (auto* tab = dialog->findChild<QWidget*>(QStringLiteral("printScale"))) {
            for (QRadioButton* button : tab->findChildren<QRadioButton*>()) {
                offered << button->text();
                if (button->isChecked()) checkedId = offered.size() - 1;
            }
            tab->findChildren<QRadioButton*>().front()->click();  // Fit to Page, then Cancel
        }
        dialog->reject();
    });
    EXPECT_FALSE(PrintView(*widget, nullptr));
    EXPECT_EQ(offered, (QStringList{"Fit to Page", "1:1 (one pixel per printer dot)"}));
    EXPECT_EQ(checkedId, 1);
    EXPECT_EQ(ChosenPrintScale(), PrintScale::OneToOne);
    SetPrintScale(PrintScale::FitToPage);
}

}  // namespace
}  // namespace rastovec::desktop::testing
