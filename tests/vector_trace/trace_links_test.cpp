// The tracer's line operations driven directly: ends missing where a close or a join needs
// them, links already taken, a walk that finds half a loop, and links that circle without
// coming back (which must end, not hang).
#include "core/window_progress.h"
#include "trace_fixtures.h"

#include <gtest/gtest.h>

namespace rastovec::vector::testing {
namespace {

using Ev = core::HeadlessPlatform::EventType;

// Records the lines the tracer writes, in its own order (last end closed first).
class RecordingSink : public TracedLineSink {
public:
    std::vector<Points> lines;
    void WriteLine(PointBuffer& points) override {
        Points p;
        for (size_t i = 0; i < points.x.size(); ++i) p.emplace_back(points.x[i], points.y[i]);
        lines.push_back(std::move(p));
    }
};

class TraceLinks : public ::testing::Test {
protected:
    core::HeadlessPlatform platform;
    core::ScopedPlatform installed{platform};
    RecordingSink sink;
    core::WindowProgress progress;
    CVectoriser tracer{sink, progress};
    std::vector<std::string> Messages() const { return platform.TextsOf(Ev::MessageBox); }
};

TEST_F(TraceLinks, StartThenCloseWritesTheLineAndGivesItsNodesBack) {
    tracer.SetPosition(1, 1);
    TraceNode* end = tracer.StartLine();
    tracer.SetPosition(3, 4);
    tracer.CloseEnd(end);
    EXPECT_EQ(sink.lines, (std::vector<Points>{{{3, 2}, {0, 0}}}));
    EXPECT_EQ(tracer.Nodes().Live(), 0u);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(TraceLinks, CloseWithoutAnEndWarnsAndWritesNothing) {
    tracer.SetPosition(2, 2);
    tracer.CloseEnd(nullptr);
    EXPECT_EQ(Messages(), std::vector<std::string>{"WARNING! close_line: end is NULL!"});
    EXPECT_TRUE(sink.lines.empty());
}

TEST_F(TraceLinks, JoinMissingOneEndClosesTheOtherThere) {
    tracer.SetPosition(1, 1);
    TraceNode* a = tracer.StartLine();
    tracer.SetPosition(1, 8);
    TraceNode* b = tracer.StartLine();
    tracer.SetPosition(4, 3);
    tracer.JoinLines(nullptr, a);
    tracer.SetPosition(5, 6);
    tracer.JoinLines(b, nullptr);
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"WARNING! join_lines: p is NULL!", "WARNING! join_lines: q is NULL!"}));
    EXPECT_EQ(sink.lines, (std::vector<Points>{{{2, 3}, {0, 0}}, {{5, 4}, {7, 0}}}));
    tracer.JoinLines(nullptr, nullptr);
    EXPECT_EQ(Messages().size(), 3u);
    EXPECT_EQ(sink.lines.size(), 2u);
}

TEST_F(TraceLinks, ExtendWithoutAnEndStartsOneAtThePixel) {
    tracer.SetPosition(2, 3);
    TraceNode* r = tracer.Nodes().New(1, 2);
    tracer.ExtendLines(nullptr, r);
    EXPECT_EQ(Messages(), std::vector<std::string>{"WARNING! extend line:  p is NULL\n"});
    tracer.SetPosition(5, 3);
    tracer.CloseEnd(r);
    // The started end and the node that stood in for the missing end share the pixel.
    EXPECT_EQ(sink.lines, (std::vector<Points>{{{2, 4}, {2, 1}, {2, 1}}}));
}

TEST_F(TraceLinks, ExtendOntoATakenLinkWarnsAndLinksNothing) {
    tracer.SetPosition(1, 1);
    TraceNode* p = tracer.StartLine();
    TraceNode* taken = tracer.Nodes().New(0, 0);
    p->front = taken;
    TraceNode* r = tracer.Nodes().New(0, 1);
    tracer.ExtendLines(p, r);
    EXPECT_EQ(Messages(), std::vector<std::string>{"WARNING! extend_lines: p front pointer not NULL!"});
    EXPECT_EQ(r->back, nullptr);

    TraceNode* q = tracer.StartLine();
    TraceNode* r2 = tracer.Nodes().New(0, 1);
    r2->back = taken;
    tracer.ExtendLines(q, r2);
    EXPECT_EQ(Messages().back(), "WARNING! extend_lines: q back pointer not NULL!");
    EXPECT_EQ(q->front, r2);
}

TEST_F(TraceLinks, JoinOntoTakenLinksWarnsAndStops) {
    tracer.SetPosition(1, 1);
    TraceNode* p = tracer.StartLine();
    TraceNode* q = tracer.StartLine();
    p->front = p;
    tracer.JoinLines(p, q);
    EXPECT_EQ(Messages(), std::vector<std::string>{"join_lines: p front pointer not NULL!"});
    p->front = nullptr;
    q->front = q;
    tracer.JoinLines(p, q);
    EXPECT_EQ(Messages().back(), "join_lines: q front pointer not NULL!");
    EXPECT_TRUE(sink.lines.empty());
}

TEST_F(TraceLinks, HalfALoopIsReportedAndNotWritten) {
    // t runs forward to a terminated end, but backward straight back to itself.
    NodePool& nodes = tracer.Nodes();
    TraceNode* t = nodes.New(0, 0);
    TraceNode* e = nodes.New(0, 1);
    TraceNode* a = nodes.New(1, 0);
    t->front = e;
    e->back = t;
    e->front = e;
    t->back = a;
    a->back = t;
    a->front = t;
    tracer.VecWriteLine(t);
    EXPECT_EQ(Messages(), std::vector<std::string>{"VecWriteLine: found half a loop!\n"});
    EXPECT_TRUE(sink.lines.empty());
}

TEST_F(TraceLinks, LinksCirclingAwayFromTheStartEndTheWalk) {
    // t -> x <-> y: a walk from t circles between x and y and never comes back.
    NodePool& nodes = tracer.Nodes();
    TraceNode* t = nodes.New(0, 0);
    TraceNode* x = nodes.New(0, 1);
    TraceNode* y = nodes.New(0, 2);
    TraceNode* s = nodes.New(1, 0);
    s->back = s;  // a terminated end behind t
    s->front = t;
    t->back = s;
    t->front = x;
    x->front = y;
    x->back = y;
    y->front = x;
    y->back = x;
    tracer.VecWriteLine(t);
    EXPECT_TRUE(sink.lines.empty());
    EXPECT_TRUE(Messages().empty());
}

TEST_F(TraceLinks, ForkedLineClosedAtBothEndsRunsThroughTheForkVertex) {
    tracer.SetPosition(1, 3);
    TraceNode* b = nullptr;
    TraceNode* c = nullptr;
    tracer.ForkLine(&b, &c);
    tracer.SetPosition(1, 5);
    tracer.CloseEnd(b);
    EXPECT_TRUE(sink.lines.empty());  // c is still open
    tracer.SetPosition(4, 1);
    tracer.CloseEnd(c);
    EXPECT_EQ(sink.lines, (std::vector<Points>{{{0, 3}, {2, 0}, {4, 0}}}));
    EXPECT_EQ(tracer.Nodes().Live(), 0u);
}

}  // namespace
}  // namespace rastovec::vector::testing
