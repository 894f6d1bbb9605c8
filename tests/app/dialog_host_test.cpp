// The dialog life cycle as the scripted host drives it (initialise, the script, OK or
// Cancel, a refused OK), and the controls' state a model keeps by id.
#include "app/data_exchange.h"
#include "app/dialog_host.h"
#include "app/tips_dlg.h"
#include "core/headless_platform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rastovec::app {
namespace {

using Event = core::HeadlessPlatform::EventType;
// The exchange, the focus and the scripts all use this id, and it shows up in the recorded steps
// as "leave 100".
constexpr int kEdit = 100;

// Records the steps the host calls; one field from 1 to 10, committed only by an accepted OK.
class ProbeDlg : public DialogModel {
public:
    int DialogId() const override { return 999; }
    // The base call fills the control from m_nValue by way of DoDataExchange, which is why a
    // script finds "5" there. Setting the focus afterwards gives OK a control to leave.
    void OnInitDialog() override {
        m_steps.push_back("init");
        DialogModel::OnInitDialog();
        SetFocusControl(kEdit);
    }
    // Runs when the dialog is filled and again when it is read. The range makes "0" and "50"
    // refusals and "7" and "9" valid.
    void DoDataExchange(DataExchange& dx) override { dx.Int(kEdit, m_nValue, 1, 10); }
    // The step is recorded before the fields are read, so a refused OK shows up in m_steps too.
    // Returning false keeps the dialog open.
    bool OnOK() override {
        m_steps.push_back("ok");
        if (!UpdateData(true)) return false;
        // Reached after a successful exchange, so this copy holds accepted values and nothing
        // else.
        m_nCommitted = m_nValue;
        return true;
    }
    void OnCancel() override { m_steps.push_back("cancel"); }
    // Setting the focus back to the control being left is how a dialog objects. PressOK then finds
    // the focus unmoved and gives up before OnOK.
    void OnKillFocus(int controlId) override {
        m_steps.push_back("leave " + std::to_string(controlId));
        if (m_bRefuseLeaving) SetFocusControl(controlId);
    }

    std::vector<std::string> m_steps;
    int32_t m_nValue = 5;
    // 0 lies outside the range 1 to 10, so it can only mean that nothing was committed.
    int32_t m_nCommitted = 0;
    bool m_bRefuseLeaving = false;
};

using Steps = std::vector<std::string>;

// The test framework builds a new fixture for each test, so the recorded steps and the host's
// counters start from nothing.
struct DialogHostTest : ::testing::Test {
    core::HeadlessPlatform platform;
    core::ScopedPlatform installed{platform};
    ScriptedDialogHost host;
    ProbeDlg dlg;
};

// With no script queued the host presses OK itself. The focused control is left first, then OnOK
// runs.
TEST_F(DialogHostTest, WithoutAScriptTheDialogIsConfirmedAsItOpened) {
    EXPECT_EQ(host.DoModal(dlg), IDOK);
    EXPECT_EQ(dlg.m_steps, (Steps{"init", "leave 100", "ok"}));
    EXPECT_EQ(dlg.m_nCommitted, 5);
    EXPECT_EQ(dlg.GetItemText(kEdit), "5");
    EXPECT_EQ(host.Shown(), 1);
}

TEST_F(DialogHostTest, TheScriptSeesTheOpenedDialogAndItsLastButtonDecides) {
    std::string shown;
    // The script runs after OnInitDialog and before the closing button; the id it returns is the
    // button the host presses.
    host.Queue([&](DialogModel& model) {
        shown = model.GetItemText(kEdit);
        model.SetItemText(kEdit, "7");
        return IDCANCEL;
    });
    EXPECT_EQ(host.DoModal(dlg), IDCANCEL);
    EXPECT_EQ(shown, "5");
    // There is no "leave 100" here: Cancel does not ask the focused control for permission, and
    // the "7" typed by the script is not read.
    EXPECT_EQ(dlg.m_steps, (Steps{"init", "cancel"}));
    EXPECT_EQ(dlg.m_nCommitted, 0);
}

// A dialog shown to a user would stay open after the refusal. The script has nothing more to say,
// so the host cancels instead of waiting, and counts the refusal so a test can notice it.
TEST_F(DialogHostTest, ARefusedLastOkIsCountedAndEndsInCancel) {
    host.Queue([](DialogModel& model) {
        model.SetItemText(kEdit, "50");
        return IDOK;
    });
    EXPECT_EQ(host.DoModal(dlg), IDCANCEL);
    EXPECT_EQ(host.OkRefusals(), 1);
    EXPECT_EQ(dlg.m_steps, (Steps{"init", "leave 100", "ok", "cancel"}));
    EXPECT_EQ(dlg.m_nCommitted, 0);
    EXPECT_EQ(dlg.GetFocusControl(), kEdit);
    EXPECT_EQ(platform.TextsOf(Event::MessageBox), std::vector<std::string>{"Please enter an integer between 1 and 10."});
}

TEST_F(DialogHostTest, AScriptCanSeeARefusalAndTryAgain) {
    bool first = true;
    host.Queue([&](DialogModel& model) {
        model.SetItemText(kEdit, "0");
        first = model.PressOK();
        // An end result of 0 means still open; an accepted OK sets it to IDOK.
        EXPECT_EQ(model.GetEndResult(), 0) << "the dialog stays open";
        model.SetItemText(kEdit, "9");
        return IDOK;
    });
    EXPECT_EQ(host.DoModal(dlg), IDOK);
    EXPECT_FALSE(first);
    // The count covers the refusal of the script's closing button, not one the script met through
    // its own PressOK.
    EXPECT_EQ(host.OkRefusals(), 0);
    EXPECT_EQ(dlg.m_nCommitted, 9);
}

// PressOK commits the 5 and ends the dialog. The "3" typed afterwards changes the control but is
// not exchanged, and no "cancel" step follows.
TEST_F(DialogHostTest, ADialogTheScriptEndedKeepsItsResult) {
    host.Queue([](DialogModel& model) {
        EXPECT_TRUE(model.PressOK());
        model.SetItemText(kEdit, "3");
        return IDCANCEL;  // too late: the dialog has ended with OK
    });
    EXPECT_EQ(host.DoModal(dlg), IDOK);
    EXPECT_EQ(dlg.m_nCommitted, 5);
    EXPECT_EQ(dlg.m_steps, (Steps{"init", "leave 100", "ok"}));
}

TEST_F(DialogHostTest, OkDoesNotTakeEffectWhileTheControlLeftKeepsTheFocus) {
    // The dialog is driven without the host here, so the test has to do the initialising itself;
    // it sets the focus that PressOK tries to move.
    dlg.OnInitDialog();
    dlg.m_bRefuseLeaving = true;
    EXPECT_FALSE(dlg.PressOK());
    EXPECT_EQ(dlg.GetFocusControl(), kEdit);
    EXPECT_EQ(dlg.m_steps, (Steps{"init", "leave 100"}));  // OnOK never ran
    dlg.m_bRefuseLeaving = false;
    EXPECT_TRUE(dlg.PressOK());
    EXPECT_EQ(dlg.GetEndResult(), IDOK);
}

TEST(DialogControls, ListsRadioGroupsAndUnknownIds) {
    DialogControls c;
    // An id that was not used before reads as an empty text, an unchecked box or an empty list,
    // and is not an error.
    EXPECT_EQ(c.GetItemText(5), "");
    EXPECT_EQ(c.IsDlgButtonChecked(5), 0);
    EXPECT_EQ(c.ListGetCount(5), 0);
    EXPECT_EQ(c.ListGetText(5, 0), "");

    c.SetListSorted(7, true);
    // Sorting compares texts, not numbers, so "10" comes before "2".
    for (const char* id : {"2", "10", "1", "9"}) c.ListAddString(7, id);
    std::vector<std::string> shown;
    for (int i = 0; i < c.ListGetCount(7); ++i) shown.push_back(c.ListGetText(7, i));
    EXPECT_EQ(shown, (std::vector<std::string>{"1", "10", "2", "9"}));
    EXPECT_EQ(c.ListFindStringExact(7, "1"), 0);
    EXPECT_EQ(c.ListFindStringExact(7, "9"), 3);
    EXPECT_EQ(c.ListFindStringExact(7, "100"), -1);
    // The caret sits on the last of four rows. Deleting that row returns the 3 rows left and pulls
    // the caret back to row 2.
    c.ListSetCaretIndex(7, 3);
    EXPECT_EQ(c.ListDeleteString(7, 3), 3);
    EXPECT_EQ(c.ListGetCaretIndex(7), 2) << "the focus stays inside the list";
    // Row 3 no longer exists, so the same call now reports -1.
    EXPECT_EQ(c.ListDeleteString(7, 3), -1);

    c.ListAddString(8, "b");  // unsorted: appended
    c.ListAddString(8, "a");
    EXPECT_EQ(c.ListGetText(8, 1), "a");

    c.CheckRadioButton(20, 22, 21);
    EXPECT_EQ(c.GetCheckedRadioButton(20, 22), 21);
    c.CheckRadioButton(20, 22, 22);
    EXPECT_EQ(c.IsDlgButtonChecked(21), 0);
    // 0 is not in the group from 20 to 22, so all its buttons are cleared and none is found
    // checked.
    c.CheckRadioButton(20, 22, 0);
    EXPECT_EQ(c.GetCheckedRadioButton(20, 22), 0);
}

TEST(CTipsDlg, OnlyTheVisitButtonOpensAPage) {
    core::HeadlessPlatform platform;
    core::ScopedPlatform installed{platform};
    CTipsDlg tips;
    EXPECT_EQ(tips.DialogId(), 180);
    // A click on the text is passed to the same handler, and must not open a page.
    tips.OnClicked(kIdcTipsText);
    EXPECT_TRUE(platform.TextsOf(Event::OpenUrl).empty());
    tips.OnClicked(kIdcTipsVisit);
    EXPECT_EQ(platform.TextsOf(Event::OpenUrl).size(), 1u);
}

}  // namespace
}  // namespace rastovec::app
