// CRastoDoc and CRastoApp: polyline operations and the counter, histograms, loading and saving
// the picture with its texts, the settings' defaults, and the processing frame.
#include "tests/support/recording_view.h"
#include "app/processing_frame.h"
#include "app/rasto_app.h"
#include "app/rasto_doc.h"
#include "app/tips_dlg.h"
#include "core/headless_platform.h"
#include "res/string_ids.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace rastovec::app {
namespace {

using core::HeadlessPlatform;
using Event = HeadlessPlatform::EventType;

// Goes through AddPolyline, so the document numbers the line from its own counter, unlike
// AddPolylineWithId, where the caller chooses the id.
void AddLine(CRastoDoc& doc, double x0, double y0, double x1, double y1) {
    vector::PointBuffer b;
    b.Add(x0, y0);
    b.Add(x1, y1);
    doc.AddPolyline(b.View());
}

// The ids come in array order, so a comparison checks the order of the polylines as well as which
// ones are left.
std::vector<int> Ids(const CRastoDoc& doc) {
    std::vector<int> ids;
    for (const auto& p : doc.m_polylines) ids.push_back(p->m_nID);
    return ids;
}

TEST(CRastoDoc, StartsEmptyWithMaximaAtMinusOne) {
    CRastoDoc doc;
    EXPECT_TRUE(doc.m_dibImage.IsEmpty());
    EXPECT_EQ(doc.m_pPalette, nullptr);
    EXPECT_EQ(doc.m_nLastFeatureId, 0);
    // ASSERT stops at the first wrong entry instead of printing a failure for each one.
    for (const auto& h : doc.m_histogram)
        for (int v : h) ASSERT_EQ(v, 0);
    // -1 lies below any possible count, so the first recount raises the maxima whatever the
    // picture holds.
    EXPECT_EQ(doc.m_histogramMax, (std::array<int32_t, 4>{-1, -1, -1, -1}));
}

TEST(CRastoDoc, RemovingAnIdShiftsLaterEntriesAndLowersTheCounter) {
    CRastoDoc doc;
    for (int i = 0; i < 5; ++i) AddLine(doc, i, 0, i, 1);
    EXPECT_EQ(Ids(doc), (std::vector<int>{1, 2, 3, 4, 5}));
    doc.RemovePolylineById(2);
    EXPECT_EQ(Ids(doc), (std::vector<int>{1, 3, 4, 5}));
    // The counter drops by one for the removed line, from 5 to 4, although id 5 is still in use.
    // It must not be read as the highest id in the document.
    EXPECT_EQ(doc.m_nLastFeatureId, 4);
    // An id that no polyline has leaves both the array and the counter alone.
    doc.RemovePolylineById(42);
    EXPECT_EQ(Ids(doc), (std::vector<int>{1, 3, 4, 5}));
    EXPECT_EQ(doc.m_nLastFeatureId, 4);
    // After the removal id 4 sits at index 2, so the lookup must go by id and not by position.
    EXPECT_EQ(doc.FindPolylineById(4), doc.m_polylines[2].get());
    EXPECT_EQ(doc.FindPolylineById(2), nullptr);
}

TEST(CRastoDoc, GivenIdsLeaveTheCounterAndClearResetsEverything) {
    CRastoDoc doc;
    AddLine(doc, 0, 0, 1, 1);
    vector::PointBuffer b;
    b.Add(2, 2);
    doc.AddPolylineWithId(9, b.View());
    // Equal ids are accepted, and neither of the two additions moves the counter, which stays at
    // the 1 given to the first line.
    doc.AddPolylineWithId(9, b.View());
    EXPECT_EQ(doc.m_nLastFeatureId, 1);
    EXPECT_EQ(doc.FindPolylineById(9), doc.m_polylines[1].get());  // the first of equal ids
    // The line statistics get values other than 0 so that their reset by ClearPolylines can be
    // seen.
    doc.m_nLinesRemaining = 5;
    doc.m_nLinesSaved = 3;
    doc.ClearPolylines();
    EXPECT_TRUE(doc.m_polylines.empty());
    EXPECT_EQ(doc.m_nLastFeatureId, 0);
    EXPECT_EQ(doc.m_nLinesRemaining, 0);
    EXPECT_EQ(doc.m_nLinesSaved, 0);
}

TEST(CRastoDoc, HistogramMaximaAreOnlyEverRaised) {
    CRastoDoc doc;
    ASSERT_TRUE(doc.m_dibImage.Create(4, 2, 24));  // all black: 8 pixels at value 0
    int repaints = 0;
    doc.onHistogramsChanged = [&] { ++repaints; };
    doc.UpdateHistograms();
    EXPECT_EQ(doc.m_histogram[0][0], 8);
    EXPECT_EQ(doc.m_histogramMax, (std::array<int32_t, 4>{8, 8, 8, 8}));
    // Pixel coordinates start at 1, so x from 1 to 4 covers one whole row of the picture, 4 of its
    // 8 pixels. Blue is written as 0 again, which is why its count at 0 stays 8 below while red
    // splits into 4 and 4.
    for (int x = 1; x <= 4; ++x) doc.m_dibImage.SetPixel(x, 1, 200, 100, 0);
    doc.UpdateHistograms();
    EXPECT_EQ(doc.m_histogram[0][0], 4);
    EXPECT_EQ(doc.m_histogram[0][200], 4);
    EXPECT_EQ(doc.m_histogram[2][0], 8);
    EXPECT_EQ(doc.m_histogramMax, (std::array<int32_t, 4>{8, 8, 8, 8}));  // not lowered to 4
    EXPECT_EQ(repaints, 2);

    doc.m_bCountHistograms = false;  // switched off: counts, maxima and window left as they were
    // This pixel had red 200, so a recount would lower that entry from 4 to 3. The 4 expected
    // below shows that nothing was counted.
    doc.m_dibImage.SetPixel(1, 1, 7, 7, 7);
    doc.UpdateHistograms();
    EXPECT_EQ(doc.m_histogram[0][200], 4);
    EXPECT_EQ(repaints, 2);
}

// The platform is declared before the guard that installs it and so outlives it. The path is a
// copy, but the folder it names belongs to scratch.
struct DocumentFiles : ::testing::Test {
    HeadlessPlatform platform;
    core::ScopedPlatform installed{platform};
    const rastovec::testing::ScratchDir scratch;
    const std::filesystem::path dir = scratch.Path();
};

TEST_F(DocumentFiles, ANonBmpOpensAsAnEmptyDocumentAfterTheMessage) {
    const auto path = (dir / "notes.bmp").string();
    // The extension is right and the contents are not, so the failure has to come from reading the
    // data.
    std::ofstream(path) << "plain text, not a picture";
    CRastoDoc doc;
    // An unreadable picture still counts as opened: the user gets the message, and the document
    // stays empty under the file's name. A file that does not exist, further down, returns false
    // instead and fills in the reason.
    EXPECT_TRUE(doc.OnOpenDocument(path));
    EXPECT_TRUE(doc.m_dibImage.IsEmpty());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetPathName(), path);
    EXPECT_EQ(platform.TextsOf(Event::MessageBox),
              std::vector<std::string>{"Error Loading Bitmap File\nIt might be corrupted or\nnot a Windows BMP RGB-subtype file."});
    EXPECT_EQ(platform.TextsOf(Event::StatusText), (std::vector<std::string>{"Working...", "Error Loading Bitmap File"}));
    CRastoDoc missing;
    std::string why;
    EXPECT_FALSE(missing.OnOpenDocument((dir / "absent.bmp").string(), &why));
    EXPECT_FALSE(why.empty());
}

TEST_F(DocumentFiles, LoadBuildsThePaletteAndSaveWritesThroughATemporaryFile) {
    const auto path = (dir / "drawing.bmp").string();
    {
        CRastoDoc source;
        ASSERT_TRUE(source.m_dibImage.Create(5, 4, 8));
        // Entry i is the colour (i, 0, 0), so the index and the red value are the same number.
        for (int i = 0; i < 256; ++i) source.m_dibImage.SetColorTableEntry(i, static_cast<uint8_t>(i), 0, 0);
        // The colour (77, 0, 0) exists exactly as entry 77, so the 8-bit picture holds it without
        // loss and red must read back as 77.
        source.m_dibImage.SetPixel(2, 2, 77, 0, 0);
        EXPECT_TRUE(source.OnSaveDocument(path));
    }
    CRastoDoc doc;
    // The view is attached before the file is opened so that it can count the update which the
    // loading sends.
    rastovec::testing::RecordingView view(doc);
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_EQ(view.m_nUpdates, 1);
    ASSERT_NE(doc.m_pPalette, nullptr);
    EXPECT_EQ(doc.m_pPalette->entries.size(), 256u);
    uint8_t r, g, b;
    ASSERT_TRUE(doc.m_dibImage.GetPixel(2, 2, &r, &g, &b));
    EXPECT_EQ(r, 77);
    EXPECT_EQ(platform.StatusText(core::StatusPane::Message), "Ready");
    doc.SetModifiedFlag(true);
    // This second save writes over an existing file, which the first one did not have to do.
    EXPECT_TRUE(doc.OnSaveDocument(path));
    EXPECT_FALSE(doc.IsModified());
    // The folder should hold drawing.bmp alone; a leftover temporary file would make the count 2.
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++files;
    EXPECT_EQ(files, 1u);  // no temporary file left behind
}

TEST_F(DocumentFiles, AFailedSaveKeepsTheOldFileAndTheModifiedFlag) {
    const auto path = (dir / "kept.bmp").string();
    std::ofstream(path) << "old contents";
    CRastoDoc doc;
    // The flag is set by hand, so that its survival shows the failed save did not clear it.
    doc.SetModifiedFlag(true);  // an empty picture cannot be written
    EXPECT_FALSE(doc.OnSaveDocument(path));
    EXPECT_TRUE(doc.IsModified());
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // The old contents survive because the failure is met before the target is replaced.
    EXPECT_EQ(text, "old contents");
    EXPECT_EQ(platform.TextsOf(Event::MessageBox), std::vector<std::string>{"Error Saving Bitmap File"});
    EXPECT_EQ(platform.StatusText(core::StatusPane::Message), "Error Saving Bitmap File");
    // The device exists on Linux but not on every system, hence the check before it is used.
    if (std::filesystem::exists("/dev/full")) {
        // A write that fails on the medium itself is a failure too.
        CRastoDoc full;
        // 64 x 64 pixels of 3 bytes give 12288 bytes of picture data for the device to refuse. The
        // file opens normally, so SaveImage is the step that must notice and report the error.
        ASSERT_TRUE(full.m_dibImage.Create(64, 64, 24));
        core::DiskFile f;
        ASSERT_TRUE(f.Open("/dev/full", core::DiskFile::Mode::Write));
        EXPECT_FALSE(full.SaveImage(f));
    }
}

TEST(CRastoApp, SettingsStartFromTheirDefaults) {
    // A fresh object, since other tests change the settings of the shared one.
    const CRastoApp app;
    EXPECT_EQ(app.m_fCannySigma, 4.0f);
    EXPECT_EQ(app.m_nCannyHigh, 5);
    EXPECT_EQ(app.m_nCannyLow, 3);
    EXPECT_EQ(app.m_fStraightTolerance, 30.0f);
    EXPECT_EQ(app.m_nStraightMode, 2);
    EXPECT_EQ(app.m_nOneTouchMethod, 1);
    EXPECT_EQ(app.m_bRetainOriginal, 1);
    EXPECT_EQ(app.m_bSmoothPolylines, 1);
    EXPECT_EQ(app.m_bReducePolylines, 1);
    EXPECT_EQ(app.m_dReductionTolerance, 1.2);
    EXPECT_FALSE(app.ProEditionUrl.empty());
    // Repeated calls must give the same object, because the dialogs and the commands share their
    // settings through it.
    EXPECT_EQ(AfxGetApp(), AfxGetApp());
}

TEST(CTipsDlg, VisitButtonOpensTheProfessionalEditionPage) {
    HeadlessPlatform platform;
    core::ScopedPlatform installed(platform);
    // Opening the page is made to fail, so one click covers both the address passed on and the
    // message that follows a failure.
    platform.SetOpenUrlResult(false);
    CTipsDlg tips;
    tips.OnVisitWebSite();
    // ASSERT is needed before the element access in the next check, which would be out of range on
    // an empty list.
    ASSERT_EQ(platform.TextsOf(Event::OpenUrl).size(), 1u);
    EXPECT_EQ(platform.TextsOf(Event::OpenUrl)[0], core::ToUtf8(AfxGetApp()->ProEditionUrl));
    ASSERT_EQ(platform.TextsOf(Event::MessageBox).size(), 1u);
}

TEST(ProcessingFrame, SuccessRepaintsMarksRecountsAndShowsTheDoneText) {
    HeadlessPlatform platform;
    core::ScopedPlatform installed(platform);
    CRastoDoc doc;
    ASSERT_TRUE(doc.m_dibImage.Create(2, 2, 24));
    int repaints = 0;
    const ProcessingTexts texts{.doneId = res::IDS_THINNING_DONE,
                                .failedId = res::IDS_THINNING_FAILED,
                                .bUpdatingDisplay = true};
    // The operation leaves the picture alone and returns 1 for success. The frame hands that value
    // back and does the repainting, marking and recounting itself.
    EXPECT_EQ(RunProcessingCommand(doc, [&] { ++repaints; }, texts, [](core::DibImage&, core::ProgressSink&) { return 1; }), 1);
    EXPECT_EQ(repaints, 1);
    EXPECT_TRUE(doc.IsModified());
    // Index 3 is the overall maximum: all 4 pixels of the 2 x 2 picture are black and fall on one
    // value.
    EXPECT_EQ(doc.m_histogramMax[3], 4);
    EXPECT_EQ(platform.TextsOf(Event::StatusText),
              (std::vector<std::string>{"Processing...", "Updating display...", "Thinning done."}));
    // Each wait cursor begun must also be ended, or it would stay on after the command.
    const auto begins = platform.EventsOf(Event::WaitCursorBegin).size();
    EXPECT_EQ(begins, platform.EventsOf(Event::WaitCursorEnd).size());

    // The events are cleared so that the list compared below holds the failing run alone.
    platform.ClearEvents();
    CRastoDoc other;
    EXPECT_EQ(RunProcessingCommand(other, [&] { ++repaints; }, texts, [](core::DibImage&, core::ProgressSink&) { return 0; }), 0);
    // Still 1 from the first run: a result of 0 skips the repaint, the modified flag and the
    // recount, so the maximum stays at its initial -1.
    EXPECT_EQ(repaints, 1);
    EXPECT_FALSE(other.IsModified());
    EXPECT_EQ(other.m_histogramMax[3], -1);
    EXPECT_EQ(platform.TextsOf(Event::StatusText),
              (std::vector<std::string>{"Processing...", "Error: Thinning failed."}));
}

}  // namespace
}  // namespace rastovec::app
