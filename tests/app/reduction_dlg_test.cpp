// The polyline reduction dialog: what it shows on opening, what OK stores (tenths of a pixel
// width), the 1 ... 100 range check that keeps it open, Cancel, and the view's handler.
#include "app/dialog_host.h"
#include "app/rasto_app.h"
#include "app/rasto_doc.h"
#include "app/rasto_view.h"
#include "app/reduction_dlg.h"
#include "core/headless_platform.h"

#include <gtest/gtest.h>

namespace rastovec::app {
namespace {

using Ev = core::HeadlessPlatform::EventType;

// Checks the polyline reduction dialog on two levels. This fixture builds CReductionDlg on a
// settings object and a document of its own and calls OnInitDialog and OnOK by hand.
// ReductionCommand further down starts from the view's OnVectorReductionOption and lets a scripted
// host work the controls against the application's global settings. The tolerance goes from a
// double to whole tenths on opening and back through a multiplication by 0.1 on OK, so the stored
// value can differ from the one opened. OnInitDialog fills the controls and therefore comes before
// any read or edit of them.
class ReductionDialog : public ::testing::Test {
protected:
    void SetUp() override {
        app.m_bSmoothPolylines = 1;
        app.m_bReducePolylines = 1;
        app.m_dReductionTolerance = 1.2;
        doc.m_nLinesRemaining = 17;
        doc.m_nLinesSaved = 5;
    }
    std::vector<std::string> Messages() const { return platform.TextsOf(Ev::MessageBox); }

    CRastoApp app;  // a settings object of the tests' own
    core::HeadlessPlatform platform;
    // Declared after platform because it refers to it: members are built in this order and
    // destroyed in reverse.
    core::ScopedPlatform installed{platform};
    CRastoDoc doc;
};

TEST_F(ReductionDialog, OpensWithTheSettingsInTenthsAndTheDocumentsStatistics) {
    // Smooth goes off while reduce stays on, so check boxes tied to each other's setting would
    // fail the test.
    app.m_bSmoothPolylines = 0;
    CReductionDlg dlg(app, &doc);
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.DialogId(), 179);
    EXPECT_EQ(dlg.m_nTolTenths, 12u);
    EXPECT_EQ(dlg.GetItemText(CReductionDlg::kIdcTolerance), "12");
    EXPECT_FALSE(dlg.IsDlgButtonChecked(CReductionDlg::kIdcSmooth));
    EXPECT_TRUE(dlg.IsDlgButtonChecked(CReductionDlg::kIdcReduce));
    EXPECT_EQ(dlg.GetItemText(CReductionDlg::kIdcRemaining), "17");
    EXPECT_EQ(dlg.GetItemText(CReductionDlg::kIdcSaved), "5");
}

TEST_F(ReductionDialog, WithoutAnActiveViewTheStatisticsShowZero) {
    // The fixture's document still holds 17 and 5, so the zeros come from the null document
    // pointer.
    CReductionDlg dlg(app, nullptr);
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.GetItemText(CReductionDlg::kIdcRemaining), "0");
    EXPECT_EQ(dlg.GetItemText(CReductionDlg::kIdcSaved), "0");
}

TEST_F(ReductionDialog, ToleranceIsTruncatedToTenthsOnOpening) {
    // Tenths are cut off, not rounded: 0.79 gives 7.9 and shows 7, 1.25 gives 12.5 and shows 12.
    // Values outside the unsigned 32-bit range are clamped, so 1e12 shows the maximum and -1.0
    // shows 0. Opening does not apply the 1 to 100 limit; that belongs to OK.
    const std::pair<double, const char*> cases[] = {{0.79, "7"}, {1.25, "12"}, {10.0, "100"}, {1e12, "4294967295"},
                                                    {-1.0, "0"}};
    for (const auto& [tolerance, shown] : cases) {
        app.m_dReductionTolerance = tolerance;
        CReductionDlg dlg(app, &doc);
        dlg.OnInitDialog();
        EXPECT_EQ(dlg.GetItemText(CReductionDlg::kIdcTolerance), shown) << tolerance;
    }
}

TEST_F(ReductionDialog, OkStoresTheSwitchesAndTenthsTimesATenthButNoStatistics) {
    CReductionDlg dlg(app, &doc);
    dlg.OnInitDialog();
    dlg.SetItemText(CReductionDlg::kIdcTolerance, "5");
    dlg.CheckDlgButton(CReductionDlg::kIdcSmooth, 0);
    // An edit to a statistics field must go nowhere: the document still holds 17 after OK.
    dlg.SetItemText(CReductionDlg::kIdcRemaining, "99");
    EXPECT_TRUE(dlg.OnOK());
    // Written as a product because EXPECT_EQ compares doubles exactly, and a product such as 12 *
    // 0.1 is not the same double as the literal 1.2.
    EXPECT_EQ(app.m_dReductionTolerance, 5 * 0.1);
    EXPECT_EQ(app.m_bSmoothPolylines, 0);
    EXPECT_EQ(app.m_bReducePolylines, 1);
    EXPECT_EQ(doc.m_nLinesRemaining, 17);
    EXPECT_TRUE(Messages().empty());
    // Reopened, the dialog shows what OK stored.
    CReductionDlg again(app, &doc);
    again.OnInitDialog();
    EXPECT_EQ(again.GetItemText(CReductionDlg::kIdcTolerance), "5");
    EXPECT_FALSE(again.IsDlgButtonChecked(CReductionDlg::kIdcSmooth));
}

TEST_F(ReductionDialog, ToleranceOutsideOneToHundredIsRefusedAndChangesNothing) {
    // The two messages tell two failures apart. 0 and 101 are read as numbers and then fail the
    // range; the empty text, the letters, the minus sign and 99999999999, which does not fit 32
    // unsigned bits, already fail at the reading.
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"0", "Please enter an integer between 1 and 100."},
        {"101", "Please enter an integer between 1 and 100."},
        {"", "Please enter a positive integer."},
        {"abc", "Please enter a positive integer."},
        {"-3", "Please enter a positive integer."},
        {"99999999999", "Please enter a positive integer."},
    };
    for (const Case& c : cases) {
        // Drops the boxes of the previous case, so that Messages() holds this case's box alone.
        platform.ClearEvents();
        CReductionDlg dlg(app, &doc);
        dlg.OnInitDialog();
        dlg.SetItemText(CReductionDlg::kIdcTolerance, c.text);
        // A second change beside the bad tolerance shows that a refused OK does not store the
        // valid fields either: the reduce switch is still 1 below.
        dlg.CheckDlgButton(CReductionDlg::kIdcReduce, 0);
        EXPECT_FALSE(dlg.OnOK()) << c.text;
        EXPECT_EQ(Messages(), std::vector<std::string>{c.message}) << c.text;
        EXPECT_EQ(dlg.GetFocusControl(), CReductionDlg::kIdcTolerance);
        EXPECT_EQ(app.m_dReductionTolerance, 1.2);
        EXPECT_EQ(app.m_bReducePolylines, 1);
        // Corrected, the same dialog is accepted.
        dlg.SetItemText(CReductionDlg::kIdcTolerance, "100");
        EXPECT_TRUE(dlg.OnOK());
        EXPECT_EQ(app.m_dReductionTolerance, 100 * 0.1);
        EXPECT_EQ(app.m_bReducePolylines, 0);
        // SetUp runs once per test, not once per case, so the values the accepted OK stored are
        // put back for the next round.
        app.m_dReductionTolerance = 1.2;
        app.m_bReducePolylines = 1;
    }
}

// The view's handler, through a scripted dialog host.
class ReductionCommand : public ::testing::Test {
protected:
    // The handler works on the object from AfxGetApp(), which is shared with other tests, so its
    // settings are saved here and put back in TearDown.
    void SetUp() override {
        CRastoApp& a = *AfxGetApp();
        saved = {a.m_bSmoothPolylines, a.m_bReducePolylines, a.m_dReductionTolerance};
        SetDialogHost(&host);
    }
    void TearDown() override {
        // The host is a member of this fixture and must be uninstalled before it is destroyed, or
        // the global pointer would dangle.
        SetDialogHost(nullptr);
        CRastoApp& a = *AfxGetApp();
        a.m_bSmoothPolylines = saved.smooth;
        a.m_bReducePolylines = saved.reduce;
        a.m_dReductionTolerance = saved.tolerance;
    }
    // Member order matters: SetUp fills this from a braced list of smooth, reduce and tolerance.
    struct {
        int32_t smooth, reduce;
        double tolerance;
    } saved{};
    ScriptedDialogHost host;
    core::HeadlessPlatform platform;
    core::ScopedPlatform installed{platform};
    CRastoDoc doc;
    CRastoView view{doc};
};

TEST_F(ReductionCommand, OkThroughTheDialogStoresTheSettings) {
    doc.m_nLinesSaved = 4;
    std::string shownSaved;
    // The script runs while the handler has the dialog open, and its return value stands for the
    // button pressed. The reference cast throws std::bad_cast should another kind of dialog be
    // shown.
    host.Queue([&](DialogModel& model) {
        auto& dlg = dynamic_cast<CReductionDlg&>(model);
        shownSaved = dlg.GetItemText(CReductionDlg::kIdcSaved);
        dlg.SetItemText(CReductionDlg::kIdcTolerance, "25");
        dlg.CheckDlgButton(CReductionDlg::kIdcReduce, 0);
        return IDOK;
    });
    view.OnVectorReductionOption();
    EXPECT_EQ(host.Shown(), 1);
    EXPECT_EQ(shownSaved, "4");
    EXPECT_EQ(AfxGetApp()->m_dReductionTolerance, 25 * 0.1);
    EXPECT_EQ(AfxGetApp()->m_bReducePolylines, 0);
}

TEST_F(ReductionCommand, CancelChangesNothing) {
    // 1.25 is no whole number of tenths, so even the unedited value written back would be noticed,
    // as 12 * 0.1.
    AfxGetApp()->m_dReductionTolerance = 1.25;
    host.Queue([](DialogModel& model) {
        auto& dlg = dynamic_cast<CReductionDlg&>(model);
        dlg.SetItemText(CReductionDlg::kIdcTolerance, "50");
        dlg.CheckDlgButton(CReductionDlg::kIdcSmooth, 0);
        return IDCANCEL;
    });
    view.OnVectorReductionOption();
    EXPECT_EQ(AfxGetApp()->m_dReductionTolerance, 1.25);
    EXPECT_EQ(AfxGetApp()->m_bSmoothPolylines, saved.smooth);
}

TEST_F(ReductionCommand, RefusedOkThenCorrectedStoresOnlyTheCorrection) {
    AfxGetApp()->m_dReductionTolerance = 1.2;
    bool firstPress = true;
    double afterRefusal = 0;
    host.Queue([&](DialogModel& dlg) {
        dlg.SetItemText(CReductionDlg::kIdcTolerance, "0");
        // PressOK tries OK from within the script and returns false on a refusal, leaving the
        // dialog open for the correction; returning IDOK then confirms it with 30.
        firstPress = dlg.PressOK();
        afterRefusal = AfxGetApp()->m_dReductionTolerance;
        EXPECT_EQ(dlg.GetFocusControl(), CReductionDlg::kIdcTolerance);
        dlg.SetItemText(CReductionDlg::kIdcTolerance, "30");
        return IDOK;
    });
    view.OnVectorReductionOption();
    EXPECT_FALSE(firstPress);
    EXPECT_EQ(afterRefusal, 1.2);
    EXPECT_EQ(platform.TextsOf(Ev::MessageBox), std::vector<std::string>{"Please enter an integer between 1 and 100."});
    EXPECT_EQ(AfxGetApp()->m_dReductionTolerance, 30 * 0.1);
    // The refusal went to PressOK inside the script; the host's own OK at the end was accepted, so
    // it counts none.
    EXPECT_EQ(host.OkRefusals(), 0);
}

TEST_F(ReductionCommand, ConfirmedAsOpenedStoresTheShownTenths) {
    // A tolerance of 1.25 shows as 12 tenths; OK without a change stores 12 x 0.1.
    AfxGetApp()->m_dReductionTolerance = 1.25;
    // No script is queued here; the host then confirms the dialog with OK.
    view.OnVectorReductionOption();
    EXPECT_EQ(AfxGetApp()->m_dReductionTolerance, 12 * 0.1);
}

}  // namespace
}  // namespace rastovec::app
