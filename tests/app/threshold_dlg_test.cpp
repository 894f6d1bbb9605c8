// CThresholdDlg: unpacking the view's bounds, the exchange order and range check, the colour
// buttons and packing on OK.
#include "app/rasto_doc.h"
#include "app/rasto_view.h"
#include "app/threshold_dlg.h"
#include "core/headless_platform.h"

#include <gtest/gtest.h>

namespace rastovec::app {
namespace {

using Event = core::HeadlessPlatform::EventType;

// Drives the threshold dialog without a window: bounds go in as packed colours, are split into six
// number boxes, and are packed again when OK accepts the typed texts. The first fixture calls the
// dialog directly, in the order bounds, initialisation, edits, OK. The second goes through the
// view's command with a scripted host, which plays the user's part. Both install a headless
// platform first, so that message boxes are recorded.
struct ThresholdDlgTest : ::testing::Test {
    core::HeadlessPlatform platform;
    core::ScopedPlatform installed{platform};
    CThresholdDlg dlg;

    // Takes the three control ids first and then their texts in the same order. It only changes
    // the texts; the number fields follow when OK runs the exchange.
    void Type(int red, int green, int blue, const char* r, const char* g, const char* b) {
        dlg.SetItemText(red, r);
        dlg.SetItemText(green, g);
        dlg.SetItemText(blue, b);
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        // Walks the ids as consecutive numbers, so the result always has six entries, upper red
        // first and lower blue last.
        for (int id = kIdcUpperRed; id <= kIdcLowerBlue; ++id) out.push_back(dlg.GetItemText(id));
        return out;
    }
};

TEST_F(ThresholdDlgTest, StartsAtZeroAndShowsTheViewsBoundsWhenOpened) {
    EXPECT_EQ(dlg.DialogId(), 141);
    EXPECT_EQ(dlg.m_nLowerRed + dlg.m_nLowerGreen + dlg.m_nLowerBlue, 0);
    EXPECT_EQ(dlg.m_nUpperRed + dlg.m_nUpperGreen + dlg.m_nUpperBlue, 0);
    EXPECT_EQ(dlg.m_dwLowerBound, 0u);
    EXPECT_EQ(dlg.m_dwUpperBound, 0u);

    // Every byte differs, so a swapped channel would show: 0x030201 splits into red 1, green 2 and
    // blue 3, starting from the lowest byte.
    dlg.SetViewBounds(0x030201, 0xFAFBFC);
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.m_nLowerRed, 1);
    EXPECT_EQ(dlg.m_nLowerGreen, 2);
    EXPECT_EQ(dlg.m_nLowerBlue, 3);
    EXPECT_EQ(dlg.m_nUpperRed, 0xFC);
    EXPECT_EQ(dlg.m_nUpperGreen, 0xFB);
    EXPECT_EQ(dlg.m_nUpperBlue, 0xFA);
    // Boxes 1016 ... 1021: upper red, green, blue, lower red, green, blue.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"252", "251", "250", "1", "2", "3"}));
    EXPECT_TRUE(platform.Events().empty());
}

TEST_F(ThresholdDlgTest, OkPacksBothBoundsWithRedInTheLowestByte) {
    dlg.SetViewBounds(0, 0xFFFFFF);
    dlg.OnInitDialog();
    // Spaces around a number are accepted, and a leading zero does not mean octal: "030" must give
    // 30, not 24.
    Type(kIdcLowerRed, kIdcLowerGreen, kIdcLowerBlue, "10", " 20 ", "030");
    Type(kIdcUpperRed, kIdcUpperGreen, kIdcUpperBlue, "255", "0", "128");
    ASSERT_TRUE(dlg.OnOK());
    // In hexadecimal this is 0x1E140A: blue 30 is 1E, green 20 is 14 and red 10 is 0A.
    EXPECT_EQ(dlg.m_dwLowerBound, 10u + 256u * 20 + 65536u * 30);
    EXPECT_EQ(dlg.m_dwUpperBound, 255u + 65536u * 128);
    EXPECT_EQ(dlg.GetFocusControl(), 0);
    EXPECT_TRUE(platform.EventsOf(Event::MessageBox).empty());
}

TEST_F(ThresholdDlgTest, InvalidFieldsStopTheExchangeWithTheRangeMessage) {
    // The values lie just outside the range on both sides, are empty, are no number, have trailing
    // or inner characters, or are too large for 32 bits.
    for (const char* bad : {"256", "-1", "", "abc", "12a", "1 2", "99999999999"}) {
        platform.ClearEvents();
        // Bounds and boxes are filled afresh in each pass, so upper green is the one bad field and
        // the packed bound has a known value to keep.
        dlg.SetViewBounds(0x010101, 0x020202);
        dlg.OnInitDialog();
        dlg.SetItemText(kIdcUpperGreen, bad);
        EXPECT_FALSE(dlg.OnOK()) << '"' << bad << '"';
        EXPECT_EQ(dlg.GetFocusControl(), kIdcUpperGreen) << bad;
        EXPECT_EQ(platform.TextsOf(Event::MessageBox),
                  std::vector<std::string>{"Please enter an integer between 0 and 255."});
        EXPECT_EQ(dlg.m_dwUpperBound, 0x020202u);  // the dialog stays open with nothing packed
    }
}

TEST_F(ThresholdDlgTest, ExchangeRunsFromLowerBlueToUpperRed) {
    dlg.SetViewBounds(0, 0);
    dlg.OnInitDialog();
    // Two boxes are bad at once, upper red and lower green. Which of them gets the focus shows the
    // direction of the exchange.
    Type(kIdcUpperRed, kIdcUpperGreen, kIdcUpperBlue, "x", "7", "8");
    Type(kIdcLowerRed, kIdcLowerGreen, kIdcLowerBlue, "4", "y", "6");
    EXPECT_FALSE(dlg.OnOK());
    // 1021 was taken, 1020 stopped the exchange before the others.
    EXPECT_EQ(dlg.GetFocusControl(), kIdcLowerGreen);
    EXPECT_EQ(dlg.m_nLowerBlue, 6);
    // The typed 4 never reached the field, since lower red comes after the box that failed.
    EXPECT_EQ(dlg.m_nLowerRed, 0);
    EXPECT_EQ(dlg.m_nUpperBlue, 0);
    // One message for two bad boxes: the exchange ends at the first failure.
    EXPECT_EQ(platform.EventsOf(Event::MessageBox).size(), 1u);

    // With 1020 corrected, the exchange passes 1019, 1018 and 1017 and then fails at 1016, so
    // upper green already holds its 7.
    dlg.SetItemText(kIdcLowerGreen, "5");
    EXPECT_FALSE(dlg.OnOK());
    EXPECT_EQ(dlg.GetFocusControl(), kIdcUpperRed);  // the last in the order
    EXPECT_EQ(dlg.m_nUpperGreen, 7);
}

TEST_F(ThresholdDlgTest, ChoosingPureRedForTheUpperBoundSetsItsFields) {
    dlg.SetViewBounds(0x000000, 0xFFFFFF);
    dlg.OnInitDialog();
    dlg.SetItemText(kIdcLowerRed, "77");  // typed, not yet exchanged: the refill replaces it
    EXPECT_TRUE(dlg.IsColourButton(kIdcUpperBoundButton));
    EXPECT_FALSE(dlg.IsColourButton(kIdcUpperRed));
    dlg.OnColourChosen(kIdcUpperBoundButton, 0x0000FF);  // what the host calls after the chooser's OK
    EXPECT_EQ(dlg.m_dwUpperBound, 255u);
    EXPECT_EQ(dlg.m_nUpperRed, 255);
    EXPECT_EQ(dlg.m_nUpperGreen, 0);
    EXPECT_EQ(dlg.m_nUpperBlue, 0);
    // Lower red shows 0 again and not the typed 77, because choosing a colour refills all six
    // boxes from the fields.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"255", "0", "0", "0", "0", "0"}));
    ASSERT_TRUE(dlg.OnOK());
    EXPECT_EQ(dlg.m_dwUpperBound, 255u);
    EXPECT_EQ(dlg.m_dwLowerBound, 0u);
}

TEST_F(ThresholdDlgTest, ChoosingALowerColourSetsTheLowerFields) {
    dlg.SetViewBounds(0x000000, 0xFFFFFF);
    dlg.OnInitDialog();
    dlg.OnLowerBound(0x405060);
    EXPECT_EQ(dlg.m_dwLowerBound, 0x405060u);
    // 0x405060 gives red 0x60 = 96, green 0x50 = 80 and blue 0x40 = 64, while the upper boxes keep
    // their 255.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"255", "255", "255", "96", "80", "64"}));
    EXPECT_EQ(CThresholdDlg::kChooserInitialColour, 0u);
}

// The view's command through the scripted host: it hands the view's bounds in, and takes the
// packed bounds back only after OK.
struct ThresholdCommandTest : ::testing::Test {
    core::HeadlessPlatform platform;
    core::ScopedPlatform installed{platform};
    ScriptedDialogHost host;
    CRastoDoc doc;
    CRastoView view{doc};
    // The host is registered by pointer outside the fixture, so the destructor must clear it
    // before the host member is destroyed.
    ThresholdCommandTest() { SetDialogHost(&host); }
    ~ThresholdCommandTest() override { SetDialogHost(nullptr); }
};

TEST_F(ThresholdCommandTest, OpensWithTheViewsBoundsAndStoresThemOnlyOnOk) {
    view.m_dwLowerBound = 0x102030;
    view.m_dwUpperBound = 0xA0B0C0;
    std::string shownLowerRed;
    // The script captures a local by reference, so the command that runs it has to be called while
    // that local is alive.
    host.Queue([&](DialogModel& model) {
        shownLowerRed = model.GetItemText(kIdcLowerRed);
        model.SetItemText(kIdcLowerRed, "1");
        return IDCANCEL;
    });
    view.OnImageThreshold();
    // The lowest byte of 0x102030 is 0x30, which is 48.
    EXPECT_EQ(shownLowerRed, "48");
    EXPECT_EQ(view.m_dwLowerBound, 0x102030u);

    host.Queue([](DialogModel& model) {
        model.SetItemText(kIdcLowerRed, "999");  // refused: the last OK fails, the host gives up
        return IDOK;
    });
    view.OnImageThreshold();
    EXPECT_EQ(host.OkRefusals(), 1);
    EXPECT_EQ(view.m_dwLowerBound, 0x102030u);

    host.Queue([](DialogModel& model) {
        model.SetItemText(kIdcLowerRed, "1");
        return IDOK;
    });
    view.OnImageThreshold();
    // Only the lowest byte changes, from 0x30 to 0x01; green and blue make the round trip through
    // the boxes unaltered.
    EXPECT_EQ(view.m_dwLowerBound, 0x102001u);
    EXPECT_EQ(view.m_dwUpperBound, 0xA0B0C0u);
}

}  // namespace
}  // namespace rastovec::app
