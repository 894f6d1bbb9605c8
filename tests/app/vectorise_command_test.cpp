// The view's vectorise command: clearing, tracing through the document's line output with the
// settings of the moment, the status texts, the repaint, and what a failure or a Cancel leaves;
// the vector information message; the command ids.
#include "tests/support/recording_view.h"
#include "app/rasto_app.h"
#include "app/rasto_doc.h"
#include "app/rasto_view.h"
#include "res/string_ids.h"
#include "tests/vector_trace/trace_fixtures.h"

#include <gtest/gtest.h>

namespace rastovec::app {
namespace {

using Ev = core::HeadlessPlatform::EventType;
using vector::testing::AsPoints;
using vector::testing::Picture;
using vector::testing::Points;

// The settings of the application object, restored after every test.
class VectoriseCommand : public ::testing::Test {
protected:
    void SetUp() override {
        CRastoApp& app = *AfxGetApp();
        m_saved = {app.m_bSmoothPolylines, app.m_bReducePolylines, app.m_dReductionTolerance};
        app.m_bSmoothPolylines = 1;
        app.m_bReducePolylines = 1;
        app.m_dReductionTolerance = 1.2;
    }
    void TearDown() override {
        CRastoApp& app = *AfxGetApp();
        app.m_bSmoothPolylines = m_saved.smooth;
        app.m_bReducePolylines = m_saved.reduce;
        app.m_dReductionTolerance = m_saved.tolerance;
    }
    std::vector<std::string> Statuses() const { return platform.TextsOf(Ev::StatusText); }

    struct Saved {
        int32_t smooth, reduce;
        double tolerance;
    } m_saved{};
    core::HeadlessPlatform platform;
    core::ScopedPlatform installed{platform};
    CRastoDoc doc;
    rastovec::testing::RecordingView view{doc};
};

// A bent line whose bend reduction drops, and a vertical line.
const std::vector<std::string> kDrawing = {"#####.", ".....#", "......", "#.....", "#.....", "#....."};

TEST_F(VectoriseCommand, ReplacesThePolylinesWithTheTracedOnes) {
    doc.m_dibImage = Picture(kDrawing);
    doc.AddPolyline(vector::PointBuffer{{1, 2}, {3, 4}}.View());
    doc.AddPolyline(vector::PointBuffer{{1, 2}, {3, 4}}.View());
    doc.m_nLinesRemaining = 40;
    doc.m_nLinesSaved = 9;
    view.m_selectedIds = {1, 2};
    view.OnVectorise();

    EXPECT_EQ(view.m_nLastResult, 1);
    EXPECT_EQ(AsPoints(doc.m_polylines), (std::vector<Points>{{{0, 0}, {5, 1}}, {{0, 3}, {0, 5}}}));
    EXPECT_EQ(doc.m_polylines[0]->m_nID, 1);
    EXPECT_EQ(doc.m_polylines[1]->m_nID, 2);
    EXPECT_EQ(doc.m_nLastFeatureId, 2);
    EXPECT_EQ(doc.m_nLinesRemaining, 2);  // statistics restart from 0
    EXPECT_EQ(doc.m_nLinesSaved, 1);
    EXPECT_TRUE(view.m_selectedIds.empty());
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"Processing...", "Updating display...", "Vectorisation done."}));
    EXPECT_EQ(view.m_nInvalidations, 1);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(platform.EventsOf(Ev::WaitCursorBegin).size(), platform.EventsOf(Ev::WaitCursorEnd).size());
    EXPECT_EQ(platform.OpenProgressWindows(), 0);
}

TEST_F(VectoriseCommand, LineOutputReadsTheSettingsOfTheMoment) {
    doc.m_dibImage = Picture(kDrawing);
    AfxGetApp()->m_bReducePolylines = 0;
    view.OnVectorise();
    EXPECT_EQ(AsPoints(doc.m_polylines), (std::vector<Points>{{{0, 0}, {4, 0}, {5, 1}}, {{0, 3}, {0, 5}}}));
    EXPECT_EQ(doc.m_nLinesSaved, 0);
    EXPECT_EQ(doc.m_nLinesRemaining, 3);
    AfxGetApp()->m_bReducePolylines = 1;
    AfxGetApp()->m_dReductionTolerance = 0.5;  // the bend is 0.78 off the chord
    view.OnVectorise();
    EXPECT_EQ(doc.m_polylines[0]->m_nNodes, 3);
}

TEST_F(VectoriseCommand, CrowdedPixelLeavesNoPolylineAndClosesTheProgressLast) {
    // The first line is complete before the scan reaches the block.
    doc.m_dibImage = Picture({"###....", ".......", "....###", "....###", "....###"});
    view.OnVectorise();
    EXPECT_EQ(view.m_nLastResult, 0);
    EXPECT_TRUE(doc.m_polylines.empty());
    EXPECT_EQ(doc.m_nLastFeatureId, 0);
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"Processing...", "Error: Vectorisation failed."}));
    EXPECT_EQ(view.m_nInvalidations, 0);
    // The failure text appears while the tracer, and so its progress window, still exists.
    const auto& events = platform.Events();
    size_t failed = 0, destroyed = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].type == Ev::StatusText && events[i].text == "Error: Vectorisation failed.") failed = i;
        if (events[i].type == Ev::ProgressDestroy) destroyed = i;
    }
    EXPECT_LT(failed, destroyed);
    EXPECT_EQ(platform.OpenProgressWindows(), 0);
}

// Only a crowded pixel sets the flag; any later run clears it again.
TEST_F(VectoriseCommand, TellsACrowdedPixelFromTheOtherFailures) {
    const std::vector<std::string> block = {"###....", ".......", "....###", "....###", "....###"};
    doc.m_dibImage = Picture(block);
    view.OnVectorise();
    EXPECT_EQ(view.m_nLastResult, 0);
    EXPECT_EQ(view.m_bLastCrowded, 1);
    doc.m_dibImage = Picture(kDrawing);
    view.OnVectorise();
    EXPECT_EQ(view.m_nLastResult, 1);
    EXPECT_EQ(view.m_bLastCrowded, 0);
    doc.m_dibImage = Picture(block);
    view.OnVectorise();
    platform.CancelAtCheck(1);  // a Cancel before the first row
    view.OnVectorise();
    EXPECT_EQ(view.m_nLastResult, 0);
    EXPECT_EQ(view.m_bLastCrowded, 0);
    view.OnVectorise();
    EXPECT_EQ(view.m_bLastCrowded, 1);
    doc.m_dibImage = core::DibImage();
    view.OnVectorise();
    EXPECT_EQ(view.m_nLastResult, 0);
    EXPECT_EQ(view.m_bLastCrowded, 0);
}

TEST_F(VectoriseCommand, CancelRemovesEverythingTracedSoFar) {
    doc.m_dibImage = Picture({"###", "...", "###", "...", "###"});
    platform.CancelAtCheck(4);
    view.OnVectorise();
    EXPECT_EQ(view.m_nLastResult, 0);
    EXPECT_TRUE(doc.m_polylines.empty());
    EXPECT_EQ(doc.m_nLinesRemaining, 0);
    EXPECT_EQ(Statuses().back(), "Error: Vectorisation failed.");
}

TEST_F(VectoriseCommand, EmptyPictureFails) {
    view.OnVectorise();
    EXPECT_EQ(view.m_nLastResult, 0);
    EXPECT_EQ(Statuses().back(), "Error: Vectorisation failed.");
    EXPECT_TRUE(platform.EventsOf(Ev::ProgressCreate).empty());
}

TEST_F(VectoriseCommand, VectorInformationCountsThePolylines) {
    doc.m_dibImage = Picture(kDrawing);
    view.OnVectorise();
    view.OnVectorInformation();
    EXPECT_EQ(platform.TextsOf(Ev::MessageBox), std::vector<std::string>{"Total number vector polylines is 2"});
}

}  // namespace
}  // namespace rastovec::app
