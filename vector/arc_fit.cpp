// Arc fitting. A line is first broken where it strays more than the tolerance from its chords
// (Douglas-Peucker); arcs then grow greedily over those breaks and point by point beyond the
// last, each run's circle fitted by Kasa's algebraic method and refined by Gauss-Newton on
// the geometric distances (a least-squares fit of every point, which the noise of a traced
// line averages out of better than a fit through its two ends). A closed line is first tried
// as a whole circle the same way.
#include "vector/arc_fit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace rastovec::vector {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
// Smaller "circles" are a few pixels of a blob, not a drawn curve.
constexpr double kMinRadius = 2.0;
// The fewest points an arc or circle is fitted to.
constexpr int32_t kMinPoints = 6;
// A shorter arc is a bend where lines meet, or the hook a stroke's end thins to, as often as
// a drawn arc.
constexpr double kMinArcLength = 10.0;
// Beyond this radius a circle is a straight line within rounding.
constexpr double kMaxRadius = 1e7;
// An arc may start this many points after a break (the first of them the break itself).
constexpr int32_t kStartTries = 4;
// A run whose points stray farther than this many tolerances from Kasa's circle fits none.
constexpr double kKasaSlack = 3.0;
// Gauss-Newton stops after this many steps, or once a step moves less than kStepLimit.
constexpr int kIterations = 12;
// While a run grows, a few steps from Kasa's circle, which come close enough to tell whether
// it fits; the arc kept is fitted to the end (Trimmed).
constexpr int kGrowingIterations = 3;
constexpr double kStepLimit = 1e-8;

struct Pt {
    double x, y;
};

Pt At(const PointBuffer& p, int32_t i) { return {p.x[static_cast<size_t>(i)], p.y[static_cast<size_t>(i)]}; }

// The length of (dx, dy): pixel coordinates never come near overflow, which std::hypot guards
// against at several times the cost.
double Length(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

// An angle difference brought into [-pi, pi].
double Wrapped(double a) { return std::remainder(a, kTwoPi); }

// The distance of p from the segment a-b (from a when they coincide).
double SegmentDistance(Pt p, Pt a, Pt b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    if (length2 == 0.0) return Length(p.x - a.x, p.y - a.y);
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0);
    return Length(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// The points Douglas-Peucker keeps at this tolerance, in order: both ends always, and the
// farthest point of every span that strays more than the tolerance from its chord (the first
// of equally far ones). Worked through a stack, so a long line cannot run the stack out.
std::vector<int32_t> Breaks(const PointBuffer& points, double tolerance) {
    const auto n = static_cast<int32_t>(points.x.size());
    std::vector<char> keep(static_cast<size_t>(n), 0);
    keep.front() = keep.back() = 1;
    std::vector<std::pair<int32_t, int32_t>> spans{{0, n - 1}};
    while (!spans.empty()) {
        const auto [s, e] = spans.back();
        spans.pop_back();
        double farthest = tolerance;
        int32_t at = -1;
        for (int32_t i = s + 1; i < e; ++i) {
            const double d = SegmentDistance(At(points, i), At(points, s), At(points, e));
            if (d > farthest) {
                farthest = d;
                at = i;
            }
        }
        if (at < 0) continue;
        keep[static_cast<size_t>(at)] = 1;
        spans.emplace_back(at, e);
        spans.emplace_back(s, at);
    }
    std::vector<int32_t> breaks;
    for (int32_t i = 0; i < n; ++i)
        if (keep[static_cast<size_t>(i)]) breaks.push_back(i);
    return breaks;
}

// Whether the points s ... e go round (cx, cy) one way only, by sweep in all: the angle,
// followed from point to point, never leaves the range between 0 and sweep by more than slack.
// sweep gets the angle turned from s to e.
bool Sweep(const PointBuffer& points, int32_t s, int32_t e, double cx, double cy, double slack, double* sweep) {
    // Each step's turn as the angle between the radii to its two points, already within
    // [-pi, pi].
    double px = points.x[s] - cx, py = points.y[s] - cy;
    double total = 0.0, low = 0.0, high = 0.0;
    for (int32_t i = s + 1; i <= e; ++i) {
        const double qx = points.x[i] - cx, qy = points.y[i] - cy;
        total += std::atan2(px * qy - py * qx, px * qx + py * qy);
        px = qx;
        py = qy;
        low = std::min(low, total);
        high = std::max(high, total);
    }
    *sweep = total;
    return total >= 0.0 ? low >= -slack && high <= total + slack : high <= slack && low >= total - slack;
}

// The largest distance from the circle (cx, cy, r) of the points s ... e and of the middles of
// the steps between them: the tracer joins a straight run of pixels into one step.
double Deviation(const PointBuffer& points, int32_t s, int32_t e, double cx, double cy, double r) {
    double worst = 0.0;
    for (int32_t i = s; i <= e; ++i) {
        worst = std::max(worst, std::fabs(Length(points.x[i] - cx, points.y[i] - cy) - r));
        if (i == e) break;
        const double mx = (points.x[i] + points.x[i + 1]) * 0.5, my = (points.y[i] + points.y[i + 1]) * 0.5;
        worst = std::max(worst, std::fabs(Length(mx - cx, my - cy) - r));
    }
    return worst;
}

// Solves the 3 x 3 system m x = v by Cramer's rule; false when it is singular.
bool Solve3(const double m[3][3], const double v[3], double x[3]) {
    auto det = [](const double a[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    const double d = det(m);
    if (!(std::fabs(d) > 0.0) || !std::isfinite(d)) return false;
    for (int k = 0; k < 3; ++k) {
        double c[3][3];
        std::memcpy(c, m, sizeof c);
        for (int i = 0; i < 3; ++i) c[i][k] = v[i];
        x[k] = det(c) / d;
    }
    return true;
}

struct Circle {
    double cx = 0.0, cy = 0.0, r = 0.0;
};

// The circle nearest to the points s ... e in least squares of their distances: Kasa's
// algebraic fit |p|^2 + D x + E y + F = 0 (about the points' mean, where the sums of x and y
// vanish and D, E come from a 2 x 2 system), refined by Gauss-Newton. False for points on a
// straight line, or a circle too large to tell from one.
bool FitCircle(const PointBuffer& points, int32_t s, int32_t e, double rejectAbove, int iterations, Circle* circle) {
    // Each point weighs half the steps beside it: the tracer joins a straight run of pixels
    // into one step, so the points lie dense where a line bends (as at a stroke's end) and
    // sparse along it, and unweighted the bends would pull the circle.
    std::vector<double> weights(static_cast<size_t>(e - s + 1));
    for (int32_t i = s; i <= e; ++i) {
        double w = 0.0;
        if (i > s) w += Length(points.x[i] - points.x[i - 1], points.y[i] - points.y[i - 1]);
        if (i < e) w += Length(points.x[i + 1] - points.x[i], points.y[i + 1] - points.y[i]);
        weights[static_cast<size_t>(i - s)] = w * 0.5;
    }
    auto weight = [&weights, s](int32_t i) { return weights[static_cast<size_t>(i - s)]; };
    double count = 0.0, mx = 0.0, my = 0.0;
    for (int32_t i = s; i <= e; ++i) {
        const double w = weight(i);
        count += w;
        mx += w * points.x[i];
        my += w * points.y[i];
    }
    if (!(count > 0.0)) return false;
    mx /= count;
    my /= count;
    double suu = 0, suv = 0, svv = 0, suuu = 0, suvv = 0, suuv = 0, svvv = 0;
    for (int32_t i = s; i <= e; ++i) {
        const double w = weight(i);
        const double u = points.x[i] - mx, v = points.y[i] - my;
        suu += w * u * u;
        suv += w * u * v;
        svv += w * v * v;
        suuu += w * u * u * u;
        suvv += w * u * v * v;
        suuv += w * u * u * v;
        svvv += w * v * v * v;
    }
    const double det = suu * svv - suv * suv;
    if (!(det > 1e-12 * (suu + svv) * (suu + svv))) return false;
    const double rx = -(suuu + suvv), ry = -(suuv + svvv);
    const double d = (rx * svv - ry * suv) / det;
    const double f = -(suu + svv) / count;
    const double g = (suu * ry - suv * rx) / det;
    double cx = mx - d * 0.5, cy = my - g * 0.5;
    const double r2 = (d * d + g * g) * 0.25 - f;
    if (!(r2 > 0.0)) return false;
    double r = std::sqrt(r2);
    // Points within the tolerance of a circle lie within about twice it of Kasa's circle too;
    // points farther from that fit no circle, and need no refining.
    if (Deviation(points, s, e, cx, cy, r) > rejectAbove) return false;
    for (int iteration = 0; iteration < iterations; ++iteration) {
        double jj[3][3] = {}, jr[3] = {};
        for (int32_t i = s; i <= e; ++i) {
            const double dx = points.x[i] - cx, dy = points.y[i] - cy;
            const double rho = Length(dx, dy);
            if (rho == 0.0) continue;
            const double w = weight(i);
            const double j[3] = {-dx / rho, -dy / rho, -1.0};
            const double res = rho - r;
            for (int a = 0; a < 3; ++a) {
                jr[a] -= w * j[a] * res;
                for (int b = 0; b < 3; ++b) jj[a][b] += w * j[a] * j[b];
            }
        }
        double step[3];
        if (!Solve3(jj, jr, step)) break;
        cx += step[0];
        cy += step[1];
        r += step[2];
        if (std::fabs(step[0]) + std::fabs(step[1]) + std::fabs(step[2]) < kStepLimit * (1.0 + r)) break;
    }
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r) || !(r > 0.0) || r > kMaxRadius) return false;
    *circle = {cx, cy, r};
    return true;
}

struct ArcTry {
    bool bFits = false;       // every point within the tolerance of the arc (or of a straight line)
    bool bQualifies = false;  // and the arc is one to keep: long enough, not a straight line
    CurvePiece piece;
};

// How far the points s ... e stray from their straight chord.
double Bow(const PointBuffer& points, int32_t s, int32_t e) {
    const Pt a = At(points, s), b = At(points, e);
    double bow = 0.0;
    for (int32_t i = s + 1; i < e; ++i) bow = std::max(bow, SegmentDistance(At(points, i), a, b));
    return bow;
}

// The points s ... e as the arc of circle c from the angle of s to that of e: whether they
// fit it, and whether it qualifies.
ArcTry OnArc(const PointBuffer& points, int32_t s, int32_t e, const Circle& c, double bow, const ArcFitOptions& options) {
    ArcTry result;
    if (Deviation(points, s, e, c.cx, c.cy, c.r) > options.dTolerance) return result;
    double sweep = 0.0;
    if (!Sweep(points, s, e, c.cx, c.cy, options.dTolerance / c.r, &sweep)) return result;
    if (!(std::fabs(sweep) < kTwoPi)) return result;
    result.bFits = true;
    result.piece = {PieceKind::Arc, s, e, c.cx, c.cy, c.r, std::atan2(points.y[s] - c.cy, points.x[s] - c.cx), sweep};
    const double turn = std::fabs(sweep), length = c.r * turn;
    const bool longEnough = turn >= options.dMinSweep || length >= options.dMinLength;
    // How far the arc itself bows from its chord: one that keeps within the tolerance, or
    // within a pixel, which the raster cannot tell from straight, is a straight line.
    const double sagitta = turn >= kPi ? c.r : c.r * (1.0 - std::cos(turn * 0.5));
    result.bQualifies = c.r >= kMinRadius && e - s + 1 >= kMinPoints && longEnough && length >= kMinArcLength &&
                        bow > options.dTolerance && sagitta > std::max(options.dTolerance, 1.0);
    return result;
}

// The arc of the circle nearest to the points s ... e, from the angle of s to that of e.
ArcTry FitRun(const PointBuffer& points, int32_t s, int32_t e, const ArcFitOptions& options) {
    // Within the tolerance of its chord a run is straight: it fits, to grow on, and no arc
    // of it qualifies, so no circle is fitted to it.
    const double bow = Bow(points, s, e);
    if (bow <= options.dTolerance) {
        ArcTry straight;
        straight.bFits = true;
        return straight;
    }
    Circle c;
    if (!FitCircle(points, s, e, kKasaSlack * options.dTolerance, kGrowingIterations, &c)) return {};
    return OnArc(points, s, e, c, bow, options);
}

// The longest run that fits an arc takes in the straight lines that go on from it tangentially
// (within the tolerance of the circle for sqrt(2 r t) pixels), which pull its circle outward.
// The circle is fitted again to the run without that much at its ends inside the line, and the run's ends then go back out as far as they stay within the tolerance of
// the new circle. At the line's own ends nothing is trimmed, but the circle is still fitted
// to the end. The arc as it was when the new one does not qualify.
ArcTry Trimmed(const PointBuffer& points, const ArcTry& arc, const ArcFitOptions& options) {
    const int32_t s = arc.piece.nFirst, e = arc.piece.nLast;
    const double trim = std::sqrt(2.0 * arc.piece.dRadius * options.dTolerance);
    // At the line's own ends there is nothing to take in but a stroke's end, which the
    // weighting of the fit already keeps from pulling much; only the ends inside the line
    // are trimmed.
    const bool trimStart = s > 0, trimEnd = e < static_cast<int32_t>(points.x.size()) - 1;
    int32_t s2 = s, e2 = e;
    for (double run = 0.0; trimStart && s2 < e && run < trim; ++s2) run += Length(points.x[s2 + 1] - points.x[s2], points.y[s2 + 1] - points.y[s2]);
    for (double run = 0.0; trimEnd && e2 > s && run < trim; --e2) run += Length(points.x[e2] - points.x[e2 - 1], points.y[e2] - points.y[e2 - 1]);
    if (e2 - s2 + 1 < kMinPoints) {
        s2 = s;
        e2 = e;
    }
    Circle c;
    if (!FitCircle(points, s2, e2, kKasaSlack * options.dTolerance, kIterations, &c)) return arc;
    auto off = [&](int32_t i) { return std::fabs(Length(points.x[i] - c.cx, points.y[i] - c.cy) - c.r) > options.dTolerance; };
    int32_t s3 = s, e3 = e;
    while (s3 < s2 && off(s3)) ++s3;
    while (e3 > e2 && off(e3)) --e3;
    const ArcTry trimmed = OnArc(points, s3, e3, c, Bow(points, s3, e3), options);
    return trimmed.bQualifies ? trimmed : arc;
}

// A closed line (points 0 ... n - 1, the last on the first) as one circle, or false.
bool FitRing(const PointBuffer& points, const ArcFitOptions& options, CurvePiece* piece) {
    const auto n = static_cast<int32_t>(points.x.size());
    if (n - 1 < kMinPoints) return false;
    Circle c;
    if (!FitCircle(points, 0, n - 2, kKasaSlack * options.dTolerance, kIterations, &c) || !(c.r >= kMinRadius))
        return false;
    if (Deviation(points, 0, n - 2, c.cx, c.cy, c.r) > options.dTolerance) return false;
    double sweep = 0.0;
    const double slack = options.dTolerance / c.r;
    if (!Sweep(points, 0, n - 1, c.cx, c.cy, slack, &sweep)) return false;
    if (std::fabs(std::fabs(sweep) - kTwoPi) > slack + 1e-6) return false;  // goes round once
    *piece = {PieceKind::Circle, 0, n - 1, c.cx, c.cy, c.r, std::atan2(points.y[0] - c.cy, points.x[0] - c.cx),
              sweep > 0 ? kTwoPi : -kTwoPi};
    return true;
}

// The point of the arc's circle nearest to p.
Pt OnCircle(const CurvePiece& arc, Pt p) {
    const double dx = p.x - arc.dCentreX, dy = p.y - arc.dCentreY;
    const double rho = Length(dx, dy);
    if (rho == 0.0) return {arc.dCentreX + arc.dRadius, arc.dCentreY};
    return {arc.dCentreX + dx * arc.dRadius / rho, arc.dCentreY + dy * arc.dRadius / rho};
}

// Moves the ends of every arc onto it (by at most the tolerance), so that an arc and the
// straight run beside it meet exactly; where two arcs meet, the point goes midway between its
// places on both. A closed line stays closed. Each arc's angles follow its moved ends.
void MoveEndsOntoArcs(PointBuffer& points, std::vector<CurvePiece>& pieces) {
    auto set = [&points](int32_t i, Pt p) {
        points.x[static_cast<size_t>(i)] = p.x;
        points.y[static_cast<size_t>(i)] = p.y;
    };
    auto arcAt = [&pieces](size_t k) {
        return k < pieces.size() && pieces[k].kind == PieceKind::Arc ? &pieces[k] : nullptr;
    };
    // A closed line's last point is its first: the seam is one more place where two pieces
    // meet, and both its points move alike.
    const size_t last = points.x.size() - 1;
    const bool closed = points.x.front() == points.x.back() && points.y.front() == points.y.back();
    for (size_t k = closed ? 1 : 0; k <= pieces.size(); ++k) {
        const bool seam = closed && k == pieces.size();
        const CurvePiece* before = k > 0 ? arcAt(k - 1) : nullptr;
        const CurvePiece* after = seam ? arcAt(0) : arcAt(k);
        if (!before && !after) continue;
        const int32_t i = seam ? 0 : after ? after->nFirst : before->nLast;
        const Pt p = At(points, i);
        Pt moved;
        if (before && after) {
            const Pt q = OnCircle(*before, p), r = OnCircle(*after, p);
            moved = {(q.x + r.x) * 0.5, (q.y + r.y) * 0.5};
        } else {
            moved = OnCircle(before ? *before : *after, p);
        }
        set(i, moved);
        if (seam) set(static_cast<int32_t>(last), moved);
    }
    for (CurvePiece& arc : pieces) {
        if (arc.kind != PieceKind::Arc) continue;
        const double start = std::atan2(points.y[arc.nFirst] - arc.dCentreY, points.x[arc.nFirst] - arc.dCentreX);
        const double end = std::atan2(points.y[arc.nLast] - arc.dCentreY, points.x[arc.nLast] - arc.dCentreX);
        arc.dSweep += Wrapped(end - arc.EndAngle()) - Wrapped(start - arc.dStartAngle);
        arc.dStartAngle = start;
    }
}

// The longest arc that qualifies from the point `from`: grown over the breaks after it
// (growing stops at the first whose points do not all fit one arc), then point by point
// towards that break by bisection, since a run that grows fits less and less. Not qualifying
// when there is none.
ArcTry LongestArcFrom(const PointBuffer& points, const std::vector<int32_t>& breaks, int32_t from,
                      const ArcFitOptions& options) {
    ArcTry best;
    int32_t fits = from + 1;  // the farthest end seen to fit, and the first seen not to
    int32_t fails = -1;
    for (auto end = std::upper_bound(breaks.begin(), breaks.end(), from + 1); end != breaks.end(); ++end) {
        const ArcTry arc = FitRun(points, from, *end, options);
        if (!arc.bFits) {
            fails = *end;
            break;
        }
        fits = *end;
        if (arc.bQualifies) best = arc;
    }
    while (fails > fits + 1) {
        const int32_t middle = fits + (fails - fits) / 2;
        const ArcTry arc = FitRun(points, from, middle, options);
        if (!arc.bFits) {
            fails = middle;
            continue;
        }
        fits = middle;
        if (arc.bQualifies) best = arc;
    }
    return best;
}

// The pieces of an open line, or of a closed one from where it begins (FitArcs).
std::vector<CurvePiece> Segment(PointBuffer& points, const ArcFitOptions& options) {
    const auto n = static_cast<int32_t>(points.x.size());
    const CurvePiece whole{PieceKind::Line, 0, n - 1};
    // From each break (or the end of the last arc) and the few points after it (the end of a
    // stroke thins to a hook that no arc fits), the arc that reaches farthest is kept.
    const std::vector<int32_t> breaks = Breaks(points, options.dTolerance);
    std::vector<CurvePiece> pieces;
    int32_t lineFrom = 0;  // where the pending straight run starts
    int32_t base = 0;      // the break (or arc end) the starts are tried from
    while (base < n - 1) {
        ArcTry chosen;
        for (int32_t from = base; from < std::min(base + kStartTries, n - 1); ++from) {
            // A later start is worth growing only when its arc reaches past the one found.
            if (chosen.bQualifies && chosen.piece.nLast + 1 < n &&
                !FitRun(points, from, chosen.piece.nLast + 1, options).bQualifies)
                continue;
            const ArcTry arc = LongestArcFrom(points, breaks, from, options);
            if (arc.bQualifies && (!chosen.bQualifies || arc.piece.nLast > chosen.piece.nLast)) chosen = arc;
            if (chosen.bQualifies && chosen.piece.nLast == n - 1) break;  // none can reach farther
        }
        if (chosen.bQualifies) chosen = Trimmed(points, chosen, options);
        if (!chosen.bQualifies) {  // no arc from this break or just after it: on to the next
            base = *std::upper_bound(breaks.begin(), breaks.end(), base);
            continue;
        }
        if (lineFrom < chosen.piece.nFirst) pieces.push_back({PieceKind::Line, lineFrom, chosen.piece.nFirst});
        pieces.push_back(chosen.piece);
        base = lineFrom = chosen.piece.nLast;
    }
    if (pieces.empty()) return {whole};
    if (lineFrom < n - 1) pieces.push_back({PieceKind::Line, lineFrom, n - 1});
    MoveEndsOntoArcs(points, pieces);
    return pieces;
}

}  // namespace

std::vector<CurvePiece> FitArcs(PointBuffer& points, const ArcFitOptions& options) {
    const auto n = static_cast<int32_t>(points.x.size());
    if (n == 0) return {};
    const CurvePiece whole{PieceKind::Line, 0, n - 1};
    if (n < 3 || !(options.dTolerance > 0.0)) return {whole};
    for (int32_t i = 0; i < n; ++i)
        if (!std::isfinite(points.x[i]) || !std::isfinite(points.y[i])) return {whole};
    if (points.x.front() != points.x.back() || points.y.front() != points.y.back()) return Segment(points, options);
    CurvePiece circle;
    if (FitRing(points, options, &circle)) return {circle};
    // A closed line that is no circle begins wherever the tracer met it first, often within
    // an arc, which the seam would cut in two. It is turned to begin in the middle of its
    // longest straight chord instead; kept so only when arcs come out.
    const std::vector<int32_t> breaks = Breaks(points, options.dTolerance);
    int32_t middle = 0;
    double longest = 0.0;
    for (size_t k = 0; k + 1 < breaks.size(); ++k) {
        const double chord = Length(points.x[breaks[k + 1]] - points.x[breaks[k]], points.y[breaks[k + 1]] - points.y[breaks[k]]);
        if (chord > longest) {
            longest = chord;
            middle = (breaks[k] + breaks[k + 1]) / 2;
        }
    }
    if (middle == 0) return Segment(points, options);
    PointBuffer turned;
    turned.x.reserve(points.x.size());
    turned.y.reserve(points.y.size());
    for (int32_t i = 0; i < n - 1; ++i) turned.Add(points.x[(middle + i) % (n - 1)], points.y[(middle + i) % (n - 1)]);
    turned.Add(turned.x.front(), turned.y.front());
    std::vector<CurvePiece> pieces = Segment(turned, options);
    if (pieces.size() > 1) points = std::move(turned);
    else pieces = {whole};
    return pieces;
}

PointBuffer PointsAlongPieces(const PointBuffer& points, const std::vector<CurvePiece>& pieces, double tolerance) {
    PointBuffer out;
    for (size_t p = 0; p < pieces.size(); ++p) {
        const CurvePiece& piece = pieces[p];
        // Each piece after the first starts on the point the one before ended on.
        const bool skipFirst = p > 0;
        if (piece.kind == PieceKind::Line) {
            for (int32_t i = piece.nFirst + (skipFirst ? 1 : 0); i <= piece.nLast; ++i)
                out.Add(points.x[static_cast<size_t>(i)], points.y[static_cast<size_t>(i)]);
            continue;
        }
        // The widest step whose chord stays within the tolerance of the curve, at most a
        // quarter turn.
        const double r = piece.dRadius;
        const double ratio = std::min(tolerance / r, 1.0);
        const double widest = std::min(2.0 * std::acos(1.0 - ratio), kPi / 2.0);
        const auto steps = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(std::fabs(piece.dSweep) / widest)));
        const bool circle = piece.kind == PieceKind::Circle;
        for (int64_t s = skipFirst ? 1 : 0; s <= steps; ++s) {
            if (!circle && s == 0) {
                out.Add(points.x[static_cast<size_t>(piece.nFirst)], points.y[static_cast<size_t>(piece.nFirst)]);
            } else if (!circle && s == steps) {
                out.Add(points.x[static_cast<size_t>(piece.nLast)], points.y[static_cast<size_t>(piece.nLast)]);
            } else {
                // A circle closes on its own first point, which it puts on the circle.
                const double a = piece.dStartAngle + piece.dSweep * static_cast<double>(s % steps) / steps;
                out.Add(piece.dCentreX + r * std::cos(a), piece.dCentreY + r * std::sin(a));
            }
        }
    }
    return out;
}

uint64_t VertexKey(const std::list<Vertex>& vertices) {
    // FNV-1a over the count and the coordinates' bit patterns.
    uint64_t key = 14695981039346656037ull;
    auto mix = [&key](uint64_t word) {
        for (int i = 0; i < 8; ++i) {
            key ^= (word >> (8 * i)) & 0xffu;
            key *= 1099511628211ull;
        }
    };
    mix(vertices.size());
    for (const Vertex& v : vertices) {
        uint64_t bits = 0;
        std::memcpy(&bits, &v.x, sizeof bits);
        mix(bits);
        std::memcpy(&bits, &v.y, sizeof bits);
        mix(bits);
    }
    return key;
}

std::vector<CurvePiece> ReversedPieces(const std::vector<CurvePiece>& pieces, int32_t n) {
    std::vector<CurvePiece> out(pieces.rbegin(), pieces.rend());
    for (CurvePiece& piece : out) {
        const int32_t first = n - 1 - piece.nLast;
        piece.nLast = n - 1 - piece.nFirst;
        piece.nFirst = first;
        if (piece.kind == PieceKind::Arc) piece.dStartAngle = piece.EndAngle();
        piece.dSweep = -piece.dSweep;
    }
    return out;
}

PointBuffer VertexPoints(const CPolyline& polyline) {
    PointBuffer points;
    points.x.reserve(polyline.Vertices().size());
    points.y.reserve(polyline.Vertices().size());
    for (const Vertex& v : polyline.Vertices()) points.Add(v.x, v.y);
    return points;
}

}  // namespace rastovec::vector
