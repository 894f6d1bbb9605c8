// The view's edge-detection commands and the Canny parameter dialog: the processing frame's
// texts, modified flag, repaint and histogram recount; the settings the run reads; the dialog's
// exchange, its refusals and OK / Cancel.
#include "tests/support/recording_view.h"
#include "app/canny_param_dlg.h"
#include "app/dialog_host.h"
#include "app/rasto_app.h"
#include "app/rasto_doc.h"
#include "app/rasto_view.h"
#include "tests/skeleton_canny/canny_test_support.h"
#include "core/binary_file.h"
#include "core/headless_platform.h"
#include "core/work_image.h"
#include "skeleton/canny_kernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace rastovec::app {
namespace {

using core::HeadlessPlatform;
using Event = HeadlessPlatform::EventType;
using skeleton::testing::CountBlack;
using skeleton::testing::IsBlack;

// Installs a recording platform and a scripted dialog host, and puts the settings back.
class CannyCommands : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the platform is declared before the
    // ScopedPlatform that refers to it and outlives it.
    HeadlessPlatform platform;
    core::ScopedPlatform installed{platform};
    ScriptedDialogHost host;
    // Copied while the fixture is being built, before a test body can change a setting; the
    // destructor writes this copy back.
    CRastoSettings saved = *AfxGetApp();

    CannyCommands() { SetDialogHost(&host); }
    // The host is a member, so it is unhooked here, before it is destroyed. Restoring the settings
    // matters too: they belong to the application object and would otherwise leak into the next
    // test.
    ~CannyCommands() override {
        SetDialogHost(nullptr);
        AfxGetApp()->Settings() = saved;
    }
    // Texts of status pane 0 in the order they were set; those sent to other panes are dropped, so
    // a test can compare the whole sequence.
    std::vector<std::string> Statuses() const {
        std::vector<std::string> out;
        for (const auto& e : platform.EventsOf(Event::StatusText))
            if (e.value1 == 0) out.push_back(e.text);
        return out;
    }
};

// A vertical bar that is the same in every row: columns 16 to 25 black, one column of 128 on each
// side (15 and 26), white elsewhere. That gives 10 x 30 = 300 black pixels before a run. The
// picture is replaced as a whole, so a test may call this again to undo the previous run.
void LoadBar(CRastoDoc& doc) {
    doc.m_dibImage = skeleton::testing::MakeGreyPicture(40, 30, [](int32_t x, int32_t) -> uint8_t {
        if (x == 15 || x == 26) return 128;
        return x > 15 && x < 26 ? 0 : 255;
    });
}

TEST_F(CannyCommands, EdgeDetectionRunsInTheProcessingFrame) {
    CRastoDoc doc;
    LoadBar(doc);
    // Counted by hand so that the stored black count belongs to the unprocessed bar. The checks
    // after the run can then tell a real recount from a stale histogram.
    doc.UpdateHistograms();
    const auto blackBefore = doc.m_histogram[0][0];
    rastovec::testing::RecordingView view(doc);
    view.OnImageCanny();
    EXPECT_EQ(view.m_nLastResult, 1);
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"Processing...", "Updating display...", "Edge Detection done."}));
    EXPECT_EQ(view.m_nInvalidations, 1);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(IsBlack(doc.m_dibImage, 15, 15));
    EXPECT_EQ(doc.m_histogram[0][0], CountBlack(doc.m_dibImage));
    EXPECT_NE(doc.m_histogram[0][0], blackBefore);
    // As many ends as begins: a wait cursor left without its end would show up here.
    EXPECT_EQ(platform.EventsOf(Event::WaitCursorBegin).size(), 2u);
    EXPECT_EQ(platform.EventsOf(Event::WaitCursorEnd).size(), 2u);
}

TEST_F(CannyCommands, EdgeDetectionWithoutPictureFails) {
    CRastoDoc doc;
    rastovec::testing::RecordingView view(doc);
    view.OnImageCanny();
    EXPECT_EQ(view.m_nLastResult, 0);
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"Processing...", "Error: Edge Detection failed."}));
    EXPECT_EQ(view.m_nInvalidations, 0);
    EXPECT_FALSE(doc.IsModified());
    // The run gives up before it creates a progress display.
    EXPECT_TRUE(platform.EventsOf(Event::ProgressCreate).empty());
}

TEST_F(CannyCommands, MemoryFailureShowsTheFailureTextAndKeepsThePicture) {
    // Pass 0 fails the first work image allocation, pass 1 the first Canny matrix allocation. Both
    // must look the same to the user and leave the picture's bytes alone.
    for (int matrix = 0; matrix < 2; ++matrix) {
        // Both passes share the fixture's platform; without this the second would also count the
        // first one's message box.
        platform.ClearEvents();
        CRastoDoc doc;
        LoadBar(doc);
        const std::vector<uint8_t> before = skeleton::testing::Bytes(doc.m_dibImage);
        rastovec::testing::RecordingView view(doc);
        if (matrix) skeleton::FailCannyMatrixAllocationAt(1);
        else core::FailWorkImageAllocationAt(1);
        view.OnImageCanny();
        // The armed failure lives outside the document and the view, so both hooks are set back to
        // 0, whichever was used, before the next pass or test allocates.
        skeleton::FailCannyMatrixAllocationAt(0);
        core::FailWorkImageAllocationAt(0);
        EXPECT_EQ(view.m_nLastResult, 0);
        EXPECT_EQ(Statuses().back(), "Error: Edge Detection failed.");
        EXPECT_EQ(platform.TextsOf(Event::MessageBox).size(), 1u);
        EXPECT_FALSE(doc.IsModified());
        EXPECT_EQ(view.m_nInvalidations, 0);
        EXPECT_EQ(skeleton::testing::Bytes(doc.m_dibImage), before);
    }
}

TEST_F(CannyCommands, PictureTooLargeForTheMachineShowsTheMemoryMessageAndFails) {
    CRastoDoc doc;
    core::MemoryFile file(skeleton::testing::WideEmptyBmp());
    ASSERT_TRUE(doc.m_dibImage.Read(file));
    rastovec::testing::RecordingView view(doc);
    // Set after the picture has been read, so the limit applies to the run and not to loading. The
    // 64-bit operand is needed because 4 << 30 is 4294967296, which does not fit in 32 bits.
    const skeleton::testing::ScopedMemoryBudget budget(uint64_t{4} << 30);  // a machine with 4 GB to give
    view.OnImageCanny();
    EXPECT_EQ(view.m_nLastResult, 0);
    EXPECT_EQ(platform.TextsOf(Event::MessageBox),
              std::vector<std::string>{"There is not enough memory to do Canny Edge Detection"});
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"Processing...", "Error: Edge Detection failed."}));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(view.m_nInvalidations, 0);
    // The refused run must leave the picture in place: same width, and the bytes still all zero.
    EXPECT_EQ(doc.m_dibImage.GetWidth(), skeleton::testing::kWideWidth);
    const uint8_t* bits = doc.m_dibImage.GetBits();
    EXPECT_TRUE(std::all_of(bits, bits + doc.m_dibImage.GetBitsSize(), [](uint8_t b) { return b == 0; }));
}

TEST_F(CannyCommands, CancelledRunStillReportsDone) {
    CRastoDoc doc;
    LoadBar(doc);
    rastovec::testing::RecordingView view(doc);
    // Cancels at the first check. The view treats this as a finished run: result 1, document
    // modified, one repaint. Snap Edges differs, as its cancel reports "Cancelled." and leaves the
    // document unmodified.
    platform.CancelAtCheck(1);
    view.OnImageCanny();
    EXPECT_EQ(view.m_nLastResult, 1);
    EXPECT_EQ(Statuses().back(), "Edge Detection done.");
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(view.m_nInvalidations, 1);
}

TEST_F(CannyCommands, EdgeDetectionReadsTheSettingsOfTheRun) {
    CRastoDoc doc;
    LoadBar(doc);
    rastovec::testing::RecordingView view(doc);
    AfxGetApp()->m_nCannyHigh = 0;
    AfxGetApp()->m_nCannyLow = 0;
    view.OnImageCanny();
    // With both thresholds at 0 even flat areas count as edges, which leaves 33 x 23 = 759 black
    // pixels.
    EXPECT_EQ(CountBlack(doc.m_dibImage), (40 - 7) * (30 - 7));  // everything inside the frame

    // The previous run overwrote the picture, so the bar is loaded afresh. The view stays the
    // same, which shows that the settings are read at each run and not when the view is made.
    LoadBar(doc);
    AfxGetApp()->m_nCannyHigh = 5;
    AfxGetApp()->m_nCannyLow = 3;
    view.OnImageCanny();
    EXPECT_GT(CountBlack(doc.m_dibImage), 20);

    LoadBar(doc);
    // The thresholds stay at 5 and 3, so sigma alone turns the result from more than 20 black
    // pixels to none.
    AfxGetApp()->m_fCannySigma = 6.0f;  // no derivative taps
    view.OnImageCanny();
    EXPECT_EQ(CountBlack(doc.m_dibImage), 0);
}

TEST_F(CannyCommands, ParametersDialogShowsTheSettingsAndWritesThemOnOk) {
    AfxGetApp()->m_fCannySigma = 4.0f;
    AfxGetApp()->m_nCannyHigh = 5;
    AfxGetApp()->m_nCannyLow = 3;
    std::string shown[3];
    // The script runs while OnImageCannyParams has the dialog open. It records the texts shown,
    // then types new ones; the blanks around 2.5 must be accepted.
    host.Queue([&](DialogModel& model) {
        auto& dlg = static_cast<CCannyParamDlg&>(model);
        EXPECT_EQ(dlg.DialogId(), 167);
        shown[0] = dlg.GetItemText(kIdcCannySigma);
        shown[1] = dlg.GetItemText(kIdcCannyHigh);
        shown[2] = dlg.GetItemText(kIdcCannyLow);
        dlg.SetItemText(kIdcCannySigma, " 2.5 ");
        dlg.SetItemText(kIdcCannyHigh, "12");
        dlg.SetItemText(kIdcCannyLow, "-4");
        return IDOK;
    });
    CRastoDoc doc;
    rastovec::testing::RecordingView view(doc);
    view.OnImageCannyParams();
    EXPECT_EQ(shown[0], "4");
    EXPECT_EQ(shown[1], "5");
    EXPECT_EQ(shown[2], "3");
    // 2.5 is exact in binary, so comparing floats for equality is sound here.
    EXPECT_EQ(AfxGetApp()->m_fCannySigma, 2.5f);
    EXPECT_EQ(AfxGetApp()->m_nCannyHigh, 12);
    EXPECT_EQ(AfxGetApp()->m_nCannyLow, -4);  // no range check

    // Reopened, it shows what OK confirmed.
    host.Queue([&](DialogModel& model) {
        shown[0] = model.GetItemText(kIdcCannySigma);
        return IDCANCEL;
    });
    view.OnImageCannyParams();
    EXPECT_EQ(shown[0], "2.5");
}

TEST_F(CannyCommands, ConfirmedAsOpenedKeepsTheSettings) {
    // The host opens the dialog showing the current values, so OK without a change is
    // accepted and stores them unchanged.
    AfxGetApp()->m_fCannySigma = 1.25f;
    AfxGetApp()->m_nCannyHigh = 40;
    AfxGetApp()->m_nCannyLow = -7;
    CRastoDoc doc;
    CRastoView view(doc);
    view.OnImageCannyParams();
    // No script was queued, so the host confirms the dialog by itself. The values must survive the
    // trip to text and back, 1.25 and the negative one included.
    EXPECT_EQ(host.Shown(), 1);
    EXPECT_EQ(host.OkRefusals(), 0);
    EXPECT_TRUE(platform.TextsOf(Event::MessageBox).empty());
    EXPECT_EQ(AfxGetApp()->m_fCannySigma, 1.25f);
    EXPECT_EQ(AfxGetApp()->m_nCannyHigh, 40);
    EXPECT_EQ(AfxGetApp()->m_nCannyLow, -7);
}

TEST_F(CannyCommands, CancelLeavesAllThreeSettings) {
    host.Queue([](DialogModel& model) {
        auto& dlg = static_cast<CCannyParamDlg&>(model);
        dlg.SetItemText(kIdcCannySigma, "1");
        dlg.SetItemText(kIdcCannyHigh, "1");
        dlg.SetItemText(kIdcCannyLow, "1");
        // Moves the typed texts into the dialog's own fields, so Cancel is tested at the point
        // where the dialog already holds the new values.
        EXPECT_TRUE(dlg.UpdateData(true));
        return IDCANCEL;
    });
    CRastoDoc doc;
    rastovec::testing::RecordingView view(doc);
    view.OnImageCannyParams();
    // The test never sets 4, 5 and 3 itself; they are the settings in force when it starts, so it
    // depends on other tests restoring theirs.
    EXPECT_EQ(AfxGetApp()->m_fCannySigma, 4.0f);
    EXPECT_EQ(AfxGetApp()->m_nCannyHigh, 5);
    EXPECT_EQ(AfxGetApp()->m_nCannyLow, 3);
}

TEST_F(CannyCommands, TextThatIsNotANumberKeepsTheDialogOpen) {
    CCannyParamDlg dlg;
    dlg.m_fSigma = 4.0f;
    dlg.m_nHigh = 5;
    dlg.m_nLow = 3;
    dlg.OnInitDialog();
    // Each case spoils one control. 99999999999 is beyond a 32-bit integer's 2147483647, and 1e99
    // is a valid double but beyond a float's range of about 3.4e38.
    struct Case {
        int control;
        const char* text;
        const char* message;
    } cases[] = {
        {kIdcCannyHigh, "five", "Please enter an integer."},
        {kIdcCannyHigh, "", "Please enter an integer."},
        {kIdcCannyLow, "2.5", "Please enter an integer."},
        {kIdcCannyLow, "99999999999", "Please enter an integer."},
        {kIdcCannySigma, "abc", "Please enter a number."},
        {kIdcCannySigma, "1e99", "Please enter a number."},
        {kIdcCannySigma, "nan", "Please enter a number."},
        {kIdcCannySigma, "4,5", "Please enter a number."},
    };
    for (const Case& c : cases) {
        // Refills all the texts from the fields, so the bad text of the previous case is gone and
        // the refusal can come from this case's control alone.
        dlg.OnInitDialog();
        dlg.SetItemText(c.control, c.text);
        platform.ClearEvents();
        EXPECT_FALSE(dlg.OnOK()) << c.text;
        EXPECT_EQ(platform.TextsOf(Event::MessageBox), std::vector<std::string>{c.message}) << c.text;
        // The focus goes to the control that was refused, so the user lands on the text to
        // correct.
        EXPECT_EQ(dlg.GetFocusControl(), c.control) << c.text;
    }
    // Corrected, OK goes through.
    dlg.OnInitDialog();
    platform.ClearEvents();
    EXPECT_TRUE(dlg.OnOK());
    EXPECT_TRUE(platform.TextsOf(Event::MessageBox).empty());
    // The texts were refilled from these fields, so a value changed by one of the refused attempts
    // would show here.
    EXPECT_EQ(dlg.m_nHigh, 5);
    EXPECT_EQ(dlg.m_nLow, 3);
    EXPECT_EQ(dlg.m_fSigma, 4.0f);
}

}  // namespace
}  // namespace rastovec::app
