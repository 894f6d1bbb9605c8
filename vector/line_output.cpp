// Line output: smoothing, chord reduction with compaction, statistics.
#include "vector/line_output.h"

#include "core/parallel.h"

#include <atomic>
#include <cmath>
#include <new>
#include <cstdlib>
#include <utility>
#include <vector>

namespace rastovec::vector {

namespace {
// Chords shorter than this count as having no length.
constexpr double kMinChord = 0.00001;
// Reduction marks a removed point by this x; compaction drops every x below kMarkLimit.
constexpr double kRemovedMark = -10000.0;
constexpr double kMarkLimit = -9999.0;
constexpr double kThird = 0.3333333333333333;

LinePoint At(const PointBuffer& points, size_t i) { return {points.x[i], points.y[i]}; }

// The chord test on the window (b, c): passes when every interior point is within t of the
// chord and their mean signed offset per segment within t / 3; a passing test marks the
// interior points removed. A chord without length fails.
bool ChordTest(PointBuffer& points, size_t b, size_t c, double t) {
    if (b >= c || c == b + 1) return true;
    const double dx = points.x[c] - points.x[b];
    const double dy = points.y[c] - points.y[b];
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length <= kMinChord) return false;
    double sum = 0.0;
    for (size_t j = b + 1; j < c; ++j) {
        const double d = (dx * (points.y[j] - points.y[b]) - dy * (points.x[j] - points.x[b])) / length;
        sum += d;
        if (std::fabs(d) > t) return false;
    }
    if (std::fabs(sum) / static_cast<double>(c - b) > t * kThird) return false;
    for (size_t j = b + 1; j < c; ++j) points.x[j] = kRemovedMark;
    return true;
}

// Reduces the span (s, e) and the spans its passing window leaves on either side. The spans
// are worked through a stack rather than by recursion, so a line of many points cannot run the
// stack out; the order does not matter, because a test only reads points strictly inside its
// own span, which no other span marks.
void ReduceSpans(PointBuffer& points, size_t first, size_t last, double t) {
    std::vector<std::pair<size_t, size_t>> spans{{first, last}};
    while (!spans.empty()) {
        const auto [s, e] = spans.back();
        spans.pop_back();
        size_t b = s;
        size_t c = e;
        while (!ChordTest(points, b, c, t)) {
            if ((c - b) % 2 == 1) ++b;
            else --c;
        }
        if (c < e) spans.emplace_back(c, e);
        if (s < b) spans.emplace_back(s, b);
    }
}

// Drops the marked points, keeping the order of the others; returns the number dropped.
int32_t Compact(PointBuffer& points) {
    size_t kept = 0;
    for (size_t i = 0; i < points.x.size(); ++i) {
        if (points.x[i] < kMarkLimit) continue;
        points.x[kept] = points.x[i];
        points.y[kept] = points.y[i];
        ++kept;
    }
    const auto removed = static_cast<int32_t>(points.x.size() - kept);
    points.x.resize(kept);
    points.y.resize(kept);
    return removed;
}
// ReduceLine on each piece alone, so that every piece's end points stay; the pieces' indices
// are moved to where their points are after the compaction.
int32_t ReducePieces(PointBuffer& points, double tolerance, std::vector<CurvePiece>& pieces) {
    if (points.x.size() < 3) return 0;
    for (const CurvePiece& piece : pieces)
        if (piece.nLast > piece.nFirst + 1)
            ReduceSpans(points, static_cast<size_t>(piece.nFirst), static_cast<size_t>(piece.nLast), tolerance);
    // A piece's end is never marked, so its new index is the count of kept points before it.
    std::vector<int32_t> kept(points.x.size());
    int32_t count = 0;
    for (size_t i = 0; i < points.x.size(); ++i) {
        kept[i] = count;
        if (points.x[i] >= kMarkLimit) ++count;
    }
    for (CurvePiece& piece : pieces) {
        piece.nFirst = kept[static_cast<size_t>(piece.nFirst)];
        piece.nLast = kept[static_cast<size_t>(piece.nLast)];
    }
    return Compact(points);
}
}  // namespace

double SignedDistance(const LinePoint& a, const LinePoint& b, const LinePoint& c) {
    const double dx = c.x - a.x;
    const double dy = c.y - a.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length > kMinChord) return (dx * (b.y - a.y) - dy * (b.x - a.x)) / length;
    const double ex = b.x - a.x;
    const double ey = b.y - a.y;
    return std::sqrt(ex * ex + ey * ey);
}

void MovePointToDistance(double d, const LinePoint& a, LinePoint& p, const LinePoint& c) {
    const double dx = c.x - a.x;
    const double dy = c.y - a.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length > kMinChord) {
        const double ux = dx / length;
        const double uy = dy / length;
        const double g = p.x * ux + p.y * uy;      // projection of p on the chord's direction
        const double f = a.x * -uy + a.y * ux + d;  // offset of the chord along the normal, plus d
        p = {g * ux - f * uy, g * uy + f * ux};
        return;
    }
    const double ex = p.x - a.x;
    const double ey = p.y - a.y;
    const double r = std::sqrt(ex * ex + ey * ey);
    // With p on a there is no ray to move along; p stays where it is, on a.
    if (std::fabs(d) < 0.000001 || r == 0.0) {
        p = a;
        return;
    }
    const double scale = std::fabs(d) / r;
    p = {a.x + ex * scale, a.y + ey * scale};
}

void SmoothLine(PointBuffer& points) {
    const size_t n = points.x.size();
    if (n < 4) return;
    // Deviations of the interior points; the end points count as 0.
    std::vector<double> m(n, 0.0);
    for (size_t i = 1; i + 1 < n; ++i) m[i] = SignedDistance(At(points, i - 1), At(points, i), At(points, i + 1));
    const PointBuffer before = points;
    for (size_t i = 1; i + 1 < n; ++i) {
        const double prev = m[i - 1];
        const double next = m[i + 1];
        const bool spike = (m[i] > 0 && prev <= 0 && next <= 0) || (m[i] < 0 && prev >= 0 && next >= 0);
        if (!spike) continue;
        LinePoint p = At(before, i);
        MovePointToDistance(m[i] * 0.5, At(before, i - 1), p, At(before, i + 1));
        points.x[i] = p.x;
        points.y[i] = p.y;
    }
}

int32_t ReduceLine(PointBuffer& points, double tolerance) {
    if (points.x.size() < 3) return 0;
    ReduceSpans(points, 0, points.x.size() - 1, tolerance);
    return Compact(points);
}

PreparedLine PrepareLine(PointBuffer& points, const LineOutputOptions& options, bool bFitArcs) {
    PreparedLine prepared;
    if (options.bSmooth) SmoothLine(points);
    if (options.dArcTolerance > 0.0 && bFitArcs) {
        ArcFitOptions fit;
        fit.dTolerance = options.dArcTolerance;
        prepared.pieces = FitArcs(points, fit);
        if (prepared.pieces.size() == 1 && prepared.pieces.front().kind == PieceKind::Line) prepared.pieces.clear();
    }
    if (options.bReduce) {
        prepared.nSaved = prepared.pieces.empty() ? ReduceLine(points, options.dTolerance)
                                                  : ReducePieces(points, options.dTolerance, prepared.pieces);
    }
    return prepared;
}

void AddPreparedLine(const PointBuffer& points, const PreparedLine& prepared, const LineOutputOptions& options,
                     int32_t& nLinesRemaining, int32_t& nLinesSaved, const AddPolylineFn& addPolyline,
                     const AddCurvesFn& addCurves) {
    nLinesSaved += prepared.nSaved;
    nLinesRemaining += static_cast<int32_t>(points.x.size()) - 1;
    const int added = addPolyline ? addPolyline(points.View()) : 0;
    if (added && !prepared.pieces.empty()) {
        auto curves = std::make_unique<PolylineCurves>();
        curves->pieces = ReversedPieces(prepared.pieces, static_cast<int32_t>(points.x.size()));
        curves->dTolerance = options.dArcTolerance;
        addCurves(std::move(curves));
    }
}

int WriteLine(PointBuffer& points, const LineOutputOptions& options, int32_t& nLinesRemaining,
              int32_t& nLinesSaved, const AddPolylineFn& addPolyline, const AddCurvesFn& addCurves) {
    const PreparedLine prepared = PrepareLine(points, options, static_cast<bool>(addCurves));
    AddPreparedLine(points, prepared, options, nLinesRemaining, nLinesSaved, addPolyline, addCurves);
    return 1;
}

void CLineOutput::WriteLines(std::vector<PointBuffer>& lines) {
    const LineOutputOptions options = m_options();
    const bool fitArcs = static_cast<bool>(m_addCurves);
    std::vector<PreparedLine> prepared(lines.size());
    // A line's work needs memory of its own: a thread that cannot have it says so after all
    // have finished, on the calling thread.
    std::atomic<bool> failed{false};
    core::ParallelFor(0, static_cast<int64_t>(lines.size()), 64, [&](int64_t from, int64_t to) {
        try {
            for (int64_t i = from; i < to; ++i)
                prepared[static_cast<size_t>(i)] = PrepareLine(lines[static_cast<size_t>(i)], options, fitArcs);
        } catch (const std::bad_alloc&) {
            failed = true;
        }
    });
    if (failed) throw std::bad_alloc();
    for (size_t i = 0; i < lines.size(); ++i)
        AddPreparedLine(lines[i], prepared[i], options, *m_pLinesRemaining, *m_pLinesSaved, m_addPolyline, m_addCurves);
}

}  // namespace rastovec::vector
