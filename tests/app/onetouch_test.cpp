// One-touch vectorisation: the outcome table (picture, modified flag, polylines) for each
// method, retained or processed picture, failed extraction, and tracing cancelled; and the
// option dialog's model.
#include "tests/support/window_progress.h"
#include "tests/support/fixtures.h"
#include "tests/support/recording_view.h"
#include "tests/support/fixtures.h"
#include "app/dialog_host.h"
#include "app/onetouch_dlg.h"
#include "app/rasto_app.h"
#include "app/rasto_view.h"
#include "core/headless_platform.h"
#include "core/memory_budget.h"
#include "core/shell.h"
#include "res/string_ids.h"
#include "skeleton/thinner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace rastovec::app {
namespace {

using core::HeadlessPlatform;
using Event = HeadlessPlatform::EventType;

// A 24-bit picture with a cross of thick strokes and a ring, white elsewhere.
void MakePicture(core::DibImage& image) {
    ASSERT_TRUE(image.Create(60, 40, 24));
    // Pixels are addressed from 1, so both loops include their upper bound; starting at 0 would
    // fall outside the picture.
    for (int y = 1; y <= 40; ++y)
        for (int x = 1; x <= 60; ++x) {
            const int dx = x - 42, dy = y - 20;
            // Squared distances spare a root: 36 to 100 is a ring of radius 6 to 10 round (42,
            // 20). At y = 20 the pixel x = 48 (36) and x = 52 (100) are ink and x = 53 (121) is
            // not. The ring begins at x = 32 and the cross's bar ends at x = 30, so the two shapes
            // stay apart.
            const bool ring = dx * dx + dy * dy <= 100 && dx * dx + dy * dy >= 36;
            const bool ink = (y >= 8 && y <= 11 && x >= 5 && x <= 30) || (x >= 15 && x <= 18 && y >= 3 && y <= 35) || ring;
            image.SetPixel(x, y, ink ? 20 : 250, ink ? 20 : 250, ink ? 20 : 250);
        }
}

// Gives a copy of the pixel bytes, not a view of them, so a snapshot taken before a command still
// holds the old picture after the command has changed the image in place.
std::vector<uint8_t> Bits(const core::DibImage& image) {
    return {image.GetBits(), image.GetBits() + image.GetBitsSize()};
}

// The settings belong to the one application object that all tests share, so they are copied on
// entry and put back in the destructor, which runs even when an ASSERT leaves a test early. The
// order of the members matters: the platform must exist before it is installed, and the document
// before the view that refers to it.
struct OneTouch : ::testing::Test {
    HeadlessPlatform platform;
    core::ScopedPlatform installed{platform};
    CRastoSettings saved = *AfxGetApp();
    CRastoDoc doc;
    rastovec::testing::RecordingView view{doc};
    OneTouch() { MakePicture(doc.m_dibImage); }
    ~OneTouch() override { AfxGetApp()->Settings() = saved; }
    // Method 0 is Zhang-Suen, 1 Stentiford and 2 Canny; another number, such as the 7 used below,
    // runs no extraction. A retain of 1 asks for the original picture back after the tracing, 0
    // keeps the processed one.
    void Settings(int16_t method, int32_t retain) {
        AfxGetApp()->m_nOneTouchMethod = method;
        AfxGetApp()->m_bRetainOriginal = retain;
    }
    // Gives the bytes the fixture's picture has after thinning, without touching that picture: the
    // copy is made by writing the image to memory and reading it back. As a side result thinPumps
    // is set, which the cancelling test needs.
    std::vector<uint8_t> Thinned(int16_t method) {
        core::MemoryFile file;
        doc.m_dibImage.Write(file);
        core::MemoryFile in(file.Bytes());
        core::DibImage copy;
        copy.Read(in);
        // A platform of its own takes the events and pumps of this trial run, so they neither mix
        // with those the test examines nor blur the count read below.
        HeadlessPlatform quiet;
        core::ScopedPlatform q(quiet);
        skeleton::Thin(copy, method, rastovec::testing::Window());
        thinPumps = quiet.PumpCount();
        return Bits(copy);
    }
    int64_t thinPumps = 0;
};

TEST_F(OneTouch, DefaultsLeaveThePictureAndFlagAsTheyWereAndShowTheNewLines) {
    const std::vector<uint8_t> before = Bits(doc.m_dibImage);
    // A line with a high ID is there beforehand to show that the command replaces the lines and
    // does not add to them: the new IDs run 1, 2, 3 and so on, not from 78.
    vector::PointBuffer old;
    old.Add(1, 1);
    doc.AddPolylineWithId(77, old.View());
    view.m_selectedIds = {77};
    view.OnVectorOneTouch();
    EXPECT_EQ(view.m_nLastResult, 1);
    EXPECT_EQ(Bits(doc.m_dibImage), before);
    EXPECT_FALSE(doc.IsModified());
    ASSERT_FALSE(doc.m_polylines.empty());
    for (size_t i = 0; i < doc.m_polylines.size(); ++i) EXPECT_EQ(doc.m_polylines[i]->m_nID, static_cast<int>(i + 1));
    EXPECT_EQ(view.m_selectedIds, std::vector<int32_t>{77});  // the selection is left alone
    EXPECT_EQ(view.m_nInvalidations, 1);
    EXPECT_GE(doc.m_histogramMax[3], 0);
    const auto texts = platform.TextsOf(Event::StatusText);
    EXPECT_EQ(texts.front(), "Processing...");
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Thinning done."), texts.end());
    EXPECT_EQ(texts.back(), "Vectorisation done.");
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "Updating display..."), texts.end());
}

// Each method gets a fresh document, since with retain 0 the first run leaves its thinned picture
// behind. The expected picture comes from calling the thinning directly with the same method
// number.
TEST_F(OneTouch, ProcessedPictureStaysAndMarksTheDocument) {
    for (int16_t method : {0, 1}) {
        SCOPED_TRACE(method);
        CRastoDoc d;
        MakePicture(d.m_dibImage);
        rastovec::testing::RecordingView v(d);
        Settings(method, 0);
        CRastoDoc reference;
        MakePicture(reference.m_dibImage);
        skeleton::Thin(reference.m_dibImage, method, rastovec::testing::Window());
        v.OnVectorOneTouch();
        EXPECT_EQ(v.m_nLastResult, 1);
        EXPECT_EQ(Bits(d.m_dibImage), Bits(reference.m_dibImage));
        EXPECT_TRUE(d.IsModified());
        EXPECT_FALSE(d.m_polylines.empty());
    }
}

TEST_F(OneTouch, CannyTracesTheOutlines) {
    Settings(2, 1);
    const std::vector<uint8_t> before = Bits(doc.m_dibImage);
    view.OnVectorOneTouch();
    EXPECT_EQ(view.m_nLastResult, 1);
    // The picture is the same as before, so only the status text checked below shows that the edge
    // detection ran at all.
    EXPECT_EQ(Bits(doc.m_dibImage), before);
    const auto texts = platform.TextsOf(Event::StatusText);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Edge Detection done."), texts.end());
}

// The document never gets a picture, so the extraction itself fails. The old polyline must
// survive, which means that the lines may be replaced only once there is a result to replace them
// with.
TEST_F(OneTouch, AnEmptyPictureFailsInTheExtractionAndTouchesNothing) {
    CRastoDoc empty;
    rastovec::testing::RecordingView v(empty);
    vector::PointBuffer one;
    one.Add(2, 2);
    empty.AddPolyline(one.View());
    for (auto [method, text] : {std::pair<int16_t, const char*>{1, "Error: Thinning failed."}, {2, "Error: Edge Detection failed."}}) {
        // The events of the previous method are dropped, so the last status text read below
        // belongs to this run.
        platform.ClearEvents();
        Settings(method, 0);
        v.OnVectorOneTouch();
        EXPECT_EQ(v.m_nLastResult, 0);
        EXPECT_EQ(empty.m_polylines.size(), 1u);
        EXPECT_FALSE(empty.IsModified());
        EXPECT_EQ(platform.TextsOf(Event::StatusText).back(), text);
        // No redraw is asked for, because nothing changed; a failure in the later tracing step
        // does ask for one, as the picture has changed by then.
        EXPECT_EQ(v.m_nInvalidations, 0);
    }
}

TEST_F(OneTouch, NoRoomForTheBackupStopsARetainingRunBeforeAnythingChanges) {
    vector::PointBuffer one;
    one.Add(2, 2);
    doc.AddPolyline(one.View());
    const std::vector<uint8_t> before = Bits(doc.m_dibImage);
    Settings(1, 1);
    core::ShowStatusString(0, res::IDS_READY);  // as an opened document shows
    core::SetMemoryBudgetForTesting(0);
    view.OnVectorOneTouch();
    // The limit is lifted straight after the run, before the checks, which need memory themselves.
    core::SetMemoryBudgetForTesting(std::nullopt);
    EXPECT_EQ(view.m_nLastResult, 0);
    EXPECT_EQ(Bits(doc.m_dibImage), before);
    EXPECT_EQ(doc.m_polylines.size(), 1u);
    EXPECT_FALSE(doc.IsModified());
    // Without memory the step cannot be kept for Undo either: that is asked first (and answered
    // Yes), then the run stops where it always did.
    EXPECT_EQ(platform.TextsOf(Event::MessageBox),
              (std::vector<std::string>{"There is not enough memory to keep One-Touch Vectorision for Undo.\n"
                                        "Do it anyway? It cannot be undone then.",
                                        "Out of storage in new image."}));
    // The status line says the command failed; "Ready" would tell otherwise.
    EXPECT_EQ(platform.TextsOf(Event::StatusText).back(), "Error: Vectorisation failed.");
    // No progress display was ever created, so the run stopped before the extraction began.
    for (const auto& event : platform.Events()) EXPECT_NE(event.type, Event::ProgressCreate);
}

TEST_F(OneTouch, CancelledTracingLeavesTheExtractionsPictureAndNoLines) {
    // The picture stays thinned with either setting, since a cancelled run does not put the
    // original back; the setting decides only whether the document counts as modified.
    for (int32_t retain : {1, 0}) {
        SCOPED_TRACE(retain);
        CRastoDoc d;
        MakePicture(d.m_dibImage);
        rastovec::testing::RecordingView v(d);
        Settings(1, retain);
        // This call has to come before the cancel is set up, as it fills in thinPumps. It thins
        // the fixture's picture, which is drawn by the same function as this document's.
        const std::vector<uint8_t> thinned = Thinned(1);
        // The thinning alone takes thinPumps checks, so if that were 40 the cancel would come at
        // 43. A cancel during the thinning would stop the extraction instead, and the picture
        // would not match the thinned one.
        platform.CancelAtCheck(thinPumps + 3);  // inside the tracing
        v.OnVectorOneTouch();
        EXPECT_EQ(v.m_nLastResult, 0);
        EXPECT_EQ(Bits(d.m_dibImage), thinned);
        EXPECT_EQ(d.IsModified(), retain == 0);
        EXPECT_TRUE(d.m_polylines.empty());
        EXPECT_EQ(d.m_nLastFeatureId, 0);
        EXPECT_EQ(platform.TextsOf(Event::StatusText).back(), "Error: Vectorisation failed.");
        EXPECT_EQ(v.m_nInvalidations, 1);  // the window shows the thinned picture it now holds
    }
}

TEST_F(OneTouch, AnUnknownMethodTracesThePictureUnchanged) {
    CRastoDoc plain;
    MakePicture(plain.m_dibImage);
    // Both documents are thinned alike beforehand, because strokes several pixels thick cannot be
    // traced as they are. One is then traced by the plain command, the other by one-touch with a
    // method it does not know.
    skeleton::Thin(plain.m_dibImage, 1, rastovec::testing::Window());
    CRastoDoc direct;
    MakePicture(direct.m_dibImage);
    skeleton::Thin(direct.m_dibImage, 1, rastovec::testing::Window());
    CRastoView traced(direct);
    traced.OnVectorise();
    rastovec::testing::RecordingView v(plain);
    Settings(7, 0);
    v.OnVectorOneTouch();
    EXPECT_EQ(v.m_nLastResult, 1);
    // Although the processed picture is to be kept, the document is not marked: no extraction ran,
    // so the picture did not change.
    EXPECT_FALSE(plain.IsModified());
    // The counts must agree before the loop, which indexes both arrays by the same position.
    ASSERT_EQ(plain.m_polylines.size(), direct.m_polylines.size());
    for (size_t i = 0; i < plain.m_polylines.size(); ++i)
        EXPECT_EQ(plain.m_polylines[i]->m_nNodes, direct.m_polylines[i]->m_nNodes);
}

// A black stroke 4 pixels wide traced as it is stops at a crowded pixel; thinned first it
// does not.
TEST_F(OneTouch, ACrowdedPixelIsToldFromTheResult) {
    ASSERT_TRUE(doc.m_dibImage.Create(20, 12, 24));
    for (int y = 1; y <= 12; ++y)
        for (int x = 1; x <= 20; ++x) {
            const uint8_t v = x >= 3 && x <= 18 && y >= 4 && y <= 7 ? 0 : 255;
            doc.m_dibImage.SetPixel(x, y, v, v, v);
        }
    // The unknown method passes the thick stroke to the tracing unthinned, which is what brings
    // about the crowded pixel.
    Settings(7, 1);
    view.OnVectorOneTouch();
    EXPECT_EQ(view.m_nLastResult, 0);
    EXPECT_EQ(view.m_bLastCrowded, 1);
    Settings(1, 1);
    view.OnVectorOneTouch();
    EXPECT_EQ(view.m_nLastResult, 1);
    // The flag tells of the latest run only: a run that succeeds sets it back to 0.
    EXPECT_EQ(view.m_bLastCrowded, 0);
}

// Canny's outlines of a real drawing meet in crowded pixels; with the box checked (the
// default) the edge map is thinned first and traced, told as a second extraction.
TEST_F(OneTouch, CannyThinsItsEdgesBeforeTracingWhenTheBoxIsChecked) {
    ASSERT_TRUE(rastovec::testing::LoadSampleDrawing(doc.m_dibImage));
    Settings(2, 1);
    AfxGetApp()->m_fCannySigma = 2.0f;
    EXPECT_EQ(AfxGetApp()->m_bThinCannyEdges, 1);
    view.OnVectorOneTouch();
    EXPECT_EQ(view.m_nLastResult, 1);
    EXPECT_FALSE(doc.m_polylines.empty());
    const auto texts = platform.TextsOf(Event::StatusText);
    const std::vector<std::string> done = {"Edge Detection done.", "Thinning done.", "Vectorisation done."};
    // Only the three closing messages are kept, in the order they came, so the comparison proves
    // both the order of the steps and that each ran once, whatever other texts lie between.
    std::vector<std::string> seen;
    for (const std::string& text : texts)
        if (std::find(done.begin(), done.end(), text) != done.end()) seen.push_back(text);
    EXPECT_EQ(seen, done);

    // The drawing is loaded anew so that the second run starts from the same picture whatever the
    // first one left; the box is then the only difference between them.
    ASSERT_TRUE(rastovec::testing::LoadSampleDrawing(doc.m_dibImage));
    AfxGetApp()->m_bThinCannyEdges = 0;
    view.OnVectorOneTouch();
    EXPECT_EQ(view.m_nLastResult, 0);
    EXPECT_EQ(view.m_bLastCrowded, 1);
}

// The dialog works on an application object of its own here, so the shared settings need no
// restoring. A second dialog on the same object shows that the choice was stored in the
// application and not just in the first dialog.
TEST(COneTouchDlg, TheThinEdgesBoxShowsAndStoresItsSetting) {
    CRastoApp app;
    COneTouchDlg open(app);
    open.OnInitDialog();
    EXPECT_EQ(open.IsDlgButtonChecked(COneTouchDlg::kIdcThinEdges), 1);
    open.CheckDlgButton(COneTouchDlg::kIdcThinEdges, 0);
    EXPECT_TRUE(open.OnOK());
    EXPECT_EQ(app.m_bThinCannyEdges, 0);
    COneTouchDlg again(app);
    again.OnInitDialog();
    EXPECT_EQ(again.IsDlgButtonChecked(COneTouchDlg::kIdcThinEdges), 0);
}

// A patch of bare paper from the sample drawing: at sigma 2 its grain gives an edge map with
// a clump the tracing stops at (a crowded pixel). The picture then holds the edge map, so
// every window of the document shows it and the histograms count it, as after any other
// change of the picture; only "Use Processed Image" marks the document.
TEST_F(OneTouch, AFailedTracingAfterTheExtractionShowsThePictureTheDocumentHolds) {
    core::DibImage sample;
    ASSERT_TRUE(rastovec::testing::LoadSampleDrawing(sample));
    for (int32_t retain : {1, 0}) {
        SCOPED_TRACE(retain);
        CRastoDoc d;
        ASSERT_TRUE(d.m_dibImage.Create(24, 24, 24));
        for (int y = 1; y <= 24; ++y)
            for (int x = 1; x <= 24; ++x) {
                uint8_t r = 0, g = 0, b = 0;
                // The offsets pick columns 374 to 397 and rows 517 to 540 of the drawing, 24 by 24
                // pixels.
                ASSERT_TRUE(sample.GetPixel(373 + x, 516 + y, &r, &g, &b));
                d.m_dibImage.SetPixel(x, y, r, g, b);
            }
        rastovec::testing::RecordingView v(d);
        // A second view of the same document shows that the redraw reaches every window and not
        // only the one that ran the command.
        rastovec::testing::RecordingView other(d);
        Settings(2, retain);
        AfxGetApp()->m_fCannySigma = 2.0f;
        AfxGetApp()->m_bThinCannyEdges = 0;  // the edge map traced as it is: it crowds
        const std::vector<uint8_t> before = Bits(d.m_dibImage);
        v.OnVectorOneTouch();
        ASSERT_EQ(v.m_nLastResult, 0);
        ASSERT_EQ(v.m_bLastCrowded, 1);
        EXPECT_NE(Bits(d.m_dibImage), before);
        EXPECT_EQ(d.IsModified(), retain == 0);
        EXPECT_TRUE(d.m_polylines.empty());
        EXPECT_EQ(v.m_nInvalidations, 1);
        EXPECT_EQ(other.m_nInvalidations, 1);
        // The expected histogram is counted afresh from a copy of the picture now held. Had the
        // command not recounted, the document would still have the figures of the paper patch.
        CRastoDoc counted;
        counted.m_dibImage = core::DibImage(d.m_dibImage);
        counted.UpdateHistograms();
        EXPECT_EQ(d.m_histogram, counted.m_histogram);
        EXPECT_EQ(platform.TextsOf(Event::StatusText).back(), "Error: Vectorisation failed.");
    }
}

TEST(COneTouchDlg, OkStoresTheChoiceAndCancelKeepsTheSettings) {
    CRastoApp app;
    COneTouchDlg open(app);
    open.OnInitDialog();
    EXPECT_EQ(open.GetCheckedRadioButton(COneTouchDlg::kIdcZhangSuen, COneTouchDlg::kIdcCanny), COneTouchDlg::kIdcStentiford);
    EXPECT_EQ(open.GetCheckedRadioButton(COneTouchDlg::kIdcRetainOriginal, COneTouchDlg::kIdcUseProcessed), COneTouchDlg::kIdcRetainOriginal);
    // Method and picture choice are two separate button groups, each given by its first and last
    // ID, so checking a button in one leaves the other as it was.
    open.CheckRadioButton(COneTouchDlg::kIdcZhangSuen, COneTouchDlg::kIdcCanny, COneTouchDlg::kIdcCanny);
    open.CheckRadioButton(COneTouchDlg::kIdcRetainOriginal, COneTouchDlg::kIdcUseProcessed, COneTouchDlg::kIdcUseProcessed);
    EXPECT_TRUE(open.OnOK());
    EXPECT_EQ(app.m_nOneTouchMethod, 2);
    EXPECT_EQ(app.m_bRetainOriginal, 0);
    COneTouchDlg again(app);
    again.OnInitDialog();
    EXPECT_EQ(again.GetCheckedRadioButton(COneTouchDlg::kIdcZhangSuen, COneTouchDlg::kIdcCanny), COneTouchDlg::kIdcCanny);
    EXPECT_EQ(again.GetCheckedRadioButton(COneTouchDlg::kIdcRetainOriginal, COneTouchDlg::kIdcUseProcessed), COneTouchDlg::kIdcUseProcessed);
    // A stored method without a button is shown as Stentiford, but showing it does not alter the
    // setting: with no button checked, OK leaves the 9 in place.
    app.m_nOneTouchMethod = 9;
    again.OnInitDialog();
    EXPECT_EQ(again.GetCheckedRadioButton(COneTouchDlg::kIdcZhangSuen, COneTouchDlg::kIdcCanny), COneTouchDlg::kIdcStentiford);
    again.CheckRadioButton(COneTouchDlg::kIdcZhangSuen, COneTouchDlg::kIdcCanny, 0);  // none selected: the method stays
    again.OnOK();
    EXPECT_EQ(app.m_nOneTouchMethod, 9);
}

TEST(COneTouchDlg, TheCommandWritesOnlyOnOk) {
    // This test runs without the fixture, so it installs its own scripted host and saves and
    // restores the shared settings itself.
    ScriptedDialogHost host;
    SetDialogHost(&host);
    const CRastoSettings saved = *AfxGetApp();
    CRastoDoc doc;
    rastovec::testing::RecordingView view(doc);
    // The script makes a real change and then cancels, so the method staying at 1 shows that the
    // change was dropped; the second script makes the same change with OK and gets 0.
    host.Queue([](DialogModel& m) {
        m.CheckRadioButton(COneTouchDlg::kIdcZhangSuen, COneTouchDlg::kIdcCanny, COneTouchDlg::kIdcZhangSuen);
        return IDCANCEL;
    });
    view.OnVectorOneTouchOption();
    EXPECT_EQ(AfxGetApp()->m_nOneTouchMethod, 1);
    host.Queue([](DialogModel& m) {
        EXPECT_EQ(m.DialogId(), 168);
        m.CheckRadioButton(COneTouchDlg::kIdcZhangSuen, COneTouchDlg::kIdcCanny, COneTouchDlg::kIdcZhangSuen);
        return IDOK;
    });
    view.OnVectorOneTouchOption();
    EXPECT_EQ(AfxGetApp()->m_nOneTouchMethod, 0);
    AfxGetApp()->Settings() = saved;
    // The host is a local object, so its pointer must be withdrawn before the test ends, or later
    // dialogs would use a destroyed object.
    SetDialogHost(nullptr);
}

}  // namespace
}  // namespace rastovec::app
