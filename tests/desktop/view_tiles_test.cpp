// The picture drawn tile by tile, checked on the pixels of the grabbed windows against the
// picture itself: every zoom and depth shows the nearest picture pixel, across tile edges;
// every kind of edit reaches the tiles of every window; the windows of a document share one
// bounded cache.
#include "app/rasto_app.h"
#include "tests/desktop/view_fixture.h"
#include "tests/desktop/view_reference.h"

#include "desktop/tile_cache.h"

namespace rastovec::desktop::testing {
namespace {

// (The program's QApplication comes from view_widget_test.cpp's environment.)

// The zoom ladder's rungs the cases use, and a scroll position (in view coordinates at that
// zoom) whose window crosses tile edges in both directions.
struct ZoomCase {
    const char* name;
    float zoom;
    int scrollX, scrollY;
};
constexpr ZoomCase kZooms[] = {{"1/16", 1.0f / 16, 0, 0},
                               {"1/3", 1.0f / 3, 100, 100},
                               {"1", 1.0f, 250, 130},
                               {"3", 3.0f, 1530, 1000},
                               {"16", 16.0f, 8100, 5050}};

void SetZoom(ViewWidget& widget, float zoom, int x, int y) {
    app::CRastoView& view = widget.View();
    view.m_fZoom = zoom;
    view.ApplyZoom(x, y);
}

// At every zoom and depth, two windows of the document at once (one at the case's zoom, one at
// 1:1 on the top-left corner) show each picture pixel where the view's mapping puts it.
TEST_F(ViewFixture, EveryZoomAndDepthShowsTheNearestPicturePixel) {
    for (const uint16_t depth : {1, 4, 8, 24}) {
        MakeDepthPicture(doc, 1100, 700, depth);
        doc.UpdateAllViews(nullptr, 0);
        for (const ZoomCase& z : kZooms) {
            auto zoomed = MakeWidget(300, 200);
            auto plain = MakeWidget(300, 200);
            SetZoom(*zoomed, z.zoom, z.scrollX, z.scrollY);
            const std::string what = std::string("depth ") + std::to_string(depth) + " zoom " + z.name;
            EXPECT_EQ(DifferingPixels(Grab(*zoomed), zoomed->View()), 0) << what;
            EXPECT_EQ(DifferingPixels(Grab(*plain), plain->View()), 0) << what << ", the 1:1 window";
            // The window does cross a tile's edge (the case is worth its name).
            const app::CRastoView& view = zoomed->View();
            if (z.zoom >= 1.0f) {
                EXPECT_NE(view.m_ptScroll.x / TileCache::kTileSize, (view.m_ptScroll.x + 299) / TileCache::kTileSize) << what;
                EXPECT_NE(view.m_ptScroll.y / TileCache::kTileSize, (view.m_ptScroll.y + 199) / TileCache::kTileSize) << what;
            }
        }
    }
}

// Every edit of the picture reaches the tiles of both windows (at other zooms): the pen, the
// brush, Undo and Redo, a clean-up command, thinning, and a colour table changed on its own.
TEST_F(ViewFixture, EveryEditReachesTheTilesOfEveryWindow) {
    MakeDepthPicture(doc, 600, 400, 1);
    auto one = MakeWidget(300, 200);
    auto two = MakeWidget(300, 200);
    SetZoom(*one, 3.0f, 200, 100);
    SetZoom(*two, 1.0f / 3, 0, 0);
    const int32_t savedDiameter = app::AfxGetApp()->m_nBrushDiameter;
    struct Edit {
        const char* name;
        std::function<void()> apply;
    };
    const Edit edits[] = {
        {"pen click",
         [&] {
             one->View().OnEditWithPen();
             // A white pixel under the click: the stripes leave column 2 of each 8 white.
             const app::CRastoView& view = one->View();
             const double s = view.ImageScale();
             const int x = static_cast<int>(std::ceil((10 * 8 + 2) * s)) - view.m_ptScroll.x + 1;
             const int y = static_cast<int>(std::ceil(60 * s)) - view.m_ptScroll.y + 1;
             Click(*one, {x, y});
         }},
        {"brush stroke",
         [&] {
             app::AfxGetApp()->m_nBrushDiameter = 5;
             two->View().m_brushTool = app::CRastoView::BrushTool::Background;
             SendMouse(*two, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
             SendMouse(*two, QEvent::MouseMove, {150, 90}, Qt::NoButton, Qt::LeftButton);
             SendMouse(*two, QEvent::MouseButtonRelease, {150, 90}, Qt::LeftButton, Qt::NoButton);
             two->View().m_brushTool = app::CRastoView::BrushTool::None;
         }},
        {"undo", [&] { doc.OnEditUndo(); }},
        {"redo", [&] { doc.OnEditRedo(); }},
        {"negative", [&] { one->View().OnImageNegative(); }},
        {"thinning", [&] { two->View().OnImageThinZhangSuen(); }},
        {"colour table alone",
         [&] {
             doc.m_dibImage.SetColorTableEntry(0, 200, 0, 0);
             doc.RebuildPalette();
             one->viewport()->update();
             two->viewport()->update();
         }},
    };
    for (const Edit& edit : edits) {
        const QImage before[2] = {Grab(*one), Grab(*two)};
        edit.apply();
        const QImage after[2] = {Grab(*one), Grab(*two)};
        EXPECT_TRUE(before[0] != after[0] || before[1] != after[1]) << edit.name << " changed nothing shown";
        EXPECT_EQ(DifferingPixels(after[0], one->View()), 0) << edit.name << ", window one";
        EXPECT_EQ(DifferingPixels(after[1], two->View()), 0) << edit.name << ", window two";
    }
    app::AfxGetApp()->m_nBrushDiameter = savedDiameter;
}

// In a window of its own, the pen's pixel and a brush stroke are rendered again in the tiles
// that show them, where they are: no tile is made afresh, at 3:1 and at 1:3.
TEST_F(ViewFixture, PenAndBrushRowsAreRenderedAgainInTheirTiles) {
    MakeDepthPicture(doc, 600, 400, 8);
    doc.m_dibImage.SetColorTableEntry(0, 0, 0, 0);  // the ink the pen and the brush lay
    auto widget = MakeWidget(300, 200);
    app::CRastoView& view = widget->View();
    const int32_t savedDiameter = app::AfxGetApp()->m_nBrushDiameter;
    app::AfxGetApp()->m_nBrushDiameter = 7;
    for (const float zoom : {3.0f, 1.0f / 3}) {
        SetZoom(*widget, zoom, 200, 100);
        const QImage before = Grab(*widget);
        const uint64_t rendered = widget->Renderer().Tiles().RenderedTiles();
        view.OnEditWithPen();
        Click(*widget, {151, 101});
        view.m_brushTool = app::CRastoView::BrushTool::Ink;
        SendMouse(*widget, QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton, Qt::LeftButton);
        SendMouse(*widget, QEvent::MouseMove, {280, 180}, Qt::NoButton, Qt::LeftButton);
        SendMouse(*widget, QEvent::MouseButtonRelease, {280, 180}, Qt::LeftButton, Qt::NoButton);
        view.m_brushTool = app::CRastoView::BrushTool::None;
        const QImage after = Grab(*widget);
        EXPECT_NE(before, after) << "zoom " << zoom;
        EXPECT_EQ(DifferingPixels(after, view), 0) << "zoom " << zoom;
        EXPECT_EQ(widget->Renderer().Tiles().RenderedTiles(), rendered) << "zoom " << zoom;
    }
    app::AfxGetApp()->m_nBrushDiameter = savedDiameter;
}

// The windows of a document draw from one cache: a second window showing what the first shows
// renders no tile of its own; a window of another document has a cache of its own.
TEST_F(ViewFixture, TheWindowsOfADocumentShareOneCache) {
    MakeDepthPicture(doc, 900, 600, 8);
    auto one = MakeWidget(300, 200);
    Grab(*one);
    const TileCache& tiles = one->Renderer().Tiles();
    const uint64_t rendered = tiles.RenderedTiles();
    EXPECT_GE(rendered, 2u);
    auto two = MakeWidget(300, 200);
    EXPECT_EQ(&two->Renderer().Tiles(), &tiles);
    EXPECT_EQ(DifferingPixels(Grab(*two), two->View()), 0);
    EXPECT_EQ(tiles.RenderedTiles(), rendered);

    app::CRastoDoc other;
    MakeDepthPicture(other, 900, 600, 8);
    ViewWidget third(other);
    EXPECT_NE(&third.Renderer().Tiles(), &tiles);
}

// Under a bound of three tiles, scrolling over the picture at two zooms never holds more, and
// every window still shows the picture's pixels.
TEST_F(ViewFixture, TheCacheKeepsToItsBound) {
    struct Budget {
        uint64_t saved = TileCache::BudgetBytes();
        ~Budget() { TileCache::SetBudgetBytes(saved); }
    } budget;
    const uint64_t tileBytes = uint64_t{TileCache::kTileSize} * TileCache::kTileSize * 4;
    TileCache::SetBudgetBytes(3 * tileBytes);
    MakeDepthPicture(doc, 1500, 1000, 24);
    auto widget = MakeWidget(300, 200);
    const TileCache& tiles = widget->Renderer().Tiles();
    for (const float zoom : {1.0f, 3.0f})
        for (int step = 0; step < 6; ++step) {
            SetZoom(*widget, zoom, step * 230, step * 150);
            EXPECT_EQ(DifferingPixels(Grab(*widget), widget->View()), 0) << "zoom " << zoom << " step " << step;
            EXPECT_LE(tiles.HeldBytes(), 3 * tileBytes);
        }
    EXPECT_GT(tiles.RenderedTiles(), 3u);
    EXPECT_GT(tiles.HeldTiles(), 0u);
}

}  // namespace
}  // namespace rastovec::desktop::testing
