// The view's thinning commands: status texts, repaint, modified flag and histogram recount in
// the common frame, and the failure text when there is no picture or no memory.
#include "tests/support/recording_view.h"
#include "app/rasto_view.h"
#include "res/string_ids.h"
#include "tests/skeleton_thin/thin_fixtures.h"

#include <gtest/gtest.h>

#include <functional>

namespace rastovec::thin_testing {
namespace {

using EventType = core::HeadlessPlatform::EventType;

// Runs both thinning commands through one parameterized fixture, so each test body holds for
// either method. Each command acts on a document held by a recording view, while a headless
// platform logs status texts, captions, message boxes and wait cursors for the checks. The tests
// cover a full run, a run without a picture, a cancelled run and a failed allocation.
struct ThinCommand {
    const char* name;
    std::function<void(app::CRastoView&)> run;
    const char* caption;
};

const ThinCommand kCommands[] = {
    {"ZhangSuen", [](app::CRastoView& v) { v.OnImageThinZhangSuen(); }, "Thinning - Zhang-Suen"},
    {"Stentiford", [](app::CRastoView& v) { v.OnImageThinStentiford(); }, "Thinning - Stentiford"},
};

class ViewThin : public ::testing::TestWithParam<ThinCommand> {
protected:
    // The order of these members matters: the platform must exist before it is installed and the
    // document before its view, and destruction runs in reverse.
    core::HeadlessPlatform platform;
    core::ScopedPlatform installed{platform};
    app::CRastoDoc doc;
    rastovec::testing::RecordingView view{doc};

    std::vector<std::string> Statuses() const { return platform.TextsOf(EventType::StatusText); }
    bool WaitCursorsBalanced() const {
        return platform.EventsOf(EventType::WaitCursorBegin).size() == platform.EventsOf(EventType::WaitCursorEnd).size();
    }
};

// Six columns by five rows make 30 pixels. The solid part is 4 by 3, so 12 are black, with a white
// border one pixel wide around it.
const Art kBlock = {"......", ".####.", ".####.", ".####.", "......"};

TEST_P(ViewThin, ThinsRepaintsMarksModifiedRecountsAndSaysDone) {
    doc.m_dibImage = FromArt(kBlock);
    doc.UpdateHistograms();
    // Read before the command runs, because the command recounts the histograms in place.
    const int32_t blackBefore = doc.m_histogram[0][0];
    GetParam().run(view);
    EXPECT_EQ(view.m_nLastResult, 1);
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"Processing...", "Updating display...", "Thinning done."}));
    EXPECT_EQ(view.m_nInvalidations, 1);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(WaitCursorsBalanced());
    EXPECT_EQ(platform.TextsOf(EventType::ProgressCaption), std::vector<std::string>{GetParam().caption});
    // The histograms count the thinned picture: fewer black pixels, as many as are left.
    int32_t black = 0;
    for (const std::string& row : ToArt(doc.m_dibImage))
        for (char ch : row) black += ch == '#';
    EXPECT_EQ(blackBefore, 12);
    EXPECT_LT(black, 12);
    EXPECT_GT(black, 0);
    EXPECT_EQ(doc.m_histogram[0][0], black);
    // The picture holds only black and white, so the pixels that are not black, out of 30, must be
    // counted at index 255.
    EXPECT_EQ(doc.m_histogram[0][255], 30 - black);
}

TEST_P(ViewThin, WithoutAPictureFailsWithoutAWindowOrChange) {
    GetParam().run(view);
    EXPECT_EQ(view.m_nLastResult, 0);
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"Processing...", "Error: Thinning failed."}));
    EXPECT_TRUE(platform.EventsOf(EventType::ProgressCreate).empty());
    EXPECT_EQ(view.m_nInvalidations, 0);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(WaitCursorsBalanced());
}

TEST_P(ViewThin, CancelStillSaysDoneAndMarksModified) {
    doc.m_dibImage = FromArt(kBlock);
    const Art before = ToArt(doc.m_dibImage);
    platform.CancelAtCheck(1);  // the first row of the filling
    GetParam().run(view);
    EXPECT_EQ(view.m_nLastResult, 1);
    // Cancelling at the first check leaves the pixels as they were, yet the result, the modified
    // flag and the repaint match a completed run.
    EXPECT_EQ(ToArt(doc.m_dibImage), before);
    EXPECT_EQ(Statuses().back(), "Thinning done.");
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(view.m_nInvalidations, 1);
}

TEST_P(ViewThin, OutOfMemoryShowsTheRasterMessageAndTheFailureText) {
    doc.m_dibImage = FromArt(kBlock);
    const Art before = ToArt(doc.m_dibImage);
    core::FailWorkImageAllocationAt(3);  // the first row of the working raster
    GetParam().run(view);
    // The failure point is set through a free function and not through the fixture, so the test
    // puts it back to zero itself before it checks anything.
    core::FailWorkImageAllocationAt(0);
    EXPECT_EQ(view.m_nLastResult, 0);
    EXPECT_EQ(platform.TextsOf(EventType::MessageBox), std::vector<std::string>{"Out of storage. New image - row 0"});
    EXPECT_EQ(Statuses().back(), "Error: Thinning failed.");
    EXPECT_EQ(ToArt(doc.m_dibImage), before);
    EXPECT_FALSE(doc.IsModified());
    // The failure path must also close a progress window it may have opened.
    EXPECT_EQ(platform.OpenProgressWindows(), 0);
}

// The name becomes part of the gtest test name, so it must be unique and free of spaces; the
// caption would not do.
INSTANTIATE_TEST_SUITE_P(Commands, ViewThin, ::testing::ValuesIn(kCommands),
                         [](const ::testing::TestParamInfo<ThinCommand>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rastovec::thin_testing
