// The shared interface routines: status panes, string loading and opening web pages, all
// through the platform layer.
#include "core/headless_platform.h"
#include "core/shell.h"
#include "res/string_ids.h"
#include "res/string_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace rastovec::core {
namespace {

using Event = HeadlessPlatform::EventType;

// Members are built in order and destroyed in reverse, so the platform exists before it is
// installed and outlives the installation. Keep this order. Each test gets a fresh pair, so
// recorded events start from nothing.
struct ShellTest : ::testing::Test {
    HeadlessPlatform platform;
    ScopedPlatform installed{platform};
};

// Pane 0 is read back as Message and pane 1 as Coordinates. The text is formatted as printf does
// it, so %05d turns 3 into 00003.
TEST_F(ShellTest, StatusTextGoesToTheChosenPaneAndIsCutAt255) {
    ShowStatusText(0, "Total number vector polylines is %d", 12);
    ShowStatusText(1, "X %05d, Y %05d", 3, 4);
    EXPECT_EQ(platform.StatusText(StatusPane::Message), "Total number vector polylines is 12");
    EXPECT_EQ(platform.StatusText(StatusPane::Coordinates), "X 00003, Y 00004");
    // The 400 characters arrive through %s, so the limit of 255 applies to the formatted result
    // and not to the format.
    ShowStatusText(0, "%s", std::string(400, 'x').c_str());
    EXPECT_EQ(platform.StatusText(StatusPane::Message), std::string(255, 'x'));
    EXPECT_EQ(platform.StatusText(StatusPane::Coordinates), "X 00003, Y 00004");  // kept until changed
}

TEST_F(ShellTest, StatusStringShowsPercentSignsLiterallyAndSkipsMissingIds) {
    ShowStatusString(0, res::IDS_PROCESSING);
    EXPECT_EQ(platform.StatusText(StatusPane::Message), "Processing...");
    ShowStatusString(0, res::IDS_OUT_OF_STORAGE_NEW_IMAGE_ROW_FMT);  // holds a %d
    EXPECT_EQ(platform.StatusText(StatusPane::Message), "Out of storage. New image - row %d");
    // The number of events is compared, not the pane's text, because an unknown id must not even
    // clear the pane.
    const size_t before = platform.Events().size();
    ShowStatusString(0, 4242);
    EXPECT_EQ(platform.Events().size(), before);
}

TEST_F(ShellTest, NoStatusBarShowsNothing) {
    platform.SetHasStatusBar(false);
    ShowStatusText(0, "hello");
    ShowStatusString(1, res::IDS_READY);
    EXPECT_TRUE(platform.EventsOf(Event::StatusText).empty());
}

TEST_F(ShellTest, AFailedWebPageNamesTheAddressInFull) {
    platform.SetOpenUrlResult(false);
    OpenWebPage(u"file:///opt/rastovec/help/html/intro-\u00e9t\u00e9.htm");
    const auto boxes = platform.EventsOf(Event::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "Unable to open the web page in your Browser.\nPlease point your web browser to:\n"
              "file:///opt/rastovec/help/html/intro-\xC3\xA9t\xC3\xA9.htm");
    platform.SetOpenUrlResult(true);
    OpenWebPage(u"https://www.rastovec.example/");
    // Still one box: the one from the failed attempt above. A page that opens adds none.
    EXPECT_EQ(platform.EventsOf(Event::MessageBox).size(), 1u);
    EXPECT_EQ(platform.TextsOf(Event::OpenUrl).back(), "https://www.rastovec.example/");
}

TEST(StringTable, IdsAreSortedUniqueAndLoadable) {
    std::set<unsigned> seen;
    unsigned last = 0;
    for (const res::StringEntry& e : res::AllStrings()) {
        // Starting from 0 and demanding a strict increase proves three things at once: ids are
        // sorted, none repeats and none is 0.
        EXPECT_GT(e.id, last);
        last = e.id;
        EXPECT_STREQ(res::LoadString(e.id), e.text);
    }
    EXPECT_EQ(res::LoadString(1), nullptr);
    EXPECT_STREQ(res::LoadString(res::IDS_ERROR_LOADING_BITMAP_MSG),
                 "Error Loading Bitmap File\nIt might be corrupted or\nnot a Windows BMP RGB-subtype file.");
}

// Queued answers are used up in the order given. Once both are gone, a YesNo question yields Yes
// and an Ok box yields Ok. All four boxes are recorded, whether scripted or not.
TEST(HeadlessPlatform, AnswersQuestionsFromTheScriptThenTheDefault) {
    HeadlessPlatform platform;
    platform.QueueAnswer(MessageBoxAnswer::No);
    platform.QueueAnswer(MessageBoxAnswer::Cancel);
    EXPECT_EQ(platform.MessageBox("Erase existing vector data?", MessageBoxKind::YesNo), MessageBoxAnswer::No);
    EXPECT_EQ(platform.MessageBox("Save?", MessageBoxKind::YesNoCancel), MessageBoxAnswer::Cancel);
    EXPECT_EQ(platform.MessageBox("Again?", MessageBoxKind::YesNo), MessageBoxAnswer::Yes);
    EXPECT_EQ(platform.MessageBox("Note", MessageBoxKind::Ok), MessageBoxAnswer::Ok);
    EXPECT_EQ(platform.TextsOf(HeadlessPlatform::EventType::MessageBox).size(), 4u);
}

}  // namespace
}  // namespace rastovec::core
