// CThresholdDlg: unpacking the view's bounds, the exchange order and range check, the colour
// buttons and packing on OK.
#include "app/threshold_dlg.h"
#include "core/headless_platform.h"

#include <gtest/gtest.h>

namespace rastovec::app {
namespace {

using Event = core::HeadlessPlatform::EventType;

// Members are built in declaration order, so the headless platform is installed before the dialog
// is constructed and outlives it on teardown. Each test gets a fresh set, and message boxes end up
// as recorded events that it can count.
struct ThresholdDlgTest : ::testing::Test {
    core::HeadlessPlatform platform;
    core::ScopedPlatform installed{platform};
    CThresholdDlg dlg;

    void Type(int red, int green, int blue, const char* r, const char* g, const char* b) {
        dlg.SetItemText(red, r);
        dlg.SetItemText(green, g);
        dlg.SetItemText(blue, b);
    }
    // Walks the control ids as one consecutive run, upper red to lower blue, so a renumbered box
    // would shift or drop an entry.
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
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

    // Six different byte values make a swapped channel or bound show: 0x030201 gives red 0x01,
    // green 0x02 and blue 0x03.
    dlg.OnInitDialog(0x030201, 0xFAFBFC);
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
    dlg.OnInitDialog(0, 0xFFFFFF);
    // Spaces around a number are dropped and a leading zero stays decimal: "030" packs as 30,
    // where an octal reading would give 24.
    Type(kIdcLowerRed, kIdcLowerGreen, kIdcLowerBlue, "10", " 20 ", "030");
    Type(kIdcUpperRed, kIdcUpperGreen, kIdcUpperBlue, "255", "0", "128");
    ASSERT_TRUE(dlg.OnOK());
    // 10 + 5120 + 1966080 = 0x1E140A, that is blue 0x1E, green 0x14, red 0x0A.
    EXPECT_EQ(dlg.m_dwLowerBound, 10u + 256u * 20 + 65536u * 30);
    EXPECT_EQ(dlg.m_dwUpperBound, 255u + 65536u * 128);
    EXPECT_EQ(dlg.GetFocusControl(), 0);
    EXPECT_TRUE(platform.EventsOf(Event::MessageBox).empty());
}

TEST_F(ThresholdDlgTest, InvalidFieldsStopTheExchangeWithTheRangeMessage) {
    // Just past either end, empty, no digits, digits then a letter, a space inside, and a number
    // too big for 32 bits.
    for (const char* bad : {"256", "-1", "", "abc", "12a", "1 2", "99999999999"}) {
        // The platform is shared by all rounds; without clearing, the messages of earlier rounds
        // would add to the single one expected.
        platform.ClearEvents();
        dlg.OnInitDialog(0x010101, 0x020202);
        dlg.SetItemText(kIdcUpperGreen, bad);
        EXPECT_FALSE(dlg.OnOK()) << '"' << bad << '"';
        EXPECT_EQ(dlg.GetFocusControl(), kIdcUpperGreen) << bad;
        EXPECT_EQ(platform.TextsOf(Event::MessageBox),
                  std::vector<std::string>{"Please enter an integer between 0 and 255."});
        EXPECT_EQ(dlg.m_dwUpperBound, 0x020202u);  // the dialog stays open with nothing packed
    }
}

TEST_F(ThresholdDlgTest, ExchangeRunsFromLowerBlueToUpperRed) {
    dlg.OnInitDialog(0, 0);
    Type(kIdcUpperRed, kIdcUpperGreen, kIdcUpperBlue, "x", "7", "8");
    Type(kIdcLowerRed, kIdcLowerGreen, kIdcLowerBlue, "4", "y", "6");
    EXPECT_FALSE(dlg.OnOK());
    // 1021 was taken, 1020 stopped the exchange before the others.
    EXPECT_EQ(dlg.GetFocusControl(), kIdcLowerGreen);
    EXPECT_EQ(dlg.m_nLowerBlue, 6);
    EXPECT_EQ(dlg.m_nLowerRed, 0);
    EXPECT_EQ(dlg.m_nUpperBlue, 0);
    // Upper red is invalid too, but the exchange never got there, so one message is shown, not
    // two.
    EXPECT_EQ(platform.EventsOf(Event::MessageBox).size(), 1u);

    // With this box valid the exchange passes all three lower fields, takes upper blue 8 and upper
    // green 7, then stops at "x". Fields taken before a failure keep their new values.
    dlg.SetItemText(kIdcLowerGreen, "5");
    EXPECT_FALSE(dlg.OnOK());
    EXPECT_EQ(dlg.GetFocusControl(), kIdcUpperRed);  // the last in the order
    EXPECT_EQ(dlg.m_nUpperGreen, 7);
}

TEST_F(ThresholdDlgTest, ChoosingPureRedForTheUpperBoundSetsItsFields) {
    dlg.OnInitDialog(0x000000, 0xFFFFFF);
    dlg.SetItemText(kIdcLowerRed, "77");  // typed, not yet exchanged: the refill replaces it
    dlg.OnUpperBound(0x0000FF);
    EXPECT_EQ(dlg.m_dwUpperBound, 255u);
    EXPECT_EQ(dlg.m_nUpperRed, 255);
    EXPECT_EQ(dlg.m_nUpperGreen, 0);
    EXPECT_EQ(dlg.m_nUpperBlue, 0);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"255", "0", "0", "0", "0", "0"}));
    // OK reads the boxes again, so a lower bound of 0 confirms the typed 77 is gone.
    ASSERT_TRUE(dlg.OnOK());
    EXPECT_EQ(dlg.m_dwUpperBound, 255u);
    EXPECT_EQ(dlg.m_dwLowerBound, 0u);
}

TEST_F(ThresholdDlgTest, ChoosingALowerColourSetsTheLowerFields) {
    dlg.OnInitDialog(0x000000, 0xFFFFFF);
    // Red is the low byte: 0x60 = 96, 0x50 = 80, 0x40 = 64.
    dlg.OnLowerBound(0x405060);
    EXPECT_EQ(dlg.m_dwLowerBound, 0x405060u);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"255", "255", "255", "96", "80", "64"}));
    EXPECT_EQ(CThresholdDlg::kChooserInitialColour, 0u);
}

TEST(ParseByteField, TakesWholeNumbersFromZeroTo255) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    } cases[] = {{"0", true, 0}, {"255", true, 255}, {"007", true, 7}, {"\t42 ", true, 42},
                 {"256", false, 0}, {"", false, 0}, {" ", false, 0}, {"4.0", false, 0}, {"0x10", false, 0}};
    for (const Case& c : cases) {
        // A marker that no accepted case yields: finding it afterwards shows that a rejected text
        // leaves the output untouched.
        uint8_t v = 123;
        EXPECT_EQ(ParseByteField(c.text, &v), c.ok) << '"' << c.text << '"';
        if (c.ok) EXPECT_EQ(v, c.value) << c.text;
        else EXPECT_EQ(v, 123) << c.text;
    }
}

}  // namespace
}  // namespace rastovec::app
