// The view's grey-scale and thresholding commands: status texts, repaint, modified flag,
// histogram recount, the threshold dialog and the bounds the view remembers.
#include "tests/support/recording_view.h"
#include "app/dialog_host.h"
#include "app/rasto_view.h"
#include "app/threshold_dlg.h"
#include "core/headless_platform.h"
#include "enhance/grey_threshold.h"
#include "tests/enhance/enhance_fixtures.h"

#include <gtest/gtest.h>

namespace rastovec::app {
namespace {

using testing::PixelAt;
using testing::Rgb;
using Event = core::HeadlessPlatform::EventType;

// Runs the view's grey-scale and threshold commands against a recording platform and a scripted
// dialog host, then checks what they leave in the view, the document and the event log. A test
// puts a picture into the document, queues an answer if the command opens a dialog, and calls the
// command handler. The dialog host is a global pointer, so it is set for the life of one fixture
// and cleared afterwards. Answers have to be queued before the handler runs, because the dialog is
// answered inside that call.
struct DialogHostScope {
    explicit DialogHostScope(DialogHost& host) { SetDialogHost(&host); }
    ~DialogHostScope() { SetDialogHost(nullptr); }
};

struct ViewEnhance : ::testing::Test {
    // The order of these members matters: they are built from the top down and destroyed from the
    // bottom up. The view goes before the document it refers to, and hostScope clears the global
    // pointer while host still exists.
    core::HeadlessPlatform platform;
    core::ScopedPlatform installed{platform};
    ScriptedDialogHost host;
    DialogHostScope hostScope{host};
    CRastoDoc doc;
    rastovec::testing::RecordingView view{doc};

    std::vector<std::string> Statuses() const { return platform.TextsOf(Event::StatusText); }
    // Queues a threshold dialog answered with these six values and OK.
    void AnswerThreshold(Rgb lower, Rgb upper, std::vector<std::string>* shown = nullptr) {
        // The answer runs later, inside the command, so the colours are captured by value. Only
        // the pointer is copied for shown, so that vector must still be alive when the dialog
        // opens. A dialog of another type makes the reference cast throw.
        host.Queue([=](DialogModel& model) {
            auto& dlg = dynamic_cast<CThresholdDlg&>(model);
            if (shown)
                for (int id = kIdcUpperRed; id <= kIdcLowerBlue; ++id) shown->push_back(dlg.GetItemText(id));
            // Upper comes first because the control ids run upper red, green, blue, then lower
            // red, green, blue: k = 1 adds 3 and lands on the lower fields.
            const Rgb values[2] = {upper, lower};
            for (int k = 0; k < 2; ++k) {
                dlg.SetItemText(kIdcUpperRed + 3 * k, std::to_string(values[k].r));
                dlg.SetItemText(kIdcUpperGreen + 3 * k, std::to_string(values[k].g));
                dlg.SetItemText(kIdcUpperBlue + 3 * k, std::to_string(values[k].b));
            }
            return dlg.OnOK() ? IDOK : IDCANCEL;
        });
    }
};

TEST_F(ViewEnhance, ANewViewKeepsEveryPixel) {
    EXPECT_EQ(view.m_dwLowerBound, 0u);
    EXPECT_EQ(view.m_dwUpperBound, 0xFFFFFFu);
}

TEST_F(ViewEnhance, GreyScaleRepaintsMarksModifiedRecountsAndSaysDone) {
    doc.m_dibImage = testing::Picture24({{{255, 0, 0}, {0, 0, 255}}});
    view.OnImageGreyScale();
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"Processing...", "Grey Scale done."}));
    EXPECT_EQ(view.m_nInvalidations, 1);
    EXPECT_TRUE(doc.IsModified());
    // Pure red becomes 76 and pure blue 29, which fits the usual weights 0.299 and 0.114: 76.245
    // and 29.07 with the fraction dropped.
    EXPECT_EQ(doc.m_histogram[0][76], 1);
    EXPECT_EQ(doc.m_histogram[2][29], 1);
    EXPECT_EQ(doc.m_histogramMax[3], 1);
    EXPECT_EQ(PixelAt(doc.m_dibImage, 1, 1), (Rgb{76, 76, 76}));
    EXPECT_NE(view.m_nLastResult, 0);
    EXPECT_EQ(platform.EventsOf(Event::WaitCursorBegin).size(), platform.EventsOf(Event::WaitCursorEnd).size());
}

TEST_F(ViewEnhance, GreyScaleOfAOneBitPictureShowsTheDepthMessageAndFails) {
    doc.m_dibImage = testing::PalettePicture(1, {{0, 0, 0}, {255, 255, 255}}, 4, 4);
    view.OnImageGreyScale();
    EXPECT_EQ(platform.TextsOf(Event::MessageBox), std::vector<std::string>{"Image depth must be greater than 8 bits."});
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"Processing...", "Error: Grey Scale failed."}));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(view.m_nInvalidations, 0);
    // A real maximum cannot be negative, so -1 shows that the failed command did not recount the
    // histogram.
    EXPECT_EQ(doc.m_histogramMax[0], -1);
    EXPECT_EQ(view.m_nLastResult, 0);
}

TEST_F(ViewEnhance, GreyScaleWithoutAPictureFails) {
    view.OnImageGreyScale();
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"Processing...", "Error: Grey Scale failed."}));
    EXPECT_TRUE(platform.EventsOf(Event::MessageBox).empty());
}

TEST_F(ViewEnhance, CancelledGreyScaleStillCountsAsDone) {
    doc.m_dibImage = testing::Picture24(std::vector<std::vector<Rgb>>(4, {{0, 255, 0}}));
    // The third check cancels after two of the four rows. The recount still covers the whole
    // picture: two pixels at the new green value 149 and two at the old 255.
    platform.CancelAtCheck(3);
    view.OnImageGreyScale();
    EXPECT_EQ(Statuses().back(), "Grey Scale done.");
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.m_histogram[1][149], 2);  // rows 1 and 2 converted
    EXPECT_EQ(doc.m_histogram[1][255], 2);
    EXPECT_EQ(PixelAt(doc.m_dibImage, 1, 3), (Rgb{0, 255, 0}));
}

TEST_F(ViewEnhance, CancelledThresholdDialogDoesNothing) {
    doc.m_dibImage = testing::Picture24({{{1, 2, 3}}});
    host.Queue([](DialogModel&) { return IDCANCEL; });
    view.OnImageThreshold();
    EXPECT_EQ(host.Shown(), 1);
    // The event log is empty, so even "Processing..." must wait until the dialog has been
    // accepted.
    EXPECT_TRUE(platform.Events().empty());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(view.m_dwUpperBound, 0xFFFFFFu);
    EXPECT_EQ(PixelAt(doc.m_dibImage, 1, 1), (Rgb{1, 2, 3}));
}

TEST_F(ViewEnhance, ThresholdStoresTheBoundsAndOffersThemNextTime) {
    doc.m_dibImage = testing::Picture24({{{200, 50, 50}, {0, 0, 129}, {128, 128, 128}}});
    std::vector<std::string> firstShown, secondShown;
    AnswerThreshold({0, 0, 0}, {128, 128, 128}, &firstShown);
    view.OnImageThreshold();
    EXPECT_EQ(firstShown, (std::vector<std::string>{"255", "255", "255", "0", "0", "0"}));
    EXPECT_EQ(view.m_dwLowerBound, 0u);
    EXPECT_EQ(view.m_dwUpperBound, 0x808080u);
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"Processing...", "Thresholding done."}));
    // Bounds are compared as one packed number with blue in the top byte, not channel by channel.
    // (200, 50, 50) is 0x3232C8, below 0x808080, and stays although its red exceeds 128; (0, 0,
    // 129) is 0x810000, above it, and turns white. The upper bound itself is kept.
    EXPECT_EQ(PixelAt(doc.m_dibImage, 1, 1), (Rgb{200, 50, 50}));
    EXPECT_EQ(PixelAt(doc.m_dibImage, 2, 1), (Rgb{255, 255, 255}));
    EXPECT_EQ(PixelAt(doc.m_dibImage, 3, 1), (Rgb{128, 128, 128}));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.m_histogram[0][255], 1);
    EXPECT_EQ(view.m_nInvalidations, 1);

    AnswerThreshold({1, 2, 3}, {4, 5, 6}, &secondShown);
    view.OnImageThreshold();
    EXPECT_EQ(secondShown, (std::vector<std::string>{"128", "128", "128", "0", "0", "0"}));
    // Red is the lowest byte, so (1, 2, 3) is stored as 0x030201.
    EXPECT_EQ(view.m_dwLowerBound, 0x030201u);
    EXPECT_EQ(view.m_dwUpperBound, 0x060504u);
}

TEST_F(ViewEnhance, ThresholdWithoutAPictureFailsAfterTheDialog) {
    AnswerThreshold({0, 0, 0}, {9, 9, 9});
    view.OnImageThreshold();
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"Processing...", "Error: Thresholding failed."}));
    // The bounds are stored once the dialog is accepted, even when the thresholding then fails.
    EXPECT_EQ(view.m_dwUpperBound, 0x090909u);
    EXPECT_FALSE(doc.IsModified());
}

}  // namespace
}  // namespace rastovec::app
