// The view's editing commands on a headless platform: picking with zoom and scrolling, the
// selection commands, polyline to straight line with scripted answers, spline smoothing,
// their status texts, questions and repaint rectangles, and their menu state.
#include "tests/support/recording_view.h"
#include "app/rasto_app.h"
#include "app/rasto_view.h"
#include "core/headless_platform.h"
#include "res/string_ids.h"

#include "tests/vector_edit/edit_test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace rastovec::app {
namespace {

using core::HeadlessPlatform;
using core::MessageBoxAnswer;
using core::MessageBoxKind;
using test::InputFor;
using test::VerticesOf;
using test::XY;
using Rect = std::tuple<int32_t, int32_t, int32_t, int32_t>;

// The view, the document and the platform are new for each test, but the straightening settings
// live in the shared application object and would leak into later tests. They are therefore saved
// before and put back after each test.
class EditCommands : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedTolerance = AfxGetApp()->m_fStraightTolerance;
        m_savedMode = AfxGetApp()->m_nStraightMode;
        // Collects the partial repaints as plain tuples, which compare directly. Full repaints are
        // counted separately by the view in m_nInvalidations.
        view.onInvalidateRect = [this](const CRastoView::ViewRect& r) { rects.emplace_back(r.left, r.top, r.right, r.bottom); };
    }
    // TearDown also runs after a failed ASSERT, so the settings are restored then too.
    void TearDown() override {
        AfxGetApp()->m_fStraightTolerance = m_savedTolerance;
        AfxGetApp()->m_nStraightMode = m_savedMode;
    }

    // The vertices are given in the order in which VerticesOf reads them back; InputFor builds the
    // buffer that leads to this order.
    void Add(int32_t id, const std::vector<XY>& listOrder) { doc.AddPolylineWithId(id, InputFor(listOrder).View()); }
    std::vector<int32_t> Ids() const {
        std::vector<int32_t> ids;
        for (const auto& p : doc.m_polylines) ids.push_back(p->m_nID);
        return ids;
    }
    // Texts of the message pane, in order.
    std::vector<std::string> Statuses() const {
        std::vector<std::string> texts;
        // The platform records the texts of all panes as the same kind of event; value1 names the
        // pane, and 0 is the message pane.
        for (const auto& e : platform.EventsOf(HeadlessPlatform::EventType::StatusText))
            if (e.value1 == 0) texts.push_back(e.text);
        return texts;
    }
    std::vector<std::string> Questions() const { return platform.TextsOf(HeadlessPlatform::EventType::MessageBox); }
    // Drops what was recorded so far but leaves the document, the selection and any queued answers
    // as they are.
    void Forget() {
        platform.ClearEvents();
        rects.clear();
        view.m_nInvalidations = 0;
    }

    // The order of declaration counts: the guard refers to the platform and the view to the
    // document, so each must be built after the object it uses.
    HeadlessPlatform platform;
    core::ScopedPlatform installed{platform};
    CRastoDoc doc;
    rastovec::testing::RecordingView view{doc};
    std::vector<Rect> rects;

private:
    float m_savedTolerance = 0.0f;
    int16_t m_savedMode = 0;
};

const std::string kPickPrompt = "Please select a line by using mouse";

// ---- picking ----------------------------------------------------------------------------

TEST_F(EditCommands, ClickWithoutPolylinesShowsOnlyThePrompt) {
    view.OnSelectionClick({40, 40});
    EXPECT_EQ(Statuses(), std::vector<std::string>{kPickPrompt});
    EXPECT_TRUE(view.m_selectedIds.empty());
    EXPECT_TRUE(rects.empty());
}

struct ClickCase {
    const char* what;
    float zoom;
    CRastoView::ViewPoint scroll, window;
    int32_t expected;
};

TEST_F(EditCommands, ClickIsMappedThroughScrollAndZoomThenTruncated) {
    Add(1, {{10, 10}, {30, 10}});
    Add(2, {{10, 20}, {30, 20}});
    const ClickCase cases[] = {
        {"image (20, 14): 4 from line 1, 6 from line 2", 1.0f, {0, 0}, {20, 14}, 1},
        {"(40, 29) / 2 = (20, 14.5) truncates to 14", 2.0f, {0, 0}, {40, 29}, 1},
        {"(40, 31) / 2 = (20, 15.5): 15, a tie, the later wins", 2.0f, {0, 0}, {40, 31}, 2},
        {"scroll added before dividing", 2.0f, {0, 10}, {40, 19}, 1},
        {"zoomed out", 0.5f, {0, 0}, {10, 7}, 1},
        {"window point left of and above the view origin", 1.0f, {45, 34}, {-5, -5}, 2},
    };
    for (const ClickCase& c : cases) {
        // Selections add up from click to click, and a line already selected is refused, so each
        // case has to start with none.
        view.m_selectedIds.clear();
        view.m_fZoom = c.zoom;
        view.m_ptScroll = c.scroll;
        view.OnSelectionClick(c.window);
        EXPECT_EQ(view.m_selectedIds, std::vector<int32_t>{c.expected}) << c.what;
    }
}

TEST_F(EditCommands, NegativeViewCoordinatesTruncateTowardZero) {
    Add(5, {{-4, 0}, {-4, 100}});
    Add(6, {{1, 0}, {1, 100}});
    view.m_fZoom = 2.0f;
    view.OnSelectionClick({-3, 100});  // x = -1.5 becomes -1: 3 from line 5, 2 from line 6
    EXPECT_EQ(view.m_selectedIds, std::vector<int32_t>{6});
}

TEST_F(EditCommands, ZoomOneThirdDividesInDoublePrecision) {
    // 10 / 0.33333334f is 29.9999991 in double precision and truncates to 29 (2 from line 1,
    // 2.5 from line 2); a quotient rounded to float would be 30 and pick line 2.
    Add(1, {{27, 0}, {27, 100}});
    Add(2, {{31.5, 0}, {31.5, 100}});
    // As a float this is slightly more than a third, which is why the exact quotient falls just
    // below 30.
    view.m_fZoom = 1.0f / 3.0f;
    view.OnSelectionClick({10, 10});
    EXPECT_EQ(view.m_selectedIds, std::vector<int32_t>{1});
}

TEST_F(EditCommands, SelectedLineIsRepaintedInItsWidenedRectangle) {
    Add(1, {{10, 10}, {30, 10}});
    Add(2, {{10, 20}, {30, 20}});
    view.m_fZoom = 2.0f;
    view.m_ptScroll = {4, 10};
    view.OnSelectionClick({36, 19});
    EXPECT_EQ(Statuses(), (std::vector<std::string>{kPickPrompt, "Selected feature id = 1"}));
    // ((10 - 3) * 2, (10 - 3) * 2) to ((30 + 3) * 2, (10 + 3) * 2), less the scroll position.
    EXPECT_EQ(rects, std::vector<Rect>{Rect(10, 4, 62, 16)});
    // Selecting repaints the line's rectangle alone, not the whole view.
    EXPECT_EQ(view.m_nInvalidations, 0);
}

TEST_F(EditCommands, RepaintRectangleTruncatesTowardZero) {
    Add(3, {{1.5, 0.25}, {4.75, 2.5}});
    view.OnSelectionClick({3, 1});
    // (-1.5, -2.75, 7.75, 5.5) truncate to (-1, -2, 7, 5).
    ASSERT_EQ(rects, std::vector<Rect>{Rect(-1, -2, 7, 5)});
    view.m_selectedIds.clear();
    rects.clear();
    view.m_fZoom = 1.0f / 3.0f;
    view.OnSelectionClick({1, 0});
    // At a zoom of one third the widened edges -1.5, -2.75, 7.75 and 5.5 become about -0.5, -0.92,
    // 2.58 and 1.83. Truncation moves the negative ones up to 0, where rounding down would give
    // -1.
    EXPECT_EQ(rects, std::vector<Rect>{Rect(0, 0, 2, 1)});
}

TEST_F(EditCommands, ClickingASelectedLineAgainChangesNothing) {
    Add(4, {{0, 0}, {10, 0}});
    view.OnSelectionClick({5, 1});
    // Forgets the first click's texts and rectangle; the selection itself stays and is what the
    // second click runs into.
    Forget();
    view.OnSelectionClick({5, 2});
    EXPECT_EQ(Statuses(), (std::vector<std::string>{kPickPrompt, "Feature id = 4 has already been selected."}));
    EXPECT_EQ(view.m_selectedIds, std::vector<int32_t>{4});
    EXPECT_TRUE(rects.empty());
}

TEST_F(EditCommands, SelectionModeIsEnteredByTheCommandAndLeftByTheRightButton) {
    // Pen mode is switched on first to show that entering selection mode turns it off: the modes
    // exclude each other.
    view.m_bPenMode = 1;
    view.OnSelectByCursor();
    EXPECT_EQ(view.m_bSelectMode, 1);
    EXPECT_EQ(view.m_bZoomMode, 0);
    EXPECT_EQ(view.m_bPenMode, 0);
    view.OnSelectionRightButtonUp();
    EXPECT_EQ(view.m_bSelectMode, 0);
    EXPECT_EQ(Statuses(), (std::vector<std::string>{kPickPrompt, "Selection mode = 0"}));
}

// ---- select all, clear, delete, unselect ---------------------------------------------------

TEST_F(EditCommands, SelectAllTakesEveryIdInArrayOrder) {
    Add(4, {{0, 0}, {1, 1}});
    Add(9, {{0, 0}, {1, 1}});
    Add(12, {{0, 0}, {1, 1}});
    // One id of the document and one that no polyline has: the command must replace the selection,
    // not add to it, so 77 disappears and 9 occurs once.
    view.m_selectedIds = {9, 77};
    view.OnSelectAll();
    EXPECT_EQ(view.m_selectedIds, (std::vector<int32_t>{4, 9, 12}));
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"Working...", "Select all features done."}));
    EXPECT_EQ(view.m_nInvalidations, 1);
}

TEST_F(EditCommands, SelectAllWithoutPolylinesSaysSo) {
    view.m_selectedIds = {3};
    view.OnSelectAll();
    EXPECT_EQ(Statuses(), std::vector<std::string>{"Nothing to select."});
    // With no polylines the command returns early and leaves even an outdated selection untouched.
    EXPECT_EQ(view.m_selectedIds, std::vector<int32_t>{3});
    EXPECT_EQ(view.m_nInvalidations, 0);
}

TEST_F(EditCommands, ClearSelectAsksAndEmptiesOnYes) {
    view.OnClearSelect();
    EXPECT_TRUE(Questions().empty()) << "an empty selection asks nothing";
    EXPECT_TRUE(Statuses().empty());

    view.m_selectedIds = {1, 2};
    // Queued answers are used up by the questions that follow, one each, so each must be queued
    // before its command runs.
    platform.QueueAnswer(MessageBoxAnswer::No);
    view.OnClearSelect();
    EXPECT_EQ(view.m_selectedIds, (std::vector<int32_t>{1, 2}));
    EXPECT_TRUE(Statuses().empty());

    platform.QueueAnswer(MessageBoxAnswer::Yes);
    view.OnClearSelect();
    EXPECT_TRUE(view.m_selectedIds.empty());
    // Two questions in all, from the No run and the Yes run. The first call, with an empty
    // selection, added none.
    EXPECT_EQ(Questions(), std::vector<std::string>(2, "Do you want to clear all the selection?"));
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"Working...", "Clear select done."}));
    EXPECT_EQ(view.m_nInvalidations, 1);
}

// Five traced lines with IDs 1 ... 5 from the counter.
void AddFiveTraced(CRastoDoc& doc) {
    // AddPolyline is used here, not the fixture's Add, because the delete tests need a counter
    // that has reached 5.
    for (int i = 0; i < 5; ++i) doc.AddPolyline(InputFor({{0.0, 10.0 * i}, {10.0, 10.0 * i}}).View());
}

TEST_F(EditCommands, DeleteSelectedRemovesEachIdAndLowersTheCounter) {
    AddFiveTraced(doc);
    view.m_selectedIds = {2, 5};
    platform.QueueAnswer(MessageBoxAnswer::Yes);
    view.OnDeleteSelected();
    EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 3, 4}));
    // Two removals take the counter from 5 to 3, while the remaining lines keep their ids and 4 is
    // still in use.
    EXPECT_EQ(doc.m_nLastFeatureId, 3);
    EXPECT_TRUE(view.m_selectedIds.empty());
    EXPECT_EQ(Questions(), std::vector<std::string>{"Do you want to delete all the selected features?"});
    // For a message box event value1 holds the kind of box, here one with Yes and No and no
    // Cancel.
    EXPECT_EQ(platform.EventsOf(HeadlessPlatform::EventType::MessageBox)[0].value1,
              static_cast<int64_t>(MessageBoxKind::YesNo));
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"Working...", "Delete selected features done."}));
    EXPECT_EQ(view.m_nInvalidations, 1);
}

TEST_F(EditCommands, DeleteSelectedPassesOverIdsNoPolylineHas) {
    AddFiveTraced(doc);
    // The unknown id comes first on purpose: it must be passed over without ending the loop, so
    // that 3 is still deleted.
    view.m_selectedIds = {42, 3};
    view.OnDeleteSelected();  // the platform answers Yes by default
    EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 4, 5}));
    EXPECT_EQ(doc.m_nLastFeatureId, 4) << "only a removed polyline lowers the counter";
}

TEST_F(EditCommands, DeleteSelectedAnsweredNoChangesNothing) {
    AddFiveTraced(doc);
    view.m_selectedIds = {2};
    platform.QueueAnswer(MessageBoxAnswer::No);
    view.OnDeleteSelected();
    EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(doc.m_nLastFeatureId, 5);
    // The selection survives a No, so the user can go on working with it.
    EXPECT_EQ(view.m_selectedIds, std::vector<int32_t>{2});
    EXPECT_TRUE(Statuses().empty());
    EXPECT_EQ(view.m_nInvalidations, 0);
}

TEST_F(EditCommands, DeleteSelectedWithNothingToDoSaysWhy) {
    // The document is tested before the selection: without polylines the text is "Nothing to
    // delete." even though an id is selected. With polylines and no selection it is the other
    // text. Both cases end before the question is asked.
    view.m_selectedIds = {1};
    view.OnDeleteSelected();
    EXPECT_EQ(Statuses(), std::vector<std::string>{"Nothing to delete."});
    Forget();
    AddFiveTraced(doc);
    view.m_selectedIds.clear();
    view.OnDeleteSelected();
    EXPECT_EQ(Statuses(), std::vector<std::string>{"Nothing to select."});
    EXPECT_TRUE(Questions().empty());
    EXPECT_EQ(doc.m_polylines.size(), 5u);
}

TEST_F(EditCommands, UnselectTakesTheLastSelectedFirst) {
    Add(2, {{0, 0}, {4, 4}});
    Add(7, {{10, 10}, {20, 12}});
    Add(9, {{5, 5}, {6, 8}});
    // The order of selection differs from the array order 2, 7, 9. After 9 the next to go is 2,
    // where walking the array backwards would give 7.
    view.m_selectedIds = {7, 2, 9};
    view.OnUnselect();
    EXPECT_EQ(view.m_selectedIds, (std::vector<int32_t>{7, 2}));
    view.OnUnselect();
    view.OnUnselect();
    EXPECT_TRUE(view.m_selectedIds.empty());
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"Working...", "Unselect Feature ID = 9 done.", "Working...",
                                                    "Unselect Feature ID = 2 done.", "Working...",
                                                    "Unselect Feature ID = 7 done."}));
    // Each rectangle widened by 2 pixels: 9 is (5,5)-(6,8), 2 is (0,0)-(4,4), 7 is (10,10)-(20,12).
    EXPECT_EQ(rects, (std::vector<Rect>{Rect(3, 3, 8, 10), Rect(-2, -2, 6, 6), Rect(8, 8, 22, 14)}));
    Forget();
    view.OnUnselect();
    EXPECT_TRUE(Statuses().empty()) << "an empty selection does nothing";
}

TEST_F(EditCommands, UnselectOfAnIdWithoutPolylineStopsAtWorking) {
    Add(2, {{0, 0}, {4, 4}});
    view.m_selectedIds = {2, 31};
    view.OnUnselect();
    // The id leaves the selection even though no polyline has it. What is missing is the done text
    // and the repaint, since there is no polyline to report or to measure.
    EXPECT_EQ(view.m_selectedIds, std::vector<int32_t>{2});
    EXPECT_EQ(Statuses(), std::vector<std::string>{"Working..."});
    EXPECT_TRUE(rects.empty());
}

// ---- polyline to straight line ------------------------------------------------------------

TEST_F(EditCommands, StraightenWithoutSelectionAsksForOne) {
    Add(1, {{0, 0}, {5, 0}, {10, 0}});
    view.OnPolyToStraight();
    EXPECT_EQ(Statuses(), std::vector<std::string>{"Please select at least one polyline first."});
    EXPECT_TRUE(Questions().empty());
}

TEST_F(EditCommands, ForcedStraightenAnsweredNoConvertsNothing) {
    // Mode 1 is the forced mode: one question covers the whole selection, and No stops the command
    // before any polyline is touched.
    AfxGetApp()->m_nStraightMode = 1;
    Add(1, {{0, 0}, {3, 9}, {10, 0}});
    view.m_selectedIds = {1};
    platform.QueueAnswer(MessageBoxAnswer::No);
    view.OnPolyToStraight();
    EXPECT_EQ(VerticesOf(*doc.m_polylines[0]), (std::vector<XY>{{0, 0}, {3, 9}, {10, 0}}));
    EXPECT_EQ(Questions(), std::vector<std::string>{"Rastovec will convert all the selected polylines to straight "
                                                    "lines.\nDo you want to continue?"});
    EXPECT_EQ(Statuses(), std::vector<std::string>{"Working..."});
    EXPECT_TRUE(rects.empty());
}

TEST_F(EditCommands, ForcedStraightenConvertsEverySelectedPolylineAndKeepsTheSelection) {
    AfxGetApp()->m_nStraightMode = 1;
    Add(1, {{3, 0}, {3, 4}, {0, 0}});
    Add(2, {{50, 50}, {60, 50}});
    Add(3, {{0, 0}, {1, 7}, {2, 0}});
    // Id 44 has no polyline and is passed over; it also stays in the selection, as checked below.
    view.m_selectedIds = {1, 2, 44};
    // No answer is queued, so the platform's default of Yes applies.
    view.OnPolyToStraight();
    // Each converted line is taken out and appended: 1, 2, 3 becomes 2, 3, 1 and then 3, 1, 2.
    // Indexes held across a conversion therefore no longer point to the same polyline.
    EXPECT_EQ(Ids(), (std::vector<int32_t>{3, 1, 2})) << "converted polylines move to the end";
    // The two end points remain in reversed order and the middle vertex (3, 4) is dropped. The
    // label goes to the first vertex of the new line, (0, 0).
    EXPECT_EQ(VerticesOf(*doc.m_polylines[1]), (std::vector<XY>{{0, 0}, {3, 0}}));
    EXPECT_EQ(doc.m_polylines[1]->m_dLabelX, 0.0);
    EXPECT_EQ(doc.m_polylines[1]->m_dLabelY, 0.0);
    EXPECT_EQ(VerticesOf(*doc.m_polylines[2]), (std::vector<XY>{{60, 50}, {50, 50}})) << "two vertices: reversed";
    // A converted line keeps its id, so the selection is still valid without being rebuilt.
    EXPECT_EQ(view.m_selectedIds, (std::vector<int32_t>{1, 2, 44}));
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"Working...", "Poly to Straight Line done.",
                                                    "Poly to Straight Line done."}));
    // The old rectangles widened by 2: (0,0)-(3,4) and (50,50)-(60,50).
    EXPECT_EQ(rects, (std::vector<Rect>{Rect(-2, -2, 5, 6), Rect(48, 48, 62, 52)}));
    EXPECT_EQ(Questions().size(), 1u) << "forced mode asks once";
}

TEST_F(EditCommands, ProgramDecidesAsksPerCandidateAndNoMovesOn) {
    AfxGetApp()->m_nStraightMode = 2;
    AfxGetApp()->m_fStraightTolerance = 30.0f;
    Add(1, {{0, 0}, {10, 0}, {10, 10}});  // an L: mean 135 = chord 135
    // The two segments point almost the same way, about 354 and 6 degrees, on either side of 0.
    // Their plain average is 180, far more than 30 away from the chord at 0, so the nearly
    // straight line is not proposed.
    Add(2, {{0, 20}, {-1, 10}, {0, 0}});  // mean 180, chord 0: not proposed
    Add(3, {{0, 0}, {5, 0}, {10, 0}});    // straight
    view.m_selectedIds = {1, 2, 3};
    platform.QueueAnswer(MessageBoxAnswer::Yes);
    platform.QueueAnswer(MessageBoxAnswer::No);
    view.OnPolyToStraight();
    EXPECT_EQ(Questions(),
              (std::vector<std::string>{
                  "I think line 1 could be a straight line.\nDo you want to convert it into a straight line?",
                  "I think line 3 could be a straight line.\nDo you want to convert it into a straight line?"}));
    EXPECT_EQ(platform.EventsOf(HeadlessPlatform::EventType::MessageBox)[0].value1,
              static_cast<int64_t>(MessageBoxKind::YesNoCancel));
    EXPECT_EQ(Ids(), (std::vector<int32_t>{2, 3, 1}));
    EXPECT_EQ(VerticesOf(*doc.m_polylines[2]), (std::vector<XY>{{10, 10}, {0, 0}}));
    EXPECT_EQ(doc.m_polylines[1]->Vertices().size(), 3u) << "answered No: unchanged";
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"Working...", "Poly to Straight Line done.", "Cancelled."}));
}

TEST_F(EditCommands, ProgramDecidesCancelEndsTheCommand) {
    AfxGetApp()->m_nStraightMode = 2;
    Add(1, {{0, 0}, {5, 0}, {10, 0}});
    // This line would be proposed as well, its bend being even on both sides of the chord, so the
    // single question below is due to the Cancel.
    Add(3, {{0, 0}, {5, 1}, {10, 0}});
    view.m_selectedIds = {1, 3};
    platform.QueueAnswer(MessageBoxAnswer::Cancel);
    view.OnPolyToStraight();
    EXPECT_EQ(Questions().size(), 1u) << "nothing asked after Cancel";
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"Working...", "Cancelled."}));
    EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 3}));
}

TEST_F(EditCommands, ProgramDecidesLooksPastANonCandidateWithTheSameId) {
    AfxGetApp()->m_nStraightMode = 2;
    Add(5, {{0, 20}, {-1, 10}, {0, 0}});  // not a candidate
    Add(5, {{0, 0}, {5, 0}, {10, 0}});    // a candidate with the same ID
    Add(6, {{1, 1}, {2, 2}});             // two vertices: never proposed
    // For one selected id the search goes on past a polyline that is no candidate until it finds
    // one that is, so the second line with id 5 is still proposed.
    view.m_selectedIds = {5, 6};
    view.OnPolyToStraight();
    EXPECT_EQ(Questions().size(), 1u);
    // The converted line with id 5 moves behind 6, while the first one stays at index 0 with its
    // three vertices.
    ASSERT_EQ(Ids(), (std::vector<int32_t>{5, 6, 5}));
    EXPECT_EQ(doc.m_polylines[0]->Vertices().size(), 3u);
    EXPECT_EQ(VerticesOf(*doc.m_polylines[2]), (std::vector<XY>{{10, 0}, {0, 0}}));
}

TEST_F(EditCommands, ProgramDecidesUsesTheToleranceSetting) {
    AfxGetApp()->m_nStraightMode = 2;
    // The mean is (10 * 90 + 10.44 * 107) / 20.44 = 98.68, the directions weighted by length. It
    // differs from the chord by 0.32, which lies between the two tolerances tried below.
    Add(1, {{0, 0}, {10, 0}, {20, 3}});  // chord 99, mean 98.68
    view.m_selectedIds = {1};
    AfxGetApp()->m_fStraightTolerance = 0.3f;
    view.OnPolyToStraight();
    EXPECT_TRUE(Questions().empty());
    AfxGetApp()->m_fStraightTolerance = 0.33f;
    view.OnPolyToStraight();
    EXPECT_EQ(Questions().size(), 1u);
    // The question was answered with the default Yes, so the line was converted down to its end
    // points.
    EXPECT_EQ(doc.m_polylines[0]->Vertices().size(), 2u);
}

// A run that proposes and converts nothing ends on the ready text, not on "Working...": the
// program finds no candidate, or no polyline has a selected ID.
TEST_F(EditCommands, StraightenThatProposesNothingEndsReady) {
    struct Case {
        int16_t mode;
        std::vector<int32_t> selected;
        size_t questions;
    };
    // In the first two cases the program finds no candidate, with or without an unknown id beside
    // it, and asks nothing. In the third the forced mode asks its one question first and then
    // finds no polyline with id 44.
    for (const Case& c : {Case{2, {2}, 0u}, Case{2, {2, 44}, 0u}, Case{1, {44}, 1u}}) {
        // All cases share one fixture, so the events of the previous round have to go before the
        // texts are compared.
        Forget();
        AfxGetApp()->m_nStraightMode = c.mode;
        AfxGetApp()->m_fStraightTolerance = 30.0f;
        doc.m_polylines.clear();
        Add(2, {{0, 20}, {-1, 10}, {0, 0}});  // mean 180, chord 0: never proposed
        view.m_selectedIds = c.selected;
        // Queued in forced mode only: in the other mode no question is asked, and the answer would
        // be left over for a later round.
        if (c.mode == 1) platform.QueueAnswer(MessageBoxAnswer::Yes);  // convert all: yes
        view.OnPolyToStraight();
        EXPECT_EQ(Questions().size(), c.questions) << c.mode;
        EXPECT_EQ(Statuses(), (std::vector<std::string>{"Working...", "Ready"})) << c.mode;
        EXPECT_EQ(doc.m_polylines[0]->Vertices().size(), 3u);
    }
}

TEST_F(EditCommands, ForcedStraightenPassesOverAPolylineWithoutVertices) {
    AfxGetApp()->m_nStraightMode = 1;
    // Built directly and handed over by unique_ptr, so the document owns it. An empty list has no
    // end points from which to make a straight line.
    doc.AppendPolyline(std::make_unique<vector::CPolyline>(8, vector::PointList{}));
    Add(8, {{0, 0}, {4, 4}, {8, 0}});
    view.m_selectedIds = {8};
    view.OnPolyToStraight();
    ASSERT_EQ(doc.m_polylines.size(), 2u);
    // The empty polyline is neither converted nor moved, and it does not keep the second one with
    // the same id from being converted.
    EXPECT_TRUE(doc.m_polylines[0]->Vertices().empty());
    EXPECT_EQ(VerticesOf(*doc.m_polylines[1]), (std::vector<XY>{{8, 0}, {0, 0}}));
}

// ---- spline smoothing -----------------------------------------------------------------------

TEST_F(EditCommands, SplineWithoutSelectionDoesNothing) {
    Add(1, {{0, 0}, {1, 2}, {2, 0}, {3, 2}, {4, 0}});
    view.OnSplineSmooth();
    // No event of any kind: the command returns before it shows even the "Working..." text.
    EXPECT_TRUE(platform.Events().empty());
    EXPECT_EQ(VerticesOf(*doc.m_polylines[0])[1], (XY{1, 2}));
}

TEST_F(EditCommands, SplineSmoothsEachSelectedPolylineAndRepaints) {
    Add(1, {{0, 0}, {1, 2}, {2, 0}, {3, 2}, {4, 0}});
    // Three vertices are too few for the smoothing to move any, yet the line is still reported and
    // repainted like the first.
    Add(2, {{0, 0}, {1, 2}, {2, 0}});
    view.m_fZoom = 2.0f;
    // The unknown id stands between the two real ones to show that the loop carries on after it.
    view.m_selectedIds = {1, 42, 2};
    view.OnSplineSmooth();
    const std::vector<XY> smoothed = VerticesOf(*doc.m_polylines[0]);
    EXPECT_DOUBLE_EQ(smoothed[1].second, 15.0 / 16);
    EXPECT_EQ(VerticesOf(*doc.m_polylines[1]), (std::vector<XY>{{0, 0}, {1, 2}, {2, 0}})) << "too short to move";
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"Working...", "Polyline to Bezier Curve done.",
                                                    "Polyline to Bezier Curve done."}));
    // (0,0)-(4,2) and (0,0)-(2,2) widened by 2 and doubled; each followed by a full repaint.
    EXPECT_EQ(rects, (std::vector<Rect>{Rect(-4, -4, 12, 8), Rect(-4, -4, 8, 8)}));
    EXPECT_EQ(view.m_nInvalidations, 2);
}

}  // namespace
}  // namespace rastovec::app
