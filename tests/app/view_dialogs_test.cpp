// The view's two small dialogs through the scripted host: Image Information (the file name
// without directories, depth and size) and Show Lines Filter (adding on leaving the edit,
// exact matches, text order, deleting, the OK rules and the repaint).
#include "app/dialog_host.h"
#include "app/image_info_dlg.h"
#include "app/line_filter_dlg.h"
#include "app/rasto_doc.h"
#include "app/rasto_view.h"
#include "core/headless_platform.h"
#include "tests/support/recording_view.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace rastovec::app {
namespace {

using Event = core::HeadlessPlatform::EventType;
using Texts = std::vector<std::string>;
using Ids = std::vector<uint32_t>;
using F = CLineFilterDlg;

// Member order matters: the platform is installed before the host, document and view are built,
// and stays installed until they are gone. The view's commands open their dialogs through the
// registered host, which hands each one to a function queued beforehand. Tests that build a
// CLineFilterDlg themselves bypass the host and call OnInitDialog directly.
struct ViewDialogs : ::testing::Test {
    core::HeadlessPlatform platform;
    core::ScopedPlatform installed{platform};
    ScriptedDialogHost host;
    CRastoDoc doc;
    testing::RecordingView view{doc};
    ViewDialogs() { SetDialogHost(&host); }
    // Runs before the members are destroyed, so the global pointer does not outlive the host it
    // points to.
    ~ViewDialogs() override { SetDialogHost(nullptr); }
    Texts Messages() const { return platform.TextsOf(Event::MessageBox); }
};

// ---- Image Information ----------------------------------------------------------------

TEST(LastPathComponent, SplitsAtBothKindsOfSeparator) {
    // The last separator of either kind decides, even when one path mixes both. A path ending in a
    // separator has an empty last component, not the name of the folder before it.
    const std::pair<const char*, const char*> cases[] = {
        {"/home/ann/maps/north/sheet 12.bmp", "sheet 12.bmp"},
        {"C:\\scans\\1998\\river.bmp", "river.bmp"},
        {"/mnt/share\\old\\mixed.bmp", "mixed.bmp"},
        {"plain.bmp", "plain.bmp"},
        {"/trailing/", ""},
        {"", ""},
    };
    for (const auto& [path, name] : cases) EXPECT_EQ(LastPathComponent(path), name) << path;
}

// The picture is copied several folders deep so that a dialog showing any part of the directories
// would fail the comparison. The fields are read while the dialog is open.
TEST_F(ViewDialogs, ImageInformationShowsTheLastPathComponentDepthAndSize) {
    const auto source = std::filesystem::path(RASTOVEC_BMPSUITE_DIR) / "g" / "pal4.bmp";
    if (!std::filesystem::exists(source)) GTEST_SKIP() << "no BMP Suite at " << source;
    const rastovec::testing::ScratchDir scratch;
    const auto deep = scratch.Path() / "a" / "b" / "c" / "d" / "e";
    std::filesystem::create_directories(deep);
    std::filesystem::copy_file(source, deep / "pal4.bmp", std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(doc.OnOpenDocument((deep / "pal4.bmp").string()));

    Texts shown;
    // This runs inside OnImageInformation below, and its return value stands for the button that
    // closes the dialog. The locals captured by reference are still alive then.
    host.Queue([&](DialogModel& dlg) {
        EXPECT_EQ(dlg.DialogId(), 140);
        for (const int id : {CImageInfoDlg::kIdcFileName, CImageInfoDlg::kIdcDepth, CImageInfoDlg::kIdcWidth,
                             CImageInfoDlg::kIdcHeight})
            shown.push_back(dlg.GetItemText(id));
        dlg.SetItemText(CImageInfoDlg::kIdcWidth, "5");  // typing has no effect
        return IDOK;
    });
    view.OnImageInformation();
    EXPECT_EQ(shown, (Texts{"pal4.bmp", "4", "127", "64"}));
    // The dialog was closed with OK after 5 was typed as the width, so an unchanged 127 shows that
    // OK writes nothing back to the picture.
    EXPECT_EQ(doc.m_dibImage.GetWidth(), 127);
    EXPECT_EQ(host.Shown(), 1);
}

TEST_F(ViewDialogs, ImageInformationOfAPictureThatFailedToLoadShowsZeros) {
    // Only the path is set and no picture is loaded, so the name comes from the path alone while
    // depth, width and height come from the empty image.
    doc.SetPathName("C:\\drawings\\broken.bmp");
    Texts shown;
    host.Queue([&](DialogModel& dlg) {
        for (const int id : {CImageInfoDlg::kIdcFileName, CImageInfoDlg::kIdcDepth, CImageInfoDlg::kIdcWidth,
                             CImageInfoDlg::kIdcHeight})
            shown.push_back(dlg.GetItemText(id));
        return IDCANCEL;
    });
    view.OnImageInformation();
    EXPECT_EQ(shown, (Texts{"broken.bmp", "0", "0", "0"}));
}

// ---- Show Lines Filter ----------------------------------------------------------------

Texts ListOf(const DialogModel& dlg) {
    Texts out;
    for (int i = 0; i < dlg.ListGetCount(F::kIdcIdList); ++i) out.push_back(dlg.ListGetText(F::kIdcIdList, i));
    return out;
}

// What the user does: type an ID and click the list, which takes the focus off the edit.
void Enter(DialogModel& dlg, const char* id) {
    dlg.MoveFocus(F::kIdcLineId);
    dlg.SetItemText(F::kIdcLineId, id);
    dlg.MoveFocus(F::kIdcIdList);
}

// The entries are ordered as text, so 12 comes before 7 because '1' sorts before '7'.
TEST_F(ViewDialogs, FilterOpensWithOneAndTheViewsListAndMode) {
    view.SetShowIds({7, 12});
    view.m_bFilterMode = 1;
    std::string edit;
    Texts list;
    int radio = 0;
    host.Queue([&](DialogModel& dlg) {
        EXPECT_EQ(dlg.DialogId(), 139);
        edit = dlg.GetItemText(F::kIdcLineId);
        list = ListOf(dlg);
        radio = dlg.GetCheckedRadioButton(F::kIdcFilterOff, F::kIdcFilterOn);
        return IDCANCEL;
    });
    view.OnShowLinesFilter();
    EXPECT_EQ(edit, "1");
    EXPECT_EQ(list, (Texts{"12", "7"}));
    EXPECT_EQ(radio, F::kIdcFilterOn);
    EXPECT_EQ(view.m_nInvalidations, 0) << "Cancel repaints nothing";
}

// The list grows from 1 to 1, 10 and then to 1, 10, 2; the second 1 and the second 10 are dropped,
// and the blanks around 2 are ignored. The view receives the IDs in that same text order, not
// sorted by value.
TEST_F(ViewDialogs, LeavingTheEditAddsEachIdOnceInTextOrder) {
    Texts list;
    host.Queue([&](DialogModel& dlg) {
        dlg.MoveFocus(F::kIdcIdList);  // leaving the edit as it opened adds 1
        Enter(dlg, "10");
        Enter(dlg, "1");  // exact match: 10 in the list does not hide 1
        Enter(dlg, " 2 ");
        Enter(dlg, "10");  // already there
        list = ListOf(dlg);
        dlg.CheckRadioButton(F::kIdcFilterOff, F::kIdcFilterOn, F::kIdcFilterOn);
        return IDOK;
    });
    view.OnShowLinesFilter();
    EXPECT_EQ(list, (Texts{"1", "10", "2"}));
    Ids ids;
    view.GetShowIds(&ids);
    EXPECT_EQ(ids, (Ids{1, 10, 2}));
    EXPECT_EQ(view.m_bFilterMode, 1);
    EXPECT_EQ(view.m_nInvalidations, 1) << "OK repaints the whole view";
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ViewDialogs, ARefusedIdIsNotAddedAndKeepsTheFocus) {
    const char* range = "Please enter an integer between 1 and 2147483647.";
    const char* integer = "Please enter an integer.";
    // 0 and -4 are integers outside the range, so they get the range message. 2147483648 does not
    // fit a signed 32-bit integer, so it is refused as not being an integer at all.
    const std::pair<const char*, const char*> cases[] = {
        {"0", range}, {"-4", range}, {"2147483648", integer}, {"abc", integer}, {"", integer}, {"1.5", integer}};
    for (const auto& [text, message] : cases) {
        // Messages() returns everything recorded so far, so the events are cleared to leave just
        // this case's message.
        platform.ClearEvents();
        CLineFilterDlg dlg(view);
        dlg.OnInitDialog();
        Enter(dlg, text);
        EXPECT_TRUE(ListOf(dlg).empty()) << text;
        // Enter ends by moving the focus to the list, so finding it on the edit means the refusal
        // pulled it back.
        EXPECT_EQ(dlg.GetFocusControl(), F::kIdcLineId) << text;
        EXPECT_EQ(Messages(), Texts{message}) << text;
    }
    CLineFilterDlg dlg(view);
    dlg.OnInitDialog();
    Enter(dlg, "2147483647");
    EXPECT_EQ(ListOf(dlg), Texts{"2147483647"});
}

TEST_F(ViewDialogs, DoubleClickDeletesTheEntryWithTheListsFocus) {
    view.SetShowIds({3, 4, 5});
    CLineFilterDlg dlg(view);
    dlg.OnInitDialog();
    // The caret index counts from 0, so 1 selects the entry 4, and the double click deletes that
    // one.
    dlg.ListSetCaretIndex(F::kIdcIdList, 1);
    dlg.OnDoubleClick(F::kIdcIdList);
    EXPECT_EQ(ListOf(dlg), (Texts{"3", "5"}));
    dlg.OnDoubleClick(F::kIdcLineId);  // not the list: nothing
    EXPECT_EQ(ListOf(dlg).size(), 2u);
}

// Deleting the only entry, 8, leaves nothing to hand over. OK then skips both the list and the
// mode, so the view keeps 8 and stays off although On was checked.
TEST_F(ViewDialogs, AnEmptyListChangesNeitherTheViewsListNorItsMode) {
    view.SetShowIds({8});
    view.m_bFilterMode = 0;
    host.Queue([](DialogModel& dlg) {
        dlg.ListSetCaretIndex(F::kIdcIdList, 0);
        dlg.OnDoubleClick(F::kIdcIdList);
        dlg.CheckRadioButton(F::kIdcFilterOff, F::kIdcFilterOn, F::kIdcFilterOn);
        dlg.SetFocusControl(F::kIdcIdList);  // the focus left the edit before: nothing to add
        return IDOK;
    });
    view.OnShowLinesFilter();
    Ids ids;
    view.GetShowIds(&ids);
    EXPECT_EQ(ids, Ids{8});
    EXPECT_EQ(view.m_bFilterMode, 0) << "On with an empty list does not switch filtering on";
}

// The list still holds 8, so OK passes it and the On mode to the view before the edit's text is
// refused. A refused OK is therefore not undone in the view, even though the dialog stays open.
TEST_F(ViewDialogs, ARefusalDuringOkKeepsTheDialogOpenAfterTheViewGotTheList) {
    view.SetShowIds({8});
    CLineFilterDlg dlg(view);
    dlg.OnInitDialog();
    // The focus is placed on the list before 0 is typed, so no message arises until OK is pressed.
    dlg.SetFocusControl(F::kIdcIdList);
    dlg.SetItemText(F::kIdcLineId, "0");
    dlg.CheckRadioButton(F::kIdcFilterOff, F::kIdcFilterOn, F::kIdcFilterOn);
    EXPECT_FALSE(dlg.PressOK());
    // 0 means that the dialog has not ended yet.
    EXPECT_EQ(dlg.GetEndResult(), 0);
    EXPECT_EQ(dlg.GetFocusControl(), F::kIdcLineId);
    EXPECT_EQ(view.m_bFilterMode, 1);
    Ids ids;
    view.GetShowIds(&ids);
    EXPECT_EQ(ids, Ids{8});
    EXPECT_EQ(Messages(), Texts{"Please enter an integer between 1 and 2147483647."});
}

// The dialog works on its own copy of the list and mode, so neither the added 9 nor the checked On
// reaches the view unless OK is pressed.
TEST_F(ViewDialogs, CancelLeavesTheViewAsItWas) {
    view.SetShowIds({8});
    host.Queue([](DialogModel& dlg) {
        Enter(dlg, "9");
        dlg.CheckRadioButton(F::kIdcFilterOff, F::kIdcFilterOn, F::kIdcFilterOn);
        return IDCANCEL;
    });
    view.OnShowLinesFilter();
    Ids ids;
    view.GetShowIds(&ids);
    EXPECT_EQ(ids, Ids{8});
    EXPECT_EQ(view.m_bFilterMode, 0);
}

}  // namespace
}  // namespace rastovec::app
