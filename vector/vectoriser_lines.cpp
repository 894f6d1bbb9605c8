// CVectoriser's line operations: starting, extending, forking, closing and joining line
// pieces at the current pixel, and VecWriteLine with its walk, step and emit rules.
#include "vector/vectoriser.h"

#include "core/shell.h"

namespace rastovec::vector {

namespace {
// Warnings of inconsistent open ends; the scan goes on after each.
constexpr const char* kExtendFrontTaken = "WARNING! extend_lines: p front pointer not NULL!";
constexpr const char* kExtendBackTaken = "WARNING! extend_lines: q back pointer not NULL!";
constexpr const char* kExtendMissing = "WARNING! extend line:  p is NULL\n";
constexpr const char* kJoinFrontTaken = "join_lines: p front pointer not NULL!";
constexpr const char* kJoinQFrontTaken = "join_lines: q front pointer not NULL!";
constexpr const char* kHalfLoop = "VecWriteLine: found half a loop!\n";
// An end missing where a close or a join needs it: the end that did arrive is closed here.
constexpr const char* kCloseMissing = "WARNING! close_line: end is NULL!";
constexpr const char* kJoinPMissing = "WARNING! join_lines: p is NULL!";
constexpr const char* kJoinQMissing = "WARNING! join_lines: q is NULL!";
}  // namespace

void CVectoriser::Warn(const char* text) const { m_progress.Report(core::Message{0, text}); }

void CVectoriser::Place(TraceNode* node) const {
    node->row = nRow - 1;
    node->col = nCol - 1;
}

TraceNode* CVectoriser::StartLine() {
    TraceNode* s = m_nodes.New(nRow - 1, nCol - 1);
    TraceNode* e = m_nodes.New(nRow - 1, nCol - 1);
    s->back = s;
    s->front = e;
    e->back = s;
    return e;
}

void CVectoriser::ForkLine(TraceNode** b, TraceNode** c) {
    TraceNode* a = m_nodes.New(nRow - 1, nCol - 1);
    *b = m_nodes.New(nRow - 1, nCol - 1);
    *c = m_nodes.New(nRow - 1, nCol - 1);
    a->front = *b;
    a->back = *c;
    (*b)->back = a;
    (*c)->back = a;
}

void CVectoriser::CloseEnd(TraceNode* end) {
    if (!end) {
        Warn(kCloseMissing);
        return;
    }
    Place(end);
    end->front = end;
    VecWriteLine(end);
}

void CVectoriser::ExtendLines(TraceNode* p, TraceNode* r) {
    if (!p) {
        Warn(kExtendMissing);
        p = StartLine();
    }
    Place(p);
    if (p->front) {
        Warn(kExtendFrontTaken);
        return;
    }
    p->front = r;
    if (r->back) {
        Warn(kExtendBackTaken);
        return;
    }
    r->back = p;
}

void CVectoriser::JoinLines(TraceNode* p, TraceNode* q) {
    if (!p || !q) {
        Warn(p ? kJoinQMissing : kJoinPMissing);
        if (p || q) CloseEnd(p ? p : q);
        return;
    }
    Place(p);
    if (p->front) {
        Warn(kJoinFrontTaken);
        return;
    }
    p->front = q->back;
    if (q->front) {
        Warn(kJoinQFrontTaken);
        return;
    }
    // The node behind q now links to p instead; q leaves the line. (A q without a node behind
    // it leaves nothing to relink.)
    if (TraceNode* behind = q->back) {
        if (behind->front == q) behind->front = p;
        else behind->back = p;
    }
    m_nodes.Release(q);
    VecWriteLine(p);
}

void CVectoriser::VecWriteLine(TraceNode* t) {
    if (!t) return;
    if (IsTerminated(t)) {
        const int32_t d = IsTypeOneEnd(t) ? 1 : 2;
        const Walked w = Walk(t, d);
        if (w.how != WalkEnd::Open) Emit(t, d, w.steps);
        return;
    }
    const Walked forward = Walk(t, 2);
    if (forward.how == WalkEnd::Open) return;
    if (forward.how == WalkEnd::Loop) {
        Emit(t, 2, forward.steps);
        return;
    }
    const Walked backward = Walk(t, 1);
    if (backward.how == WalkEnd::Open) return;
    if (backward.how == WalkEnd::Loop) {
        Warn(kHalfLoop);
        return;
    }
    TraceNode* e = backward.node;
    Emit(e, IsTypeOneEnd(e) ? 1 : 2, forward.steps + backward.steps);
}

// One step along the line in the current walk direction; null when the link is missing (a
// node already given back counts as missing). Arriving at a node whose link in the same
// direction points back at us means the links run the other way from here on.
TraceNode* CVectoriser::Step(TraceNode* p) {
    if (nWalkDirection == 2) {
        TraceNode* q = p->front;
        if (!q || NodePool::IsReleased(q)) return nullptr;
        if (q->front == p) nWalkDirection = 1;
        return q;
    }
    TraceNode* q = p->back;
    if (!q || NodePool::IsReleased(q)) return nullptr;
    if (q->back == p) nWalkDirection = 2;
    return q;
}

// Steps from s until it comes back to s (a loop), a link is missing (open) or a terminated end
// is reached. A proper line has no more steps than there are nodes; a walk that goes on longer
// circles in links that do not lead back to s, and counts as open.
CVectoriser::Walked CVectoriser::Walk(TraceNode* s, int32_t d) {
    nWalkDirection = d;
    const size_t limit = m_nodes.Live();
    int32_t steps = 0;
    TraceNode* p = s;
    for (;;) {
        TraceNode* q = Step(p);
        ++steps;
        if (!q) return {WalkEnd::Open, steps, nullptr};
        if (q == s) return {WalkEnd::Loop, steps, q};
        if (IsTerminated(q)) return {WalkEnd::End, steps, q};
        if (static_cast<size_t>(steps) > limit) return {WalkEnd::Open, steps, nullptr};
        p = q;
    }
}

// Collects the n + 1 points of the line from s in direction d, hands them to the sink and gives
// the line's nodes back. A line whose walk breaks off early is dropped and its nodes kept.
void CVectoriser::Emit(TraceNode* s, int32_t d, int32_t n) {
    m_points.x.clear();
    m_points.y.clear();
    m_visited.clear();
    nWalkDirection = d;
    TraceNode* node = s;
    for (int32_t i = 0;; ++i) {
        m_points.Add(node->col, node->row);
        m_visited.push_back(node);
        if (i == n) break;
        node = Step(node);
        if (!node) return;
    }
    m_sink.WriteLine(m_points);
    for (TraceNode* v : m_visited) m_nodes.Release(v);
}

}  // namespace rastovec::vector
