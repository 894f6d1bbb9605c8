// The editing commands that resolve selected IDs (straighten in both modes, spline smoothing,
// delete selected) against plain versions written here the way the commands read: every
// selected ID looked up by scanning the array from its start, every converted polyline's slot
// taken out at once. Random documents with repeated IDs, polylines without vertices, two-vertex
// lines, IDs nobody has and repeated selections; scripted answers. The whole record (questions,
// status texts, repaint rectangles, updates of the other view) and the final array must agree.
#include "tests/support/recording_view.h"
#include "app/rasto_app.h"
#include "core/headless_platform.h"
#include "core/shell.h"
#include "res/string_ids.h"
#include "vector/poly_geometry.h"
#include "vector/straighten.h"

#include "tests/vector_edit/edit_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace rastovec::app {
namespace {

using core::HeadlessPlatform;
using core::MessageBoxAnswer;
using core::MessageBoxKind;
using test::XY;
using Rect = std::tuple<int32_t, int32_t, int32_t, int32_t>;

struct LineSpec {
    int32_t id;
    std::vector<XY> vertices;  // list order; empty for a polyline without vertices
};

// A document's polylines as one random case draws them: IDs from a small range so that many
// repeat, about one in ten without vertices, one in five with two vertices, the others three
// to eight vertices on a near-straight or a zig-zag course, so both kinds of candidate test
// answer come up.
std::vector<LineSpec> RandomLines(std::mt19937& rng, int count) {
    std::uniform_int_distribution<int> id(1, count / 2 + 2), kind(0, 9), n(3, 8), coord(0, 60), wobble(-2, 2);
    std::vector<LineSpec> lines;
    for (int i = 0; i < count; ++i) {
        LineSpec line{id(rng), {}};
        const int k = kind(rng);
        const int vertices = k == 0 ? 0 : k <= 2 ? 2 : n(rng);
        const double x0 = coord(rng), y0 = coord(rng), dx = 1 + coord(rng) % 7, dy = coord(rng) % 5;
        for (int v = 0; v < vertices; ++v) {
            const double bend = k >= 7 ? ((v % 2) ? 6.0 : 0.0) : wobble(rng) * 0.5;
            line.vertices.emplace_back(x0 + dx * v, y0 + dy * v + bend);
        }
        lines.push_back(line);
    }
    return lines;
}

void Fill(CRastoDoc& doc, const std::vector<LineSpec>& lines) {
    for (const LineSpec& line : lines) {
        if (line.vertices.empty()) doc.AppendPolyline(std::make_unique<vector::CPolyline>(line.id, vector::PointList{}));
        else doc.AddPolylineWithId(line.id, test::InputFor(line.vertices).View());
    }
}

void Fill(vector::PolylineArray& array, const std::vector<LineSpec>& lines) {
    for (const LineSpec& line : lines)
        array.push_back(line.vertices.empty() ? std::make_unique<vector::CPolyline>(line.id, vector::PointList{})
                                              : test::MakePolyline(line.id, line.vertices));
}

// The rectangle the commands repaint at zoom 1 without scrolling: the box widened by 2,
// truncated toward zero (the coordinates here are small).
Rect WidenedBox(const vector::CPolyline& p) {
    return Rect(static_cast<int32_t>(std::trunc(p.m_dMinX - 2.0)), static_cast<int32_t>(std::trunc(p.m_dMinY - 2.0)),
                static_cast<int32_t>(std::trunc(p.m_dMaxX + 2.0)), static_cast<int32_t>(std::trunc(p.m_dMaxY + 2.0)));
}

// What a plain command did beside the platform's record.
struct PlainRecord {
    std::vector<Rect> rects;
    int updates = 0;  // conversions, each of which tells the other views
};

// Straightening by scanning positions 0 ... N - 1 for every selected ID and taking each
// converted slot out of the array at once.
void PlainStraighten(vector::PolylineArray& a, const std::vector<int32_t>& selected, bool forced, float tolerance,
                     PlainRecord& record) {
    if (selected.empty()) {
        core::ShowStatusString(0, res::IDS_SELECT_POLYLINE_FIRST);
        return;
    }
    core::ShowStatusString(0, res::IDS_WORKING);
    const size_t count = a.size();
    if (forced && core::MessageBoxString(res::IDS_STRAIGHT_FORCED_QUERY, MessageBoxKind::YesNo) != MessageBoxAnswer::Yes)
        return;
    bool asked = false;
    for (const int32_t id : selected) {
        for (size_t i = 0; i < count && i < a.size(); ++i) {
            if (a[i]->m_nID != id || a[i]->Vertices().empty()) continue;
            if (!forced) {
                if (!vector::IsStraightCandidate(*a[i], tolerance)) continue;
                const std::string question =
                    core::FormatText(core::LoadResString(res::IDS_STRAIGHT_CANDIDATE_QUERY_FMT), id);
                asked = true;
                const MessageBoxAnswer answer = core::MessageBoxText(question, MessageBoxKind::YesNoCancel);
                if (answer != MessageBoxAnswer::Yes) {
                    core::ShowStatusString(0, res::IDS_CANCELLED);
                    if (answer == MessageBoxAnswer::Cancel) return;
                    break;
                }
            }
            record.rects.push_back(WidenedBox(*a[i]));
            vector::ConvertToStraight(*a[i], [&a](int32_t newId, const vector::PointList& points) {
                a.push_back(std::make_unique<vector::CPolyline>(newId, points));
                return 1;
            });
            a.erase(a.begin() + static_cast<std::ptrdiff_t>(i));
            ++record.updates;
            core::ShowStatusString(0, res::IDS_POLY_TO_STRAIGHT_DONE);
            break;
        }
    }
    // Nothing proposed, nothing converted: the ready text in place of "Working...".
    if (!asked && record.updates == 0) core::ShowStatusString(0, res::IDS_READY);
}

// Spline smoothing with each ID's first polyline found by a scan.
void PlainSmooth(vector::PolylineArray& a, const std::vector<int32_t>& selected, PlainRecord& record) {
    if (selected.empty()) return;
    core::ShowStatusString(0, res::IDS_WORKING);
    const vector::CPolyGeometry geometry;
    for (const int32_t id : selected) {
        vector::CPolyline* found = nullptr;
        for (const auto& p : a)
            if (p->m_nID == id) {
                found = p.get();
                break;
            }
        if (!found) continue;
        record.rects.push_back(WidenedBox(*found));
        geometry.BezierSmooth(*found);
        core::ShowStatusString(0, res::IDS_BEZIER_DONE);
    }
}

// Every field the writers and the display read, position by position.
void ExpectSameArrays(const vector::PolylineArray& plain, const vector::PolylineArray& fast, const std::string& label) {
    ASSERT_EQ(plain.size(), fast.size()) << label;
    for (size_t i = 0; i < plain.size(); ++i) {
        const vector::CPolyline& p = *plain[i];
        const vector::CPolyline& f = *fast[i];
        EXPECT_EQ(p.m_nID, f.m_nID) << label << " at " << i;
        EXPECT_EQ(test::VerticesOf(p), test::VerticesOf(f)) << label << " at " << i;
        EXPECT_EQ(std::make_tuple(p.m_nNodes, p.m_dLength, p.m_dLabelX, p.m_dLabelY),
                  std::make_tuple(f.m_nNodes, f.m_dLength, f.m_dLabelX, f.m_dLabelY))
            << label << " at " << i;
        EXPECT_EQ(std::make_tuple(p.m_dMinX, p.m_dMinY, p.m_dMaxX, p.m_dMaxY),
                  std::make_tuple(f.m_dMinX, f.m_dMinY, f.m_dMaxX, f.m_dMaxY))
            << label << " at " << i;
    }
}

void ExpectSameRecords(const HeadlessPlatform& plain, const HeadlessPlatform& fast, const std::string& label) {
    ASSERT_EQ(plain.Events().size(), fast.Events().size()) << label;
    for (size_t i = 0; i < plain.Events().size(); ++i) {
        const auto& p = plain.Events()[i];
        const auto& f = fast.Events()[i];
        EXPECT_EQ(std::make_tuple(p.type, p.text, p.value1, p.value2), std::make_tuple(f.type, f.text, f.value1, f.value2))
            << label << " event " << i;
    }
}

std::vector<Rect> AsTuples(const std::vector<CRastoView::ViewRect>& rects) {
    std::vector<Rect> out;
    for (const auto& r : rects) out.emplace_back(r.left, r.top, r.right, r.bottom);
    return out;
}

class EditScanDiff : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedTolerance = AfxGetApp()->m_fStraightTolerance;
        m_savedMode = AfxGetApp()->m_nStraightMode;
    }
    void TearDown() override {
        AfxGetApp()->m_fStraightTolerance = m_savedTolerance;
        AfxGetApp()->m_nStraightMode = m_savedMode;
    }

    // A random selection: IDs the document has, repeated ones, and IDs nobody has.
    static std::vector<int32_t> RandomSelection(std::mt19937& rng, int count, int maxId) {
        std::uniform_int_distribution<int> id(-1, maxId + 2), length(0, count);
        std::vector<int32_t> selected(static_cast<size_t>(length(rng)));
        for (int32_t& s : selected) s = id(rng);
        return selected;
    }
    static std::vector<MessageBoxAnswer> RandomAnswers(std::mt19937& rng, int count) {
        std::discrete_distribution<int> pick({6, 3, 1});  // mostly Yes, sometimes No, rarely Cancel
        const MessageBoxAnswer kinds[] = {MessageBoxAnswer::Yes, MessageBoxAnswer::No, MessageBoxAnswer::Cancel};
        std::vector<MessageBoxAnswer> answers(static_cast<size_t>(count));
        for (MessageBoxAnswer& a : answers) a = kinds[pick(rng)];
        return answers;
    }

private:
    float m_savedTolerance = 0.0f;
    int16_t m_savedMode = 0;
};

TEST_F(EditScanDiff, StraightenMatchesTheScanInBothModes) {
    const float tolerances[] = {0.0f, 5.0f, 30.0f, 360.0f};
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        std::mt19937 rng(seed);
        const int count = 1 + static_cast<int>(rng() % 30);
        const std::vector<LineSpec> lines = RandomLines(rng, count);
        const std::vector<int32_t> selected = RandomSelection(rng, 2 * count, count / 2 + 2);
        const std::vector<MessageBoxAnswer> answers = RandomAnswers(rng, 3 * count + 1);
        const bool forced = seed % 3 == 0;
        const float tolerance = tolerances[seed % 4];
        const std::string label = "seed " + std::to_string(seed) + (forced ? " forced" : " program decides");
        AfxGetApp()->m_nStraightMode = forced ? 1 : 2;
        AfxGetApp()->m_fStraightTolerance = tolerance;

        HeadlessPlatform plainPlatform;
        vector::PolylineArray plain;
        Fill(plain, lines);
        PlainRecord record;
        {
            core::ScopedPlatform installed(plainPlatform);
            for (MessageBoxAnswer a : answers) plainPlatform.QueueAnswer(a);
            PlainStraighten(plain, selected, forced, tolerance, record);
        }

        HeadlessPlatform fastPlatform;
        core::ScopedPlatform installed(fastPlatform);
        for (MessageBoxAnswer a : answers) fastPlatform.QueueAnswer(a);
        CRastoDoc doc;
        Fill(doc, lines);
        rastovec::testing::RecordingView view(doc), other(doc);
        view.m_selectedIds = selected;
        view.OnPolyToStraight();

        ExpectSameRecords(plainPlatform, fastPlatform, label);
        ExpectSameArrays(plain, doc.m_polylines, label);
        EXPECT_EQ(AsTuples(view.m_rects), record.rects) << label;
        EXPECT_EQ(other.m_nUpdates, record.updates) << label;
        EXPECT_EQ(view.m_selectedIds, selected) << label;
        // The index answers for the straightened array as a scan would.
        for (int32_t id = -1; id <= count / 2 + 3; ++id) {
            const vector::CPolyline* first = nullptr;
            for (const auto& p : doc.m_polylines)
                if (p->m_nID == id) {
                    first = p.get();
                    break;
                }
            EXPECT_EQ(doc.FindPolylineById(id), first) << label << " id " << id;
        }
        if (::testing::Test::HasFailure()) break;
    }
}

TEST_F(EditScanDiff, SplineSmoothingMatchesTheScan) {
    for (uint32_t seed = 1; seed <= 150; ++seed) {
        std::mt19937 rng(seed);
        const int count = 1 + static_cast<int>(rng() % 30);
        std::vector<LineSpec> lines = RandomLines(rng, count);
        // Longer lines too, so that windows of 50 vertices come up.
        if (seed % 5 == 0) {
            LineSpec longLine{lines.front().id, {}};
            for (int v = 0; v < 120; ++v) longLine.vertices.emplace_back(v, (v * 7) % 11);
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(rng() % lines.size()), longLine);
        }
        const std::vector<int32_t> selected = RandomSelection(rng, 2 * count, count / 2 + 2);
        const std::string label = "seed " + std::to_string(seed);

        HeadlessPlatform plainPlatform;
        vector::PolylineArray plain;
        Fill(plain, lines);
        PlainRecord record;
        {
            core::ScopedPlatform installed(plainPlatform);
            PlainSmooth(plain, selected, record);
        }

        HeadlessPlatform fastPlatform;
        core::ScopedPlatform installed(fastPlatform);
        CRastoDoc doc;
        Fill(doc, lines);
        rastovec::testing::RecordingView view(doc);
        view.m_selectedIds = selected;
        view.OnSplineSmooth();

        ExpectSameRecords(plainPlatform, fastPlatform, label);
        ExpectSameArrays(plain, doc.m_polylines, label);
        EXPECT_EQ(AsTuples(view.m_rects), record.rects) << label;
        if (::testing::Test::HasFailure()) break;
    }
}

TEST_F(EditScanDiff, DeleteSelectedMatchesRemovingEachIdInTurn) {
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        std::mt19937 rng(seed);
        const int count = 1 + static_cast<int>(rng() % 30);
        const std::vector<LineSpec> lines = RandomLines(rng, count);
        const std::vector<int32_t> selected = RandomSelection(rng, 2 * count, count / 2 + 2);
        const std::string label = "seed " + std::to_string(seed);

        HeadlessPlatform platform;
        core::ScopedPlatform installed(platform);
        CRastoDoc plain, fast;
        Fill(plain, lines);
        Fill(fast, lines);
        plain.m_nLastFeatureId = fast.m_nLastFeatureId = count;
        for (const int32_t id : selected) plain.RemovePolylineById(id);
        rastovec::testing::RecordingView view(fast);
        view.m_selectedIds = selected;
        view.OnDeleteSelected();  // the platform answers Yes

        ExpectSameArrays(plain.m_polylines, fast.m_polylines, label);
        EXPECT_EQ(plain.m_nLastFeatureId, fast.m_nLastFeatureId) << label;
        if (!selected.empty()) {
            EXPECT_TRUE(view.m_selectedIds.empty()) << label;
        }
        if (::testing::Test::HasFailure()) break;
    }
}

}  // namespace
}  // namespace rastovec::app
