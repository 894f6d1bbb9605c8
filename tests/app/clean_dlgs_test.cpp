// The clean-up dialogs: each field refuses what lies outside its range and takes what lies
// inside; Deskew shows the skew found; the custom chain's marks and values go in and out whole.
#include "app/clean_dlgs.h"
#include "core/headless_platform.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace rastovec::app {
namespace {

// Drives the clean-up dialog models without a window: a test fills the members, OnInitDialog puts
// them into the fields, the test edits fields by control ID, and OnOK checks them and writes them
// back. Members are therefore set before OnInitDialog and read only after an OnOK that returned
// true.
struct FieldCase {
    const char* name;
    std::function<DialogModel*()> make;
    int field;
    const char* refused;
    const char* taken;
};

TEST(CleanDialogs, FieldsRefuseOutOfRangeValuesAndTakeTheRest) {
    core::HeadlessPlatform platform;  // the refusals' messages
    core::ScopedPlatform installed(platform);
    // Static, so that the captureless lambdas in the table can return their addresses.
    static CDespeckleDlg despeckle;
    static CPruneDlg prune;
    static CFillHolesDlg fill;
    static CEdgesDlg edges;
    static CDeskewDlg deskew;
    const FieldCase cases[] = {
        {"specks", [] { return &despeckle; }, res::IDC_CLEAN_SPECKS, "0", "12"},
        {"holes", [] { return &despeckle; }, res::IDC_CLEAN_HOLES, "-1", "0"},
        {"prune", [] { return &prune; }, res::IDC_CLEAN_PRUNE, "0", "25"},
        {"area", [] { return &fill; }, res::IDC_CLEAN_AREA, "0", "400"},
        {"threshold", [] { return &edges; }, res::IDC_EDGE_THRESHOLD, "256", "255"},
        {"angle", [] { return &deskew; }, res::IDC_DESKEW_ANGLE, "45.5", "-1.25"},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        DialogModel& model = *c.make();
        model.OnInitDialog();
        model.SetItemText(c.field, c.refused);
        // A refused OnOK leaves the same model usable, so the good value follows without a new
        // OnInitDialog.
        EXPECT_FALSE(model.OnOK());
        model.SetItemText(c.field, c.taken);
        EXPECT_TRUE(model.OnOK());
    }
    EXPECT_EQ(despeckle.m_nSpecks, 12);
    EXPECT_EQ(despeckle.m_nHoles, 0);
    EXPECT_EQ(prune.m_nLength, 25);
    EXPECT_EQ(fill.m_nArea, 400);
    EXPECT_EQ(edges.m_nThreshold, 255);
    EXPECT_FLOAT_EQ(deskew.m_fAngle, -1.25f);
}

TEST(CleanDialogs, DeskewShowsTheSkewFound) {
    CDeskewDlg dialog;
    // The text rounds to two decimals, so -2.356 reads -2.36; the angle field holds the opposite
    // turn.
    dialog.m_fFound = -2.356f;
    dialog.m_fAngle = 2.36f;
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.GetItemText(res::IDC_DESKEW_FOUND), "The line work is skewed by -2.36 degrees.");
    EXPECT_EQ(dialog.GetItemText(res::IDC_DESKEW_ANGLE), "2.36");
}

TEST(CleanDialogs, TheCustomChainGoesInAndOutWhole) {
    CCustomThinDlg dialog;
    // The seventh value picks the thinning method: false marks Zhang-Suen, true Stentiford.
    dialog.m_chain = {false, 9, 2, true, 30, false, false, true, 14};
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.IsDlgButtonChecked(res::IDC_CHAIN_DESPECKLE), 0);
    EXPECT_EQ(dialog.IsDlgButtonChecked(res::IDC_CHAIN_ZHANG_SUEN), 1);
    EXPECT_EQ(dialog.GetItemText(res::IDC_CHAIN_AREA), "30");
    dialog.CheckDlgButton(res::IDC_CHAIN_DESPECKLE, 1);
    dialog.CheckRadioButton(res::IDC_CHAIN_ZHANG_SUEN, res::IDC_CHAIN_STENTIFORD, res::IDC_CHAIN_STENTIFORD);
    dialog.CheckDlgButton(res::IDC_CHAIN_PRUNE, 0);
    dialog.SetItemText(res::IDC_CHAIN_LENGTH, "7");
    ASSERT_TRUE(dialog.OnOK());
    // The length 7 is stored even though pruning is now unmarked, and the untouched 9, 2 and 30
    // come back unchanged.
    EXPECT_EQ(dialog.m_chain, (ThinChainSettings{true, 9, 2, true, 30, false, true, false, 7}));
}

}  // namespace
}  // namespace rastovec::app
