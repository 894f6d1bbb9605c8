// Pen Brush and Eraser: the dialog's diameter (1 to 64, Cancel keeps the tool as it was), the
// stroke painting every pixel whose centre lies within half the diameter of the pointer's
// path, without gaps however fast the pointer moves, ink or background in 24-bit and 1-bit
// pictures, one undo step a stroke (none for a stroke that changed nothing), and the other
// mouse modes putting the brush away.
#include "app/brush_dlg.h"
#include "app/history.h"
#include "res/string_ids.h"
#include "tests/app/shell_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <queue>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace rastovec::testing {
namespace {

using Pixel = std::pair<int32_t, int32_t>;  // 0-based column, row

class Brush : public ShellFixture {
protected:
    void SetUp() override {
        m_saved = app::AfxGetApp()->m_nBrushDiameter;
        doc = Open(WriteWhite("white.bmp", 60, 40, 24));
        ASSERT_NE(doc, nullptr);
    }
    void TearDown() override { app::AfxGetApp()->m_nBrushDiameter = m_saved; }
    std::string WriteWhite(const std::string& name, int32_t w, int32_t h, uint16_t depth) {
        app::CRastoDoc source;
        EXPECT_TRUE(source.m_dibImage.Create(w, h, depth));
        if (depth == 1) {
            source.m_dibImage.SetColorTableEntry(0, 0, 0, 0);
            source.m_dibImage.SetColorTableEntry(1, 255, 255, 255);
        }
        for (int y = 1; y <= h; ++y)
            for (int x = 1; x <= w; ++x) source.m_dibImage.SetPixel(x, y, 255, 255, 255);
        const std::string path = (m_dir / name).string();
        EXPECT_TRUE(source.OnSaveDocument(path));
        return path;
    }
    // Chooses the tool with this diameter typed in its dialog.
    void Choose(unsigned tool, int32_t diameter) {
        m_dialogs.Queue([diameter](app::DialogModel& model) {
            model.SetItemText(app::CBrushDlg::kIdcDiameter, std::to_string(diameter));
            return model.OnOK() ? 1 : 2;
        });
        ASSERT_TRUE(m_router.Execute(tool));
    }
    void Stroke(const std::vector<app::CRastoView::ViewPoint>& points) {
        app::CRastoView& view = ActiveView();
        view.OnLButtonDown(points.front());
        for (size_t i = 1; i < points.size(); ++i) view.OnLButtonDrag(points[i]);
        view.OnLButtonUp(points.back());
    }
    std::set<Pixel> Black() const {
        std::set<Pixel> black;
        const core::DibImage& image = doc->m_dibImage;
        for (int32_t y = 0; y < image.GetHeight(); ++y)
            for (int32_t x = 0; x < image.GetWidth(); ++x) {
                uint8_t r = 0, g = 0, b = 0;
                image.GetPixel(x + 1, y + 1, &r, &g, &b);
                if (r == 0 && g == 0 && b == 0) black.emplace(x, y);
            }
        return black;
    }
    app::CRastoDoc* doc = nullptr;
    int32_t m_saved = 5;
};

TEST_F(Brush, AHorizontalStrokeIsAsWideAsTheBrushAndRoundAtItsEnds) {
    for (const int32_t d : {1, 3, 5, 9}) {
        SCOPED_TRACE(d);
        ASSERT_TRUE(doc->OnOpenDocument((m_dir / "white.bmp").string()));
        Choose(res::ID_IMAGE_PEN_BRUSH, d);
        Stroke({{10, 20}, {30, 20}, {40, 20}});  // window = picture at 1:1; centres at x + 0.5
        const std::set<Pixel> black = Black();
        // At the middle of the stroke: exactly d rows, centred on row 20.
        std::set<int32_t> rows;
        for (const auto& [x, y] : black)
            if (x == 25) rows.insert(y);
        ASSERT_EQ(static_cast<int32_t>(rows.size()), d);
        EXPECT_EQ(*rows.begin(), 20 - (d - 1) / 2);
        // Nothing beyond half the diameter of the path's ends.
        for (const auto& [x, y] : black) {
            const double cx = x + 0.5, cy = y + 0.5;
            const double along = std::clamp(cx, 10.5, 40.5);
            EXPECT_LE(std::hypot(cx - along, cy - 20.5), d / 2.0 + 1e-9) << x << "," << y;
        }
    }
}

TEST_F(Brush, AFastDiagonalStrokeLeavesNoGap) {
    Choose(res::ID_IMAGE_PEN_BRUSH, 1);
    Stroke({{2, 3}, {55, 37}});  // one jump of the pointer
    const std::set<Pixel> black = Black();
    ASSERT_TRUE(black.count({2, 3}) && black.count({55, 37}));
    // The painted pixels connect the two ends (8-connected).
    std::set<Pixel> seen{{2, 3}};
    std::queue<Pixel> todo;
    todo.push({2, 3});
    while (!todo.empty()) {
        const auto [x, y] = todo.front();
        todo.pop();
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (black.count({x + dx, y + dy}) && seen.insert({x + dx, y + dy}).second) todo.push({x + dx, y + dy});
    }
    EXPECT_TRUE(seen.count({55, 37}));
    EXPECT_EQ(seen.size(), black.size());
}

TEST_F(Brush, EachStrokeIsOneStepAndTheEraserPaintsBackground) {
    Choose(res::ID_IMAGE_PEN_BRUSH, 5);
    EXPECT_TRUE(m_router.GetState(res::ID_IMAGE_PEN_BRUSH).bChecked);
    Stroke({{5, 5}, {20, 5}, {20, 20}});
    const std::set<Pixel> first = Black();
    Stroke({{40, 10}, {50, 30}});
    const std::set<Pixel> both = Black();
    EXPECT_EQ(doc->m_history.UndoSteps(), 2u);
    EXPECT_EQ(m_router.GetState(res::ID_EDIT_UNDO).text, "&Undo Pen Brush\tCtrl+Z");
    Choose(res::ID_IMAGE_ERASER, 64);
    EXPECT_FALSE(m_router.GetState(res::ID_IMAGE_PEN_BRUSH).bChecked);
    EXPECT_TRUE(m_router.GetState(res::ID_IMAGE_ERASER).bChecked);
    Stroke({{30, 20}, {31, 20}});
    EXPECT_TRUE(Black().empty());  // 64 pixels wide: everything
    EXPECT_EQ(m_router.GetState(res::ID_EDIT_UNDO).text, "&Undo Eraser\tCtrl+Z");
    Stroke({{30, 20}, {31, 20}});  // nothing left to erase: no step
    EXPECT_EQ(doc->m_history.UndoSteps(), 3u);
    ASSERT_TRUE(m_router.Execute(res::ID_EDIT_UNDO));
    EXPECT_EQ(Black(), both);
    ASSERT_TRUE(m_router.Execute(res::ID_EDIT_UNDO));
    EXPECT_EQ(Black(), first);
    ASSERT_TRUE(m_router.Execute(res::ID_EDIT_UNDO));
    EXPECT_TRUE(Black().empty());
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(Brush, OneBitPicturesTakeInkAndBackgroundFromTheirTable) {
    ASSERT_TRUE(doc->OnOpenDocument(WriteWhite("one.bmp", 33, 20, 1)));
    Choose(res::ID_IMAGE_PEN_BRUSH, 3);
    Stroke({{4, 4}, {28, 4}});
    // Centres within 1.5 of the path from 4.5 to 28.5 on row 4.5: rows 3 to 5, columns 3 to 29.
    EXPECT_EQ(Black().size(), 3u * 27);
    EXPECT_EQ(doc->m_dibImage.GetBitCount(), 1);
}

TEST_F(Brush, TheDialogChecksTheDiameterAndCancelKeepsTheToolAsItWas) {
    for (const int32_t wrong : {0, 65}) {
        app::CBrushDlg dialog;
        dialog.SetItemText(app::CBrushDlg::kIdcDiameter, std::to_string(wrong));
        EXPECT_FALSE(dialog.OnOK()) << wrong;
    }
    m_dialogs.Queue([](app::DialogModel&) { return 2; });  // Cancel
    ASSERT_TRUE(m_router.Execute(res::ID_IMAGE_ERASER));
    EXPECT_EQ(ActiveView().m_brushTool, app::CRastoView::BrushTool::None);
    EXPECT_TRUE(ActiveView().m_bZoomMode);
    Choose(res::ID_IMAGE_ERASER, 7);
    EXPECT_EQ(app::AfxGetApp()->m_nBrushDiameter, 7);
    EXPECT_FALSE(ActiveView().m_bZoomMode);
    ASSERT_TRUE(m_router.Execute(res::ID_EDIT_WITH_PEN));  // another mode puts the brush away
    EXPECT_EQ(ActiveView().m_brushTool, app::CRastoView::BrushTool::None);
    EXPECT_DOUBLE_EQ(ActiveView().BrushScreenDiameter(), 7.0);
}

}  // namespace
}  // namespace rastovec::testing
