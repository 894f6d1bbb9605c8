// View > Show Line Colour in the running desktop: after one-touch with layers by colour, each
// traced line is drawn in its layer's colour while the entry is checked and in the view's line
// colour otherwise; lines on no layer keep the line colour either way.
#include "desktop/view_widget.h"
#include "res/string_ids.h"
#include "tests/desktop/shell_fixture.h"

#include <QApplication>
#include <QImage>

namespace rastovec::testing {
namespace {

struct Bar {
    int top, height;
    QRgb colour;
};
// Bars from x = 10 to 150, one traced line each.
const Bar kBars[] = {{10, 6, qRgb(255, 0, 0)}, {30, 8, qRgb(0, 0, 255)}, {50, 5, qRgb(0, 0, 0)}};

TEST_F(DesktopShell, ShowLineColourDrawsEachLineInItsLayersColour) {
    app::CRastoDoc source;
    ASSERT_TRUE(source.m_dibImage.Create(160, 70, 24));
    for (int y = 1; y <= 70; ++y)
        for (int x = 1; x <= 160; ++x) {
            QRgb c = qRgb(255, 255, 255);
            for (const Bar& bar : kBars)
                if (x >= 10 && x <= 150 && y >= bar.top && y < bar.top + bar.height) c = bar.colour;
            source.m_dibImage.SetPixel(x, y, qRed(c), qGreen(c), qBlue(c));
        }
    const std::string path = (m_dir / "bars.bmp").string();
    ASSERT_TRUE(source.OnSaveDocument(path));
    ASSERT_EQ(Start({QString::fromStdString(path)}), 0);
    const app::CRastoSettings saved = App();
    App().m_nOneTouchMethod = 1;
    App().m_nColourLayers = 16;
    ASSERT_TRUE(Window().Execute(res::ID_VECTOR_ONE_TOUCH));
    App().Settings() = saved;
    app::CRastoDoc& doc = *ActiveDocument();
    ASSERT_EQ(doc.m_polylines.size(), 3u);
    // A fourth line on no layer, below the bars.
    vector::PointBuffer loose;
    loose.Add(150, 64);
    loose.Add(10, 64);
    doc.AddPolyline(loose.View());
    ASSERT_TRUE(Window().Execute(res::ID_VIEW_SHOW_IMAGE));  // the lines alone, on white
    const auto entry = [this](unsigned id) { return MenuEntry(id); };
    QAction* colour = entry(res::ID_VIEW_SHOW_LINE_COLOUR);
    ASSERT_NE(colour, nullptr);
    EXPECT_TRUE(colour->isEnabled());
    EXPECT_FALSE(colour->isChecked());
    // Of each line's row of the view (1:1), how many pixels have each colour.
    const auto shown = [this] {
        ActiveWindow()->View()->viewport()->update();
        QApplication::processEvents();
        return ActiveWindow()->View()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const auto count = [](const QImage& image, int row, QRgb rgb) {
        int n = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int x = 20; x < 140; ++x) n += (image.pixel(x, row + dy) & 0xFFFFFF) == (rgb & 0xFFFFFF);
        return n;
    };
    const QRgb green = qRgb(0, 255, 0);
    const QImage before = shown();
    for (const Bar& bar : kBars) {
        const int row = bar.top + bar.height / 2 - 1;  // 0-based row of the bar's middle
        EXPECT_GE(count(before, row, green), 110) << bar.top;
        EXPECT_EQ(count(before, row, bar.colour), 0) << bar.top;
    }
    colour->trigger();
    EXPECT_TRUE(entry(res::ID_VIEW_SHOW_LINE_COLOUR)->isChecked());
    const QImage coloured = shown();
    for (const Bar& bar : kBars) {
        const int row = bar.top + bar.height / 2 - 1;
        EXPECT_GE(count(coloured, row, bar.colour), 110) << bar.top;
        EXPECT_EQ(count(coloured, row, green), 0) << bar.top;
    }
    EXPECT_GE(count(coloured, 63, green), 110) << "the line on no layer";
    entry(res::ID_VIEW_SHOW_LINE_COLOUR)->trigger();
    EXPECT_EQ(shown(), before);
}

}  // namespace
}  // namespace rastovec::testing
