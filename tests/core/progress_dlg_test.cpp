// CProgressDlg: the tips rule, position arithmetic, Cancel, and what reaches the window.
#include "core/headless_platform.h"
#include "core/progress_dlg.h"
#include "res/string_ids.h"

#include <gtest/gtest.h>

namespace rastovec::core {
namespace {

using Event = HeadlessPlatform::EventType;

// The platform is declared before the ScopedPlatform that refers to it, so it is built first and
// destroyed last. The fake clock starts at 1000, which makes every elapsed time in these tests
// exact.
struct ProgressTest : ::testing::Test {
    HeadlessPlatform platform;
    ScopedPlatform installed{platform};
    ProgressTest() { platform.UseFakeClock(1000); }
    size_t Tips() const { return platform.EventsOf(Event::ProgressTips).size(); }
};

// The expected per cent is the position times 100 over the width of the range. For 50..100 the
// width is 50, so position 44 gives 88 and opens the tips, while 45 gives 90 and does not. Both
// limits are strict: 15 seconds is too early and 16 is enough.
TEST_F(ProgressTest, TipsOpenOnlyAfterMoreThanTheDelayAndBelowNinetyPerCent) {
    struct Case {
        int elapsed, lower, upper, position;
        bool tips;
    } cases[] = {
        {20, 0, 100, 95, false}, {20, 0, 100, 89, true}, {20, 0, 100, 90, false},
        {15, 0, 100, 10, false}, {16, 0, 100, 10, true},
        {16, 0, 0, 0, true},    // empty range: per cent is the position times 100
        {16, 0, 0, 1, false},
        {16, 50, 100, 44, true}, {16, 50, 100, 45, false},  // the lower bound is not taken off
        {16, 0, 10, 8, true}, {16, 0, 10, 9, false},
    };
    for (const Case& c : cases) {
        // Tips() counts every event the shared platform holds, so tips opened by an earlier case
        // would be counted again without this.
        platform.ClearEvents();
        platform.UseFakeClock(1000);
        CProgressDlg dlg;
        ASSERT_TRUE(dlg.Create());
        dlg.SetRange(c.lower, c.upper);
        // The dialog takes its start time when it is constructed, so the clock may move only after
        // that.
        platform.AdvanceClock(c.elapsed);
        dlg.SetPos(c.position);
        EXPECT_EQ(Tips(), c.tips ? 1u : 0u) << c.elapsed << "s " << c.position << " of " << c.lower << ".." << c.upper;
        EXPECT_EQ(dlg.m_bTipShown, c.tips);
    }
}

TEST_F(ProgressTest, TipsOpenAtMostOnceAndNeverWhenDisabled) {
    CProgressDlg dlg;
    dlg.Create();
    dlg.SetRange(0, 100);
    platform.AdvanceClock(30);
    dlg.SetPos(10);
    dlg.SetPos(11);
    platform.AdvanceClock(30);
    dlg.SetPos(12);
    EXPECT_EQ(Tips(), 1u);

    // A delay of 0 turns the tips off instead of opening them at once. Both dialogs report to the
    // same platform, so the count stays at the 1 left by the first.
    CProgressDlg quiet;
    quiet.Create();
    quiet.m_nTipDelay = 0;
    platform.AdvanceClock(100);
    quiet.SetPos(1);
    EXPECT_EQ(Tips(), 1u);
    EXPECT_FALSE(quiet.m_bTipShown);
}

TEST_F(ProgressTest, ConstructionStartsTheClockAndShowsNothing) {
    CProgressDlg dlg;
    EXPECT_EQ(dlg.m_tStart, 1000);
    EXPECT_FALSE(dlg.m_bCancel);
    EXPECT_EQ(dlg.m_nTipDelay, 15);
    EXPECT_FALSE(dlg.m_bTipShown);
    EXPECT_TRUE(platform.Events().empty());
}

TEST_F(ProgressTest, CancelIsSeenAtTheScriptedCheckpointAndStays) {
    CProgressDlg dlg;
    dlg.Create();
    platform.CancelAtCheck(3);
    EXPECT_FALSE(dlg.CheckCancel());
    EXPECT_FALSE(dlg.CheckCancel());
    EXPECT_TRUE(dlg.CheckCancel());
    EXPECT_TRUE(dlg.CheckCancel());
    EXPECT_TRUE(dlg.HasWindow());  // Cancel never closes the window
    // Each check pumps once, including the one after Cancel was already seen.
    EXPECT_EQ(platform.PumpCount(), 4);
}

TEST_F(ProgressTest, SessionShowsTitleRangeAndStatusThenDestroysTheWindow) {
    {
        ProgressSession session(res::IDS_PROGRESS_THIN_ZHANG_SUEN, 0, 10, res::IDS_STAGE_INITIALISE);
        session->SetPos(1);
        session->SetItemString(kIdcStatusLine, 999999);  // a missing entry changes nothing
        session->SetTitle(999999);
        session->SetItemText(kIdcStatusLine, "Vectorised 12 pixels...");
        EXPECT_EQ(platform.OpenProgressWindows(), 1);
    }
    EXPECT_EQ(platform.OpenProgressWindows(), 0);
    EXPECT_EQ(platform.TextsOf(Event::ProgressCaption), std::vector<std::string>{"Thinning - Zhang-Suen"});
    // The first text comes from the session's constructor; the missing entry leaves no event, not
    // even an empty text.
    EXPECT_EQ(platform.TextsOf(Event::ProgressItem),
              (std::vector<std::string>{"Initialise...", "Vectorised 12 pixels..."}));
    const auto range = platform.EventsOf(Event::ProgressRange);
    ASSERT_EQ(range.size(), 1u);
    EXPECT_EQ(range[0].value2, 10);
    EXPECT_EQ(platform.EventsOf(Event::ProgressDestroy).size(), 1u);
}

TEST_F(ProgressTest, RangeBoundsAreSixteenBitWords) {
    CProgressDlg dlg;
    dlg.Create();
    // 70000 does not fit in 16 bits, so the upper bound wraps to 4464.
    dlg.SetRange(0, 70000);
    EXPECT_EQ(dlg.GetUpper(), 70000 - 65536);
}

TEST(TipsPlacement, OwnerSlidesLeftByHalfItsWidthAndTipsSitToItsRight) {
    // The corners give a width of 201 and a middle of 200.5, cut to 200. The owner's right edge
    // lands there, its left at -1, and the tips start at 200.
    const TipsPlacement p = PlaceTipsBeside({100, 50, 301, 150});
    EXPECT_EQ(p.ownerX, 200 - 201);
    EXPECT_EQ(p.tipsX, 200);
    EXPECT_EQ(p.ownerY, 50);
    EXPECT_EQ(p.tipsY, 50);
}

}  // namespace
}  // namespace rastovec::core
