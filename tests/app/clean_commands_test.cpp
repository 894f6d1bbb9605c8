// The Image menu's clean-up commands as the user runs them: each dialog's values reach the
// operation and are kept for the next time, the done text counts what changed, each run is one
// undo step; Brightness previews every value it is given and Cancel leaves the picture exactly
// as it was; a picture the commands cannot work on is said in a box, and a cancel changes
// nothing, the history included.
#include "app/adjust_dlg.h"
#include "app/clean_dlgs.h"
#include "app/history.h"
#include "res/string_ids.h"
#include "tests/app/shell_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace rastovec::testing {
namespace {

std::vector<uint8_t> Bits(const core::DibImage& image) {
    return {image.GetBits(), image.GetBits() + image.GetBitsSize()};
}

class CleanCommands : public ShellFixture {
protected:
    void SetUp() override {
        // White, with three one-pixel specks and a thick bar holding a one-pixel hole.
        app::CRastoDoc source;
        core::DibImage& image = source.m_dibImage;
        ASSERT_TRUE(image.Create(40, 30, 24));
        for (int y = 1; y <= 30; ++y)
            for (int x = 1; x <= 40; ++x) {
                const bool bar = y >= 10 && y <= 16 && x >= 5 && x <= 35 && !(x == 20 && y == 13);
                const bool speck = (x == 3 && y == 3) || (x == 38 && y == 25) || (x == 20 && y == 26);
                const uint8_t v = bar || speck ? 0 : 255;
                image.SetPixel(x, y, v, v, v);
            }
        const std::string path = (m_dir / "specks.bmp").string();
        ASSERT_TRUE(source.OnSaveDocument(path));
        doc = Open(path);
        ASSERT_NE(doc, nullptr);
    }
    std::vector<std::string> Statuses() const {
        std::vector<std::string> texts;
        for (const auto& e : m_platform.EventsOf(core::HeadlessPlatform::EventType::StatusText))
            if (e.value1 == 0) texts.push_back(e.text);
        return texts;
    }
    uint8_t Grey(int x, int y) const {
        uint8_t r = 0, g = 0, b = 0;
        doc->m_dibImage.GetPixel(x, y, &r, &g, &b);
        return r;
    }
    app::CRastoDoc* doc = nullptr;
};

TEST_F(CleanCommands, DespeckleTakesItsDialogsValuesCountsAndIsOneStep) {
    const std::vector<uint8_t> before = Bits(doc->m_dibImage);
    m_dialogs.Queue([](app::DialogModel& model) {
        model.SetItemText(res::IDC_CLEAN_SPECKS, "1");
        model.SetItemText(res::IDC_CLEAN_HOLES, "1");
        return model.OnOK() ? 1 : 2;
    });
    ASSERT_TRUE(m_router.Execute(res::ID_IMAGE_REMOVE_NOISE));
    EXPECT_EQ(Statuses().back(), "Despeckle done: 3 specks removed, 1 holes filled.");
    EXPECT_EQ(Grey(3, 3), 255);
    EXPECT_EQ(Grey(20, 13), 0);
    EXPECT_EQ(Grey(6, 11), 0);  // the bar stays
    EXPECT_EQ(app::AfxGetApp()->m_nSpeckSize, 1);
    EXPECT_EQ(app::AfxGetApp()->m_nHoleSize, 1);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(m_router.GetState(res::ID_EDIT_UNDO).text, "&Undo Despeckle\tCtrl+Z");
    ASSERT_TRUE(m_router.Execute(res::ID_EDIT_UNDO));
    EXPECT_EQ(Bits(doc->m_dibImage), before);
    // The next dialog opens with the values of the last run.
    int32_t shown = 0;
    m_dialogs.Queue([&shown](app::DialogModel& model) {
        shown = static_cast<app::CDespeckleDlg&>(model).m_nSpecks;
        return 2;
    });
    ASSERT_TRUE(m_router.Execute(res::ID_IMAGE_REMOVE_NOISE));
    EXPECT_EQ(shown, 1);
}

TEST_F(CleanCommands, EveryCommandIsOneStepThatUndoesExactly) {
    const struct {
        unsigned command;
        const char* done;
    } cases[] = {
        {res::ID_IMAGE_NEGATIVE, "Negative done."},
        {res::ID_IMAGE_FILL_HOLES, "Fill Holes done: 1 holes filled."},
        {res::ID_IMAGE_SNAP_EDGES, nullptr},
        {res::ID_IMAGE_PRUNE, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const std::vector<uint8_t> before = Bits(doc->m_dibImage);
        const size_t steps = doc->m_history.UndoSteps();
        ASSERT_TRUE(m_router.Execute(c.command));  // dialogs confirmed as they open
        if (c.done) {
            EXPECT_EQ(Statuses().back(), c.done);
        }
        if (Bits(doc->m_dibImage) == before) continue;  // nothing to do on this picture
        EXPECT_EQ(doc->m_history.UndoSteps(), steps + 1);
        ASSERT_TRUE(m_router.Execute(res::ID_EDIT_UNDO));
        EXPECT_EQ(Bits(doc->m_dibImage), before);
    }
}

TEST_F(CleanCommands, BrightnessPreviewsEachValueAndCancelPutsThePictureBack) {
    const std::vector<uint8_t> before = Bits(doc->m_dibImage);
    std::vector<uint8_t> during;
    m_dialogs.Queue([&](app::DialogModel& model) {
        model.SetItemText(app::CAdjustDlg::kIdcSlider, "-50");
        model.OnChanged(app::CAdjustDlg::kIdcSlider);
        during = Bits(doc->m_dibImage);
        return 2;  // Cancel
    });
    ASSERT_TRUE(m_router.Execute(res::ID_IMAGE_BRIGHTNESS));
    EXPECT_NE(during, before);
    EXPECT_EQ(during[0], 255 - 128);  // white darkened by round(50 x 255 / 100)
    EXPECT_EQ(Bits(doc->m_dibImage), before);
    EXPECT_FALSE(doc->m_history.CanUndo());
    EXPECT_FALSE(doc->IsModified());

    m_dialogs.Queue([&](app::DialogModel& model) {
        model.SetItemText(app::CAdjustDlg::kIdcValue, "-50");
        model.OnChanged(app::CAdjustDlg::kIdcValue);
        return model.OnOK() ? 1 : 2;
    });
    ASSERT_TRUE(m_router.Execute(res::ID_IMAGE_BRIGHTNESS));
    EXPECT_EQ(Bits(doc->m_dibImage), during);
    EXPECT_EQ(Statuses().back(), "Brightness done.");
    ASSERT_TRUE(m_router.Execute(res::ID_EDIT_UNDO));
    EXPECT_EQ(Bits(doc->m_dibImage), before);
}

TEST_F(CleanCommands, NoPictureIsSaidInABoxAndACancelChangesNothing) {
    ASSERT_NE(Open(WriteJunk("junk.bmp")), nullptr);  // an empty picture
    m_platform.ClearEvents();
    ASSERT_TRUE(m_router.Execute(res::ID_IMAGE_NEGATIVE));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"There is no picture to work on."});
    EXPECT_EQ(Statuses().back(), "Error: Negative failed.");
    EXPECT_FALSE(ActiveView().GetDocument().m_history.CanUndo());

    m_app.GetMainFrame()->MDIActivate(m_app.GetMainFrame()->FindFrameOf(*doc));
    const std::vector<uint8_t> before = Bits(doc->m_dibImage);
    m_platform.CancelAtCheck(1);
    ASSERT_TRUE(m_router.Execute(res::ID_IMAGE_SNAP_EDGES));
    EXPECT_EQ(Bits(doc->m_dibImage), before);
    EXPECT_FALSE(doc->m_history.CanUndo());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(Statuses().back(), "Cancelled.");
}

// The commands that remake the whole picture: simple edges, the custom and the best thinning
// chains, each one step with its own done text.
TEST_F(CleanCommands, EdgesAndTheThinningChainsAreOneStepEachWithTheirTexts) {
    const std::vector<uint8_t> before = Bits(doc->m_dibImage);
    const auto count = [this] {
        int black = 0;
        for (int y = 1; y <= 30; ++y)
            for (int x = 1; x <= 40; ++x) black += Grey(x, y) == 0;
        return black;
    };
    const int ink = count();
    const struct {
        unsigned command;
        const char* done;  // how pane 0 begins
    } cases[] = {
        {res::ID_IMAGE_EDGE_SIMPLE, "Simple edge detection done"},
        {res::ID_IMAGE_THIN_CUSTOM, "Custom thinning done"},
        {res::ID_IMAGE_THIN_BEST_COMBINATION, "Best Combination done: stroke width "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_TRUE(m_router.Execute(c.command));
        EXPECT_EQ(Statuses().back().rfind(c.done, 0), 0u) << Statuses().back();
        EXPECT_LT(count(), ink);  // an outline or a centre line of the bar, fewer pixels than it
        EXPECT_GT(count(), 10);
        EXPECT_EQ(doc->m_history.UndoSteps(), 1u);
        ASSERT_TRUE(m_router.Execute(res::ID_EDIT_UNDO));
        EXPECT_EQ(Bits(doc->m_dibImage), before);
        doc->m_history.Clear();
    }
}

// Deskew measures first and shows what it found; OK turns the picture back by the dialog's
// angle, Cancel leaves it.
TEST_F(CleanCommands, DeskewShowsTheSkewItFoundAndTurnsBackByTheDialogsAngle) {
    app::CRastoDoc source;
    core::DibImage& image = source.m_dibImage;
    ASSERT_TRUE(image.Create(300, 200, 1));
    image.SetColorTableEntry(0, 0, 0, 0);
    image.SetColorTableEntry(1, 255, 255, 255);
    const double slope = std::tan(3.0 * 3.14159265358979 / 180.0);
    for (int y = 1; y <= 200; ++y)
        for (int x = 1; x <= 300; ++x) {
            // Lines rising to the right by 3 degrees, every 20 rows, 2 pixels thick.
            const double row = y + (x - 150) * slope;
            const bool ink = std::fmod(row + 1000.0, 20.0) < 2.0 && x > 20 && x < 280;
            image.SetPixel(x, y, ink ? 0 : 255, ink ? 0 : 255, ink ? 0 : 255);
        }
    const std::string path = (m_dir / "skewed.bmp").string();
    ASSERT_TRUE(source.OnSaveDocument(path));
    app::CRastoDoc* skewed = Open(path);
    ASSERT_NE(skewed, nullptr);
    const std::vector<uint8_t> before = Bits(skewed->m_dibImage);
    float found = 0;
    m_dialogs.Queue([&found](app::DialogModel& model) {
        found = static_cast<app::CDeskewDlg&>(model).m_fFound;
        return 2;
    });
    ASSERT_TRUE(m_router.Execute(res::ID_IMAGE_DESKEW));
    EXPECT_NEAR(std::fabs(found), 3.0, 0.1);
    EXPECT_EQ(Bits(skewed->m_dibImage), before);
    EXPECT_FALSE(skewed->m_history.CanUndo());
    ASSERT_TRUE(m_router.Execute(res::ID_IMAGE_DESKEW));  // OK with the angle proposed
    EXPECT_NE(Bits(skewed->m_dibImage), before);
    EXPECT_EQ(Statuses().back().rfind("Deskew done: a skew of ", 0), 0u) << Statuses().back();
    EXPECT_EQ(skewed->m_dibImage.GetBitCount(), 1);
    ASSERT_TRUE(m_router.Execute(res::ID_EDIT_UNDO));
    EXPECT_EQ(Bits(skewed->m_dibImage), before);
}

}  // namespace
}  // namespace rastovec::testing
