// CRastoDoc's lookups by feature ID against a scan of the array, after every step of a table
// of edit sequences: traced and given IDs, rising, falling and repeated; removals one by one
// and many at once; slots marked and swept; straightening, smoothing and deleting from a
// view; an ARC file appended or opened in place of the polylines; a picture vectorised.
#include "tests/support/recording_view.h"
#include "app/rasto_app.h"
#include "app/vector_file_commands.h"
#include "core/headless_platform.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace rastovec::app {
namespace {

// What a step works on. `marked` holds the polylines marked and not yet swept: every step
// that removes polylines sweeps first and empties it.
struct Context {
    CRastoDoc& doc;
    CRastoView& view;
    std::set<const vector::CPolyline*> marked;
};
using Step = std::function<void(Context&)>;

vector::PointBuffer Line(double x, double y, int vertices) {
    vector::PointBuffer b;
    for (int i = 0; i < vertices; ++i) b.Add(x + i, y + (i % 2));
    return b;
}

Step Traced(int count) {
    return [count](Context& c) {
        CRastoDoc& doc = c.doc;
        for (int i = 0; i < count; ++i) doc.AddPolyline(Line(i, 3 * i, 3).View());
    };
}
Step Given(std::vector<int32_t> ids) {
    return [ids](Context& c) {
        for (const int32_t id : ids) c.doc.AddPolylineWithId(id, Line(id, 2, 4).View());
    };
}
Step Empty(int32_t id) {
    return [id](Context& c) { c.doc.AppendPolyline(std::make_unique<vector::CPolyline>(id, vector::PointList{})); };
}
Step Remove(int32_t id) {
    return [id](Context& c) {
        c.doc.RemovePolylineById(id);
        c.marked.clear();
    };
}
Step RemoveMany(std::vector<int32_t> ids) {
    return [ids](Context& c) {
        c.doc.RemovePolylinesById(ids);
        c.marked.clear();
    };
}
Step Clear() {
    return [](Context& c) {
        c.doc.ClearPolylines();
        c.marked.clear();
    };
}
// Marks a slot the way straightening does: the polyline loses its vertices and its slot goes at
// the sweep.
Step Mark(size_t position) {
    return [position](Context& c) {
        c.doc.m_polylines[position]->Vertices().clear();
        c.doc.MarkPolylineRemoved(position);
        c.marked.insert(c.doc.m_polylines[position].get());
    };
}
Step Sweep() {
    return [](Context& c) {
        c.doc.SweepMarkedPolylines();
        c.marked.clear();
    };
}
Step Straighten(int16_t mode, std::vector<int32_t> selected) {
    return [mode, selected](Context& c) {
        AfxGetApp()->m_nStraightMode = mode;
        c.view.m_selectedIds = selected;
        c.view.OnPolyToStraight();
        c.marked.clear();
    };
}
Step Smooth(std::vector<int32_t> selected) {
    return [selected](Context& c) {
        c.view.m_selectedIds = selected;
        c.view.OnSplineSmooth();
    };
}
Step DeleteSelected(std::vector<int32_t> selected) {
    return [selected](Context& c) {
        c.view.m_selectedIds = selected;
        c.view.OnDeleteSelected();
        c.marked.clear();
    };
}
// An ARC file of these IDs, appended (Read) or opened in place of the polylines (Open Vector).
Step ArcFile(std::vector<int32_t> ids, bool replace) {
    return [ids, replace](Context& c) {
        CRastoDoc& doc = c.doc;
        c.marked.clear();
        rastovec::testing::ScratchDir dir;
        std::string text;
        for (const int32_t id : ids) text += std::to_string(id) + "\n1,1\n4,5\nEND\n";
        const std::string path = (dir.Path() / "lines.arc").string();
        rastovec::testing::WriteFileText(path, text);
        if (replace) OnFileOpenVector(doc, [&](const VectorFileDialog&) { return std::optional<std::string>(path); });
        else ASSERT_EQ(ReadVectorFile(doc, path), 1);
    };
}
// A picture of three separate horizontal strokes, vectorised: the polylines are replaced by
// three traced ones, IDs 1 ... 3.
Step Vectorise() {
    return [](Context& c) {
        CRastoDoc& doc = c.doc;
        c.marked.clear();
        ASSERT_TRUE(doc.m_dibImage.Create(12, 9, 24));
        for (int y = 1; y <= 9; ++y)
            for (int x = 1; x <= 12; ++x) {
                const bool ink = y % 3 == 2 && x >= 2 && x <= 10;
                doc.m_dibImage.SetPixel(x, y, ink ? 0 : 255, ink ? 0 : 255, ink ? 0 : 255);
            }
        c.view.OnVectorise();
        ASSERT_EQ(c.view.m_nLastResult, 1);
    };
}

struct Sequence {
    const char* what;
    std::vector<Step> steps;
};

TEST(PolylineIndex, LookupsAgreeWithTheScanAfterEveryEdit) {
    core::HeadlessPlatform platform;
    core::ScopedPlatform installed(platform);
    const int16_t savedMode = AfxGetApp()->m_nStraightMode;
    const Sequence sequences[] = {
        {"traced, then one removed from the middle", {Traced(6), Remove(3), Remove(42), Traced(2)}},
        {"given IDs falling and repeated", {Given({9, 4, 9, 1}), Given({4}), Remove(9), Remove(9), Given({9})}},
        {"appends past the last ID, inside the range and repeated", {Traced(3), Given({10, 7, 3, 12}), Given({5})}},
        {"many removed at once, repeats and missing IDs", {Given({5, 2, 5, 7, 5, 2}), RemoveMany({5, 2, 5, 99, 7}), Given({5})}},
        {"polylines without vertices", {Empty(4), Given({4, 6}), Empty(6), Remove(4), Empty(1)}},
        {"marked slots are passed over until the sweep", {Given({3, 1, 3, 2}), Mark(0), Given({3}), Mark(3), Given({2}), Sweep(), Given({3})}},
        {"removal sweeps the marks first", {Given({1, 2, 3, 2}), Mark(1), Remove(2), Given({2})}},
        {"cleared and refilled", {Traced(4), Clear(), Given({8, 8}), Traced(2)}},
        {"straightened, forced, with repeats", {Traced(5), Given({2}), Straighten(1, {2, 4, 2, 2, 77}), Given({4}), Remove(4)}},
        {"straightened, the program deciding", {Traced(4), Empty(3), Straighten(2, {3, 1, 3}), Smooth({1, 3, 4})}},
        {"deleted from the view", {Traced(6), Given({2}), DeleteSelected({2, 6, 2, 2}), Traced(1)}},
        {"an ARC file appended", {Traced(3), ArcFile({7, 2, 7, 1}, false), Remove(7)}},
        {"an ARC file opened in place of the polylines", {Traced(3), Smooth({1}), ArcFile({5, 3}, true), Given({4})}},
        {"vectorised over given IDs", {Given({30, 2, 2}), Smooth({2}), Vectorise(), Given({2}), Remove(1)}},
    };
    for (const Sequence& sequence : sequences) {
        CRastoDoc doc;
        rastovec::testing::RecordingView view(doc);
        Context context{doc, view, {}};
        for (size_t s = 0; s < sequence.steps.size(); ++s) {
            sequence.steps[s](context);
            for (int32_t id = -1; id <= 100; ++id) {
                const vector::CPolyline* first = nullptr;
                for (const auto& p : doc.m_polylines)
                    if (p->m_nID == id && context.marked.count(p.get()) == 0) {
                        first = p.get();
                        break;
                    }
                ASSERT_EQ(doc.FindPolylineById(id), first) << sequence.what << ", step " << s << ", id " << id;
            }
        }
    }
    AfxGetApp()->m_nStraightMode = savedMode;
}

}  // namespace
}  // namespace rastovec::app
