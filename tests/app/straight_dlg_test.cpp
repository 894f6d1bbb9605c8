// CStraightDlg and the option command: opening values, the range check 0 ... 360 with the
// mode stored before it, and what OK and Cancel leave in the settings.
#include "app/rasto_app.h"
#include "app/rasto_view.h"
#include "app/straight_dlg.h"
#include "core/headless_platform.h"

#include <gtest/gtest.h>

#include <string>

namespace rastovec::app {
namespace {

using core::HeadlessPlatform;

// Drives the CStraightDlg settings dialog, either through the view's OnStraightOption with a
// scripted host or by building the dialog and calling OnInitDialog and OnOK directly. The two
// settings take different paths: OnOK writes the mode into the application object before it checks
// the range, while an accepted tolerance stops in the dialog's m_fTolerance and reaches the
// application only when the handler ends with OK. Both settings live in the global application
// object, so the fixture saves them before a test and restores them afterwards.
class StraightOption : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedTolerance = app().m_fStraightTolerance;
        m_savedMode = app().m_nStraightMode;
        SetDialogHost(&host);
    }
    void TearDown() override {
        // Uninstalled while the host member still exists, so that no pointer to a destroyed host
        // stays behind.
        SetDialogHost(nullptr);
        app().m_fStraightTolerance = m_savedTolerance;
        app().m_nStraightMode = m_savedMode;
    }
    static CRastoApp& app() { return *AfxGetApp(); }
    std::vector<std::string> Messages() const { return platform.TextsOf(HeadlessPlatform::EventType::MessageBox); }

    HeadlessPlatform platform;
    core::ScopedPlatform installed{platform};
    ScriptedDialogHost host;
    CRastoDoc doc;
    CRastoView view{doc};

private:
    float m_savedTolerance = 0.0f;
    int16_t m_savedMode = 0;
};

TEST_F(StraightOption, OpensWithTheSettingsAndStoresThemOnOk) {
    app().m_fStraightTolerance = 30.0f;
    app().m_nStraightMode = 2;
    int radioAtOpening = 0;
    std::string textAtOpening;
    host.Queue([&](DialogModel& model) {
        auto& dialog = static_cast<CStraightDlg&>(model);
        EXPECT_EQ(dialog.DialogId(), 178);
        // The two ids are the first and last button of the group, and the call returns the checked
        // one. Mode 2 answers to kIdcProgramDecide, mode 1 to kIdcForced.
        radioAtOpening = dialog.GetCheckedRadioButton(CStraightDlg::kIdcForced, CStraightDlg::kIdcProgramDecide);
        textAtOpening = dialog.GetItemText(CStraightDlg::kIdcTolerance);
        dialog.CheckRadioButton(CStraightDlg::kIdcForced, CStraightDlg::kIdcProgramDecide, CStraightDlg::kIdcForced);
        // 45.5 has an exact float form, so the stored value can be compared without a margin.
        dialog.SetItemText(CStraightDlg::kIdcTolerance, "45.5");
        return IDOK;
    });
    view.OnStraightOption();
    EXPECT_EQ(host.Shown(), 1);
    EXPECT_EQ(radioAtOpening, CStraightDlg::kIdcProgramDecide);
    EXPECT_EQ(textAtOpening, "30");
    EXPECT_EQ(app().m_fStraightTolerance, 45.5f);
    EXPECT_EQ(app().m_nStraightMode, 1);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(StraightOption, ForcedModeOpensWithTheForcedButton) {
    app().m_nStraightMode = 1;
    CStraightDlg dialog(app());
    // No handler runs here, so the test sets the tolerance itself, before OnInitDialog turns it
    // into the field's text.
    dialog.m_fTolerance = 12.25f;
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.GetCheckedRadioButton(CStraightDlg::kIdcForced, CStraightDlg::kIdcProgramDecide),
              CStraightDlg::kIdcForced);
    EXPECT_EQ(dialog.GetItemText(CStraightDlg::kIdcTolerance), "12.25");
}

TEST_F(StraightOption, CancelChangesNothing) {
    app().m_fStraightTolerance = 30.0f;
    app().m_nStraightMode = 2;
    host.Queue([](DialogModel& model) {
        auto& dialog = static_cast<CStraightDlg&>(model);
        // Both controls are changed, but OK is not pressed before IDCANCEL, so not even the mode
        // is written.
        dialog.CheckRadioButton(CStraightDlg::kIdcForced, CStraightDlg::kIdcProgramDecide, CStraightDlg::kIdcForced);
        dialog.SetItemText(CStraightDlg::kIdcTolerance, "10");
        return IDCANCEL;
    });
    view.OnStraightOption();
    EXPECT_EQ(app().m_fStraightTolerance, 30.0f);
    EXPECT_EQ(app().m_nStraightMode, 2);
}

TEST_F(StraightOption, RefusedToleranceKeepsTheDialogOpenWithTheModeAlreadyStored) {
    app().m_fStraightTolerance = 30.0f;
    app().m_nStraightMode = 2;
    bool firstPress = true;
    float toleranceAfterRefusal = 0.0f;
    host.Queue([&](DialogModel& model) {
        auto& dialog = static_cast<CStraightDlg&>(model);
        dialog.CheckRadioButton(CStraightDlg::kIdcForced, CStraightDlg::kIdcProgramDecide, CStraightDlg::kIdcForced);
        dialog.SetItemText(CStraightDlg::kIdcTolerance, "361");
        // Runs OnOK with the dialog still open. 361 fails the range, yet the mode has already gone
        // from 2 to 1.
        firstPress = dialog.PressOK();
        EXPECT_EQ(app().m_nStraightMode, 1) << "stored before the range check";
        toleranceAfterRefusal = app().m_fStraightTolerance;
        dialog.SetItemText(CStraightDlg::kIdcTolerance, "360");
        // Confirms the dialog a second time, now with 360: the upper limit itself is accepted, and
        // no second message appears.
        return IDOK;
    });
    view.OnStraightOption();
    EXPECT_FALSE(firstPress);
    EXPECT_EQ(toleranceAfterRefusal, 30.0f) << "the setting changes only when the dialog closes";
    EXPECT_EQ(Messages(), std::vector<std::string>{"Please enter a number between 0 and 360."});
    EXPECT_EQ(app().m_fStraightTolerance, 360.0f);
}

// Cancel does not undo what a refused OK has stored: the mode goes from 2 to 1 at PressOK and is
// still 1 after IDCANCEL.
TEST_F(StraightOption, CancelAfterARefusalKeepsTheStoredMode) {
    app().m_nStraightMode = 2;
    host.Queue([](DialogModel& model) {
        auto& dialog = static_cast<CStraightDlg&>(model);
        dialog.CheckRadioButton(CStraightDlg::kIdcForced, CStraightDlg::kIdcProgramDecide, CStraightDlg::kIdcForced);
        dialog.SetItemText(CStraightDlg::kIdcTolerance, "-1");
        EXPECT_FALSE(dialog.PressOK());
        return IDCANCEL;
    });
    view.OnStraightOption();
    EXPECT_EQ(app().m_nStraightMode, 1);
}

// One typed text and its outcome. The field that does not apply holds a filler, 0.0f or nullptr.
struct EntryCase {
    const char* text;
    bool accepted;
    float value;              // when accepted
    const char* message;      // when refused
};

TEST_F(StraightOption, ToleranceEntryIsANumberFromZeroToThreeSixty) {
    const char* range = "Please enter a number between 0 and 360.";
    const char* number = "Please enter a number.";
    // The entry passes two stages, each with its own message. First the whole text must be a
    // finite number that fits a float; outer spaces, a plus sign and an exponent are fine, but
    // trailing words are not. Then the number must lie in 0 to 360, both ends included, so -0.5
    // and 360.5 get the range message.
    const EntryCase cases[] = {
        {"0", true, 0.0f, nullptr},
        {"360", true, 360.0f, nullptr},
        {" 12.5 ", true, 12.5f, nullptr},
        {"+7", true, 7.0f, nullptr},
        {"1e2", true, 100.0f, nullptr},
        {"-0.5", false, 0.0f, range},
        {"360.5", false, 0.0f, range},
        {"1e300", false, 0.0f, number},  // beyond a float: not a number of the field's kind
        {"inf", false, 0.0f, number},
        {"", false, 0.0f, number},
        {"abc", false, 0.0f, number},
        {"12 degrees", false, 0.0f, number},
        {"nan", false, 0.0f, number},
    };
    for (const EntryCase& c : cases) {
        platform.ClearEvents();
        // Opens with the second button checked. OnOK stores that same mode again whether or not
        // the tolerance passes, so 2 is expected in both branches.
        app().m_nStraightMode = 2;
        CStraightDlg dialog(app());
        // Must come before SetItemText, as it fills the field and would overwrite the typed text.
        dialog.OnInitDialog();
        dialog.SetItemText(CStraightDlg::kIdcTolerance, c.text);
        EXPECT_EQ(dialog.OnOK(), c.accepted) << '"' << c.text << '"';
        if (c.accepted) {
            // Read from the dialog and not from the application, since copying the tolerance there
            // is the handler's work.
            EXPECT_EQ(dialog.m_fTolerance, c.value) << c.text;
            EXPECT_TRUE(Messages().empty()) << c.text;
        } else {
            // A refused row needs a message: building a std::string from nullptr is undefined.
            EXPECT_EQ(Messages(), std::vector<std::string>{c.message}) << c.text;
        }
        EXPECT_EQ(app().m_nStraightMode, 2) << "the checked button stays";
    }
}

TEST_F(StraightOption, NoButtonCheckedLeavesTheMode) {
    app().m_nStraightMode = 1;
    CStraightDlg dialog(app());
    dialog.m_fTolerance = 5.0f;
    dialog.OnInitDialog();
    // An id of 0 matches no button and clears the whole group. OnOK then has no mode to store and
    // leaves the 1 alone, while the tolerance is still read back from the text and accepted.
    dialog.CheckRadioButton(CStraightDlg::kIdcForced, CStraightDlg::kIdcProgramDecide, 0);
    EXPECT_TRUE(dialog.OnOK()) << "the value shown at opening is taken back";
    EXPECT_EQ(dialog.m_fTolerance, 5.0f);
    EXPECT_EQ(app().m_nStraightMode, 1);
}

}  // namespace
}  // namespace rastovec::app
