// The conversion operation: the chain's steps in their order, each with its status text and each
// a place where a stop ends the chain before the tracing; one-touch giving the picture back
// while the chain keeps its last step, the same lines as the steps run by hand; the editing
// passes with the hooks each caller gives.
#include "ops/convert.h"

#include "ops/clean_ops.h"
#include "ops/extract_ops.h"
#include "res/string_ids.h"
#include "tests/ops/ops_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rastovec::ops {
namespace {

using OpsConvert = testing::NoPlatform;

// A T of strokes four pixels wide with a short stub and two specks beside it.
core::DibImage Drawing() {
    // The ranges are half open: the stem fills columns 28 to 31, and the stub starts at column 32,
    // so it is joined to the stem and sticks out five pixels. The specks are single pixels clear
    // of the T.
    return testing::Drawn(64, 44, [](int32_t x, int32_t y) {
        const bool bar = y >= 8 && y < 12 && x >= 5 && x < 58;
        const bool stem = x >= 28 && x < 32 && y >= 8 && y < 38;
        const bool stub = y >= 24 && y < 27 && x >= 32 && x < 37;
        const bool speck = (x == 10 && y == 30) || (x == 50 && y == 32);
        return bar || stem || stub || speck;
    });
}

bool SameBits(const core::DibImage& a, const core::DibImage& b) {
    // The sizes are compared first, so that memcmp does not read past the end of the smaller
    // picture.
    return a.GetBitsSize() == b.GetBitsSize() && std::memcmp(a.GetBits(), b.GetBits(), a.GetBitsSize()) == 0;
}

// Each polyline's vertices, and its stroke width last (as width, 0).
std::vector<std::vector<std::pair<double, double>>> Shapes(const vector::CVectorData& vectors) {
    std::vector<std::vector<std::pair<double, double>>> shapes;
    for (const auto& polyline : vectors.m_polylines) {
        shapes.emplace_back();
        for (const auto& v : polyline->Vertices()) shapes.back().emplace_back(v.x, v.y);
        // Putting the width in the same list lets one == compare everything. A line of two
        // vertices drawn 4 wide gives three pairs, the last being (4, 0). The comparison is exact
        // and also depends on the order of the polylines.
        shapes.back().emplace_back(polyline->m_dWidth, 0.0);
    }
    return shapes;
}

// Runs each chain once for every step it can be stopped after, and once to the end: seven runs for
// the six steps of canny and four for the three of thinning. The hooks record what was called, and
// the lists are then compared with the step table.
TEST_F(OpsConvert, EachStepOfTheChainHasItsStatusTextAndAStopThereEndsTheChain) {
    ConvertSettings canny;
    canny.oneTouch.method = OneTouchMethod::Canny;
    canny.oneTouch.bThinEdges = true;
    canny.despeckle = 2;
    canny.fillHoles = 4;
    canny.bSnapEdges = true;
    canny.prune = 3;
    ConvertSettings thinning;
    thinning.oneTouch.method = OneTouchMethod::ZhangSuen;
    thinning.despeckle = 2;
    thinning.prune = 3;
    thinning.oneTouch.trace.bLineWidths = true;
    const struct Case {
        const char* name;
        const ConvertSettings& settings;
        std::vector<unsigned> steps;  // the status texts of the steps in turn
    } cases[] = {
        {"canny", canny,
         {res::IDS_DESPECKLE_FAILED, res::IDS_FILL_HOLES_FAILED, res::IDS_SNAP_EDGES_FAILED,
          res::IDS_EDGE_DETECTION_FAILED, res::IDS_THINNING_FAILED, res::IDS_PRUNE_FAILED}},
        {"thinning", thinning, {res::IDS_DESPECKLE_FAILED, res::IDS_THINNING_FAILED, res::IDS_PRUNE_FAILED}},
    };
    for (const Case& c : cases) {
        // Stopped after step n (1-based), or never (n past the last): the tracing runs then.
        for (size_t n = 1; n <= c.steps.size() + 1; ++n) {
            SCOPED_TRACE(std::string(c.name) + ", stop after step " + std::to_string(n));
            ConvertSettings settings = c.settings;
            // Asks for an editing pass in every run, so that an empty `edited` list shows that the
            // stop kept the chain from editing, not that there was nothing to do.
            settings.bSpline = true;
            core::DibImage image = Drawing();
            vector::CVectorData vectors;
            core::QuietProgress progress;
            size_t asked = 0;
            std::vector<unsigned> traced, edited;
            ConvertHooks hooks;
            // Counts the questions and says yes to the nth only. With canny and n = 3 the chain
            // goes on after despeckling and filling holes and ends after snapping edges.
            hooks.stop = [&] { return ++asked == n; };
            hooks.traced = [&](const Result& result, unsigned failedId) {
                EXPECT_TRUE(result.Succeeded());
                traced.push_back(failedId);
                // After a stop `asked` equals n and this returns false. In the run to the end each
                // step has asked once, so for canny 6 < 7 holds and the editing follows.
                return asked < n;
            };
            hooks.edited = [&](unsigned commandId, const Result&) { edited.push_back(commandId); };
            const ConvertResult run = Convert(image, vectors, settings, progress, hooks);
            // A stop between steps is no failure: the result still succeeds, and `failedId` names
            // the step that ran last.
            EXPECT_TRUE(run.result.Succeeded());
            const bool stopped = n <= c.steps.size();
            const unsigned last = stopped ? c.steps[n - 1] : res::IDS_VECTORISATION_FAILED;
            EXPECT_EQ(run.failedId, last);
            // The hook is called exactly once in every run, also when the chain ended before the
            // tracing.
            EXPECT_EQ(traced, std::vector<unsigned>{last});
            EXPECT_EQ(vectors.m_polylines.empty(), stopped);
            EXPECT_EQ(edited, stopped ? std::vector<unsigned>{} : std::vector<unsigned>{res::ID_VECTOR_SPLINE_SMOOTH});
            EXPECT_EQ(run.bEdited, !stopped);
        }
    }
}

TEST_F(OpsConvert, OneTouchGivesThePictureBackTheChainKeepsItsLastStepBothTraceAsTheStepsByHand) {
    const core::DibImage original = Drawing();
    TraceSettings trace;
    trace.bLineWidths = true;
    core::QuietProgress progress;
    // By hand: thinning (and pruning), then tracing with the widths measured on the picture
    // before thinning.
    core::DibImage thinned = original;
    ASSERT_TRUE(Thin(thinned, {ThinMethod::Stentiford}, progress).Succeeded());
    // Pruning starts from a copy, because the thinned picture is itself the expected outcome of
    // two cases below.
    core::DibImage pruned = thinned;
    ASSERT_TRUE(Prune(pruned, {6}, progress).Succeeded());
    // Vectorise gets a copy of the skeleton, so the pictures compared later stay as they are.
    // `ink` is the picture for measuring the widths, or null when the input is traced as it is.
    const auto byHand = [&](const core::DibImage& skeleton, const core::DibImage* ink) {
        vector::CVectorData vectors;
        core::DibImage copy = skeleton;
        EXPECT_TRUE(Vectorise(copy, vectors, trace, progress, ink).Succeeded());
        return Shapes(vectors);
    };
    // The table refers to the pictures above instead of copying them, so they must not change once
    // it is built; the expected shapes are traced while it is being filled.
    const struct Case {
        const char* name;
        bool retain, extract;
        std::optional<int64_t> prune;
        const core::DibImage& input;
        const core::DibImage& after;  // the picture the conversion leaves
        std::vector<std::vector<std::pair<double, double>>> shapes;
    } cases[] = {
        {"one-touch", true, true, {}, original, original, byHand(thinned, &original)},
        {"one-touch keeping the thinning", false, true, {}, original, thinned, byHand(thinned, &original)},
        {"chain with prune", true, true, 6, original, pruned, byHand(pruned, &original)},
        {"traced as it is", true, false, {}, thinned, thinned, byHand(thinned, nullptr)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConvertSettings settings;
        // The thinning method is left at its default, so the comparison also requires that default
        // to give the same lines as Stentiford, which the steps by hand use.
        settings.oneTouch.trace = trace;
        settings.oneTouch.bRetainOriginal = c.retain;
        settings.bExtract = c.extract;
        settings.prune = c.prune;
        core::DibImage image = c.input;
        vector::CVectorData vectors;
        const ConvertResult run = Convert(image, vectors, settings, progress);
        ASSERT_EQ(run.result.outcome, Outcome::Done);
        // Names the tracing although it succeeded: the id tells which step came last, and the
        // outcome tells how it went.
        EXPECT_EQ(run.failedId, res::IDS_VECTORISATION_FAILED);
        EXPECT_TRUE(SameBits(image, c.after));
        // Without this, two empty lists of shapes would count as a match.
        EXPECT_FALSE(c.shapes.empty());
        EXPECT_EQ(Shapes(vectors), c.shapes);
        // True although no editing pass was asked for: it means that the run got through the
        // editing stage without being ended.
        EXPECT_TRUE(run.bEdited);
    }
    // If the prune took nothing away, the case with it would expect the same lines as the one
    // without, and would not show that the prune was run.
    EXPECT_NE(byHand(pruned, &original), byHand(thinned, &original));  // the prune changed something
}

TEST_F(OpsConvert, EditingPassesGetTheirCallersHooksAndAStopEndsTheEditing) {
    const struct Case {
        const char* name;
        bool stopStraightening;
        bool tracedGoesOn;
        Outcome outcome;
        std::vector<unsigned> passes, edited;
    } cases[] = {
        {"both passes", false, true, Outcome::Done,
         {res::ID_VECTOR_POLY_TO_STRAIGHT, res::ID_VECTOR_SPLINE_SMOOTH},
         {res::ID_VECTOR_POLY_TO_STRAIGHT, res::ID_VECTOR_SPLINE_SMOOTH}},
        {"stopped straightening", true, true, Outcome::Cancelled, {res::ID_VECTOR_POLY_TO_STRAIGHT}, {}},
        {"ended after the tracing", false, false, Outcome::Done, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConvertSettings settings;
        // Filled before the next line, which writes the mode through it.
        settings.straighten = StraightenSettings{};
        settings.straighten->mode = StraightMode::Forced;
        settings.bSpline = true;
        core::DibImage image = Drawing();
        vector::CVectorData vectors;
        core::QuietProgress progress;
        std::vector<unsigned> passes, edited;
        size_t traced = 0;
        ConvertHooks hooks;
        hooks.traced = [&](const Result&, unsigned) { return c.tracedGoesOn; };
        hooks.editing = [&](unsigned commandId, size_t total) {
            passes.push_back(commandId);
            // Read anew before each pass, so that `edited` compares the pass's count with the
            // number of polylines that same pass began with.
            traced = vectors.m_polylines.size();
            EXPECT_EQ(total, traced);
            EditHooks edit;
            // Only the straightening gets a stop, and it says yes at once. The smoothing must then
            // not even be announced, so `passes` holds one id and `edited` none.
            if (c.stopStraightening && commandId == res::ID_VECTOR_POLY_TO_STRAIGHT) edit.stop = [] { return true; };
            return edit;
        };
        hooks.edited = [&](unsigned commandId, const Result& result) {
            edited.push_back(commandId);
            EXPECT_EQ(result.nCount, static_cast<int64_t>(traced));  // forced: every polyline
        };
        const ConvertResult run = Convert(image, vectors, settings, progress, hooks);
        EXPECT_EQ(run.result.outcome, c.outcome);
        EXPECT_EQ(passes, c.passes);
        EXPECT_EQ(edited, c.edited);
        // False both for a cancelled pass and for a `traced` hook that ended the run, although the
        // outcome in the second case is still Done.
        EXPECT_EQ(run.bEdited, c.outcome == Outcome::Done && c.tracedGoesOn);
        // Stopping the editing does not throw away the lines already traced.
        EXPECT_FALSE(vectors.m_polylines.empty());
    }
}

}  // namespace
}  // namespace rastovec::ops
