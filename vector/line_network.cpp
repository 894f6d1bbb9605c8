// Line network: junctions cleaned, spurs pruned, lines joined through nodes and across gaps.
#include "vector/line_network.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace rastovec::vector {

namespace {

// Two free ends are bridged only when their directions, and the gap's, agree within this.
constexpr double kBridgeDegrees = 15.0;
// Two forks are the two halves of one crossing when the lines through them run straight on
// within this.
constexpr double kCrossingDegrees = 30.0;
// Without the ink's distances every junction counts as this far inside its ink.
constexpr double kRadiusWithoutWidths = 1.5;

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

// The length of (dx, dy): the distances here are between pixels of one picture, far from where
// std::hypot's care against overflow would matter, and it costs several times as much.
inline double Length(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

// The angle between two unit vectors, in degrees.
double AngleBetween(double ax, double ay, double bx, double by) {
    return Degrees(std::acos(std::clamp(ax * bx + ay * by, -1.0, 1.0)));
}

uint64_t PixelKey(int32_t x, int32_t y) {
    return static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32 | static_cast<uint32_t>(y);
}

// Union-find over the nodes, for folding junctions together.
struct Clusters {
    std::vector<int32_t> parent;
    explicit Clusters(size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
    int32_t Find(int32_t a) {
        while (parent[a] != a) a = parent[a] = parent[parent[a]];
        return a;
    }
    void Unite(int32_t a, int32_t b) {
        a = Find(a);
        b = Find(b);
        if (a != b) parent[std::max(a, b)] = std::min(a, b);
    }
};

}  // namespace

CLineNetwork::CLineNetwork(const NetworkOptions& options, const CStrokeWidths* widths)
    : m_options(options), m_pWidths(widths) {}

CLineNetwork::CLineNetwork(const NetworkOptions& options, const CInkMask* ink) : m_options(options), m_pInk(ink) {}

double CLineNetwork::DistanceAt(int32_t x, int32_t y) const {
    if (m_pWidths && !m_pWidths->IsEmpty()) return m_pWidths->Distance(x, y);
    return m_pInk ? m_pInk->Distance(x, y) : 0.0;
}

double CLineNetwork::WidthAt(int32_t x, int32_t y) const {
    if (m_pWidths && !m_pWidths->IsEmpty()) return m_pWidths->WidthAt(x, y);
    if (!m_pInk) return 0.0;
    return RidgeWidth(x, y, [this](int32_t px, int32_t py) { return m_pInk->Distance(px, py); });
}

void CLineNetwork::WriteLine(PointBuffer& points) {
    Edge edge;
    edge.nFirst = m_px.size();
    edge.nCount = static_cast<uint32_t>(points.x.size());
    edge.bGraph = edge.nCount >= 2;
    for (size_t i = 0; i < points.x.size(); ++i) {
        // The tracer's points are whole pixel positions.
        m_px.push_back(static_cast<int32_t>(points.x[i]));
        m_py.push_back(static_cast<int32_t>(points.y[i]));
    }
    m_edges.push_back(edge);
    ++m_report.nLinesIn;
}

uint32_t CLineNetwork::PathSize(uint32_t end) const {
    const Edge& e = m_edges[end >> 1];
    return e.nCount - e.nSkipHead - e.nSkipTail;
}

void CLineNetwork::PathPoint(uint32_t end, uint32_t k, double& x, double& y) const {
    const Edge& e = m_edges[end >> 1];
    const uint32_t side = end & 1;
    const uint32_t size = PathSize(end);
    if (k == 0 || k + 1 == size) {
        const Node& n = m_nodes[e.node[k == 0 ? side : 1 - side]];
        x = n.x;
        y = n.y;
        return;
    }
    const size_t at = side == 0 ? e.nFirst + e.nSkipHead + k : e.nFirst + e.nCount - 1 - e.nSkipTail - k;
    x = m_px[at];
    y = m_py[at];
}

double CLineNetwork::EdgeLength(int32_t edge) const {
    const uint32_t end = static_cast<uint32_t>(edge) * 2;
    double length = 0.0, px = 0.0, py = 0.0;
    PathPoint(end, 0, px, py);
    for (uint32_t k = 1; k < PathSize(end); ++k) {
        double x = 0.0, y = 0.0;
        PathPoint(end, k, x, y);
        length += Length(x - px, y - py);
        px = x;
        py = y;
    }
    return length;
}

bool CLineNetwork::PointAlong(uint32_t end, double reach, double& px, double& py) const {
    PathPoint(end, 0, px, py);
    double walked = 0.0;
    const uint32_t size = PathSize(end);
    for (uint32_t k = 1; k < size; ++k) {
        double x = 0.0, y = 0.0;
        PathPoint(end, k, x, y);
        const double step = Length(x - px, y - py);
        if (walked + step >= reach && step > 0.0) {
            const double t = (reach - walked) / step;
            px += t * (x - px);
            py += t * (y - py);
            return true;
        }
        walked += step;
        px = x;
        py = y;
    }
    return false;
}

bool CLineNetwork::Direction(uint32_t end, double reach, double& dx, double& dy) const {
    double x0 = 0.0, y0 = 0.0, px = 0.0, py = 0.0;
    PathPoint(end, 0, x0, y0);
    PointAlong(end, reach, px, py);
    const double length = Length(px - x0, py - y0);
    if (!(length > 0.0)) return false;
    dx = (px - x0) / length;
    dy = (py - y0) / length;
    return true;
}

// How far along its lines a node's directions are read: past the stretch the thinning bends
// near a junction, about two stroke widths.
double CLineNetwork::Reach(const Node& node) const {
    return HasWidths() ? std::clamp(4.0 * node.dRadius, 5.0, 40.0) : 6.0;
}

void CLineNetwork::Link(uint32_t a, uint32_t b) {
    m_link[a] = b;
    m_link[b] = a;
}

void CLineNetwork::BuildNodes() {
    std::unordered_map<uint64_t, int32_t> index;
    index.reserve(m_edges.size() * 2);
    for (Edge& e : m_edges) {
        if (!e.bGraph) continue;
        for (int side = 0; side < 2; ++side) {
            const size_t at = side == 0 ? e.nFirst : e.nFirst + e.nCount - 1;
            const int32_t x = m_px[at], y = m_py[at];
            const auto [it, added] = index.try_emplace(PixelKey(x, y), static_cast<int32_t>(m_nodes.size()));
            if (added) {
                Node node;
                node.x = node.px = x;
                node.y = node.py = y;
                node.dInk = node.dRadius = HasWidths() ? DistanceAt(x, y) : kRadiusWithoutWidths;
                m_nodes.push_back(node);
            }
            e.node[side] = it->second;
        }
    }
}

void CLineNetwork::CollectEnds() {
    m_endStart.assign(m_nodes.size() + 1, 0);
    for (const Edge& e : m_edges)
        if (e.bGraph && e.bLive) {
            ++m_endStart[e.node[0] + 1];
            ++m_endStart[e.node[1] + 1];
        }
    for (size_t n = 0; n < m_nodes.size(); ++n) m_endStart[n + 1] += m_endStart[n];
    m_endList.resize(m_endStart.back());
    std::vector<uint32_t> fill(m_endStart.begin(), m_endStart.end() - 1);
    for (size_t i = 0; i < m_edges.size(); ++i) {
        const Edge& e = m_edges[i];
        if (!e.bGraph || !e.bLive) continue;
        m_endList[fill[e.node[0]]++] = static_cast<uint32_t>(i * 2);
        m_endList[fill[e.node[1]]++] = static_cast<uint32_t>(i * 2 + 1);
    }
}

// A piece between two forks of three is the middle of a crossing when the other two lines of
// one fork run straight on into the other two of the other, and it is no longer than the
// strokes' overlap.
bool CLineNetwork::IsCrossingPiece(int32_t edge) const {
    const Edge& e = m_edges[edge];
    const Node &n0 = m_nodes[e.node[0]], &n1 = m_nodes[e.node[1]];
    const double width = 2.0 * std::max(n0.dInk, n1.dInk);
    if (Length(n0.x - n1.x, n0.y - n1.y) > 12.0 * width) return false;  // see the limit below
    uint32_t other[2][2];
    for (int side = 0; side < 2; ++side) {
        const int32_t n = e.node[side];
        if (Degree(n) != 3) return false;
        int found = 0;
        for (uint32_t i = m_endStart[n]; i < m_endStart[n + 1]; ++i) {
            const uint32_t end = m_endList[i];
            if ((end >> 1) == static_cast<uint32_t>(edge)) continue;
            if (found == 2) return false;
            other[side][found++] = end;
        }
        if (found != 2) return false;
    }
    double d[2][2][2];
    for (int side = 0; side < 2; ++side)
        for (int k = 0; k < 2; ++k)
            if (!Direction(other[side][k], Reach(m_nodes[e.node[side]]), d[side][k][0], d[side][k][1])) return false;
    const auto straight = [&](int a, int b) {
        return AngleBetween(d[0][a][0], d[0][a][1], -d[1][b][0], -d[1][b][1]) <= kCrossingDegrees;
    };
    if (!(straight(0, 0) && straight(1, 1)) && !(straight(0, 1) && straight(1, 0))) return false;
    // Strokes w wide crossing at an angle a overlap in a rhombus whose long diagonal, along
    // which the forks lie, is w / sin(a / 2); w is at most twice the ink's distance at a fork.
    // The angle is the smaller of the two forks' (thinning bends the lines apart near a fork),
    // the limit a width longer for the pixels' rounding and at most twelve widths, for strokes
    // that merge nearly parallel.
    const double a = std::min(AngleBetween(d[0][0][0], d[0][0][1], d[0][1][0], d[0][1][1]),
                              AngleBetween(d[1][0][0], d[1][0][1], d[1][1][0], d[1][1][1])) *
                     std::numbers::pi / 180.0;
    return EdgeLength(edge) <= std::min(12.0 * width, width / std::max(std::sin(a / 2.0), 1e-3) + width);
}

// Folds junctions into clusters until nothing more folds (a fork reached through the node of
// two next to it is a fork once that node is taken in), at most a few rounds.
void CLineNetwork::MergeJunctions() {
    for (int round = 0; round < 3 && MergeRound(); ++round) {
    }
}

bool CLineNetwork::MergeRound() {
    CollectEnds();
    Clusters clusters(m_nodes.size());
    bool any = false;
    for (size_t i = 0; i < m_edges.size(); ++i) {
        Edge& e = m_edges[i];
        if (!e.bGraph || !e.bLive || e.node[0] == e.node[1]) continue;
        const uint32_t d0 = Degree(e.node[0]), d1 = Degree(e.node[1]);
        if (std::max(d0, d1) < 3 || std::min(d0, d1) < 2) continue;
        // The discs of the ink where the nodes are, not those of clusters already folded, so
        // that folding does not run on from cluster to cluster through a dense place.
        const double r0 = m_nodes[e.node[0]].dInk, r1 = m_nodes[e.node[1]].dInk;
        // Two junctions whose widest discs in the ink touch are one place of the drawing, and so
        // is a junction with a node of two inside its disc (where the tracer split a line that
        // runs on, next to the junction's pixel); the two forks of a crossing may lie further
        // apart, the sharper the crossing the further.
        // (The chord between the nodes is no longer than the line: a long chord rules a line
        // out before its length is summed.)
        const double limit = std::min(d0, d1) >= 3 ? std::max(2.0, r0 + r1) : std::max(2.0, d0 >= 3 ? r0 : r1);
        const Node &n0 = m_nodes[e.node[0]], &n1 = m_nodes[e.node[1]];
        const bool touching = Length(n0.x - n1.x, n0.y - n1.y) <= limit && EdgeLength(static_cast<int32_t>(i)) <= limit;
        const bool crossing = !touching && std::min(d0, d1) >= 3 && IsCrossingPiece(static_cast<int32_t>(i));
        if (!touching && !crossing) continue;
        e.bLive = false;
        clusters.Unite(e.node[0], e.node[1]);
        any = true;
    }
    if (!any) return false;
    // Each cluster becomes its first node, placed at the middle of its junctions.
    struct Sum {
        double x = 0.0, y = 0.0;
        int32_t count = 0, junctions = 0;
    };
    // The middle of a cluster is that of its junctions; the nodes of two it took in stay out.
    std::vector<Sum> sums(m_nodes.size());
    for (size_t n = 0; n < m_nodes.size(); ++n) {
        Sum& s = sums[clusters.Find(static_cast<int32_t>(n))];
        ++s.count;
        if (Degree(static_cast<int32_t>(n)) < 3) continue;
        s.x += m_nodes[n].x;
        s.y += m_nodes[n].y;
        ++s.junctions;
    }
    // A cluster's disc holds the discs of all its nodes: the lines run bent by the thinning
    // as far as any of them reaches.
    std::vector<double> radius(m_nodes.size(), 0.0);
    for (size_t n = 0; n < m_nodes.size(); ++n) {
        const int32_t c = clusters.Find(static_cast<int32_t>(n));
        const Sum& s = sums[c];
        if (s.count < 2) continue;
        const double dx = m_nodes[n].x - s.x / s.junctions, dy = m_nodes[n].y - s.y / s.junctions;
        radius[c] = std::max(radius[c], m_nodes[n].dRadius + Length(dx, dy));
    }
    for (size_t n = 0; n < m_nodes.size(); ++n) {
        const Sum& s = sums[n];
        if (s.count < 2) continue;
        Node& node = m_nodes[n];
        node.x = s.x / s.junctions;
        node.y = s.y / s.junctions;
        node.px = static_cast<int32_t>(std::lround(node.x));
        node.py = static_cast<int32_t>(std::lround(node.y));
        node.dRadius = radius[n];
        if (HasWidths()) node.dInk = std::max(1.0, DistanceAt(node.px, node.py));
        m_report.nJunctionsMerged += s.count - 1;
    }
    for (Edge& e : m_edges)
        if (e.bGraph)
            for (int32_t& n : e.node) n = clusters.Find(n);
    return true;
}

// Thinning pulls a junction off the strokes' meeting point (a T's towards its stem): the node
// goes where the lines, as they run beyond the junction's disc, meet best (the point nearest
// to all of them in the least-squares sense), unless they are too near parallel to say or
// that point lies far from the node.
void CLineNetwork::PlaceJunction(int32_t n) {
    Node& node = m_nodes[n];
    const double reach = Reach(node);
    double a11 = 0.0, a12 = 0.0, a22 = 0.0, b1 = 0.0, b2 = 0.0;
    for (uint32_t i = m_endStart[n]; i < m_endStart[n + 1]; ++i) {
        const uint32_t end = m_endList[i];
        // The line from beyond the disc to twice as far, or to its end when it is shorter.
        const double along = EdgeLength(static_cast<int32_t>(end >> 1));
        double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
        PointAlong(end, std::min(reach, along / 3.0), x1, y1);
        PointAlong(end, std::min(2.0 * reach, along), x2, y2);
        const double length = Length(x2 - x1, y2 - y1);
        if (!(length >= 3.0)) continue;  // the line ends too soon to have a direction
        const double nx = -(y2 - y1) / length, ny = (x2 - x1) / length;
        a11 += nx * nx;
        a12 += nx * ny;
        a22 += ny * ny;
        const double c = nx * x1 + ny * y1;
        b1 += nx * c;
        b2 += ny * c;
    }
    const double det = a11 * a22 - a12 * a12;
    // det is the product of the two eigenvalues of a sum of unit normals' squares: below 0.1
    // the lines all run within some 18 degrees of one direction.
    if (!(det > 0.1)) return;
    const double x = (a22 * b1 - a12 * b2) / det, y = (a11 * b2 - a12 * b1) / det;
    if (Length(x - node.x, y - node.y) > std::max(2.0, 1.5 * node.dRadius)) return;
    node.x = x;
    node.y = y;
}

// The vertices of a line inside the widest disc of the ink at its junction are where thinning
// bent it towards the junction: the line goes straight from the disc's edge to the node.
void CLineNetwork::TrimAtJunctions() {
    CollectEnds();
    for (size_t n = 0; n < m_nodes.size(); ++n) {
        Node& node = m_nodes[n];
        node.bJunction = Degree(static_cast<int32_t>(n)) >= 3;
        if (!node.bJunction) continue;
        PlaceJunction(static_cast<int32_t>(n));
        if (!HasWidths()) continue;
        for (uint32_t i = m_endStart[n]; i < m_endStart[n + 1]; ++i) {
            const uint32_t end = m_endList[i];
            Edge& e = m_edges[end >> 1];
            for (;;) {
                const uint32_t size = PathSize(end);
                if (size <= 2) break;
                double x = 0.0, y = 0.0;
                PathPoint(end, 1, x, y);
                if (Length(x - node.x, y - node.y) >= node.dRadius) break;
                ++((end & 1) == 0 ? e.nSkipHead : e.nSkipTail);
            }
        }
    }
}

void CLineNetwork::PruneSpurs() {
    CollectEnds();
    std::vector<uint32_t> degree(m_nodes.size());
    for (size_t n = 0; n < m_nodes.size(); ++n) degree[n] = Degree(static_cast<int32_t>(n));
    std::vector<std::pair<double, int32_t>> spurs;
    for (size_t i = 0; i < m_edges.size(); ++i) {
        const Edge& e = m_edges[i];
        if (!e.bGraph || !e.bLive || e.node[0] == e.node[1]) continue;
        const int tip = degree[e.node[0]] == 1 ? 0 : degree[e.node[1]] == 1 ? 1 : -1;
        if (tip < 0 || degree[e.node[1 - tip]] < 3) continue;
        const Node& junction = m_nodes[e.node[1 - tip]];
        double width = WidthAt(junction.px, junction.py);
        if (!(width > 0.0)) width = 2.0 * junction.dRadius;
        const double length = EdgeLength(static_cast<int32_t>(i));
        if (length < m_options.dPruneSpurs * width) spurs.emplace_back(length, static_cast<int32_t>(i));
    }
    // Shortest first: of two short branches at one junction the longer may then be the line's
    // own continuation, no longer a spur.
    std::sort(spurs.begin(), spurs.end());
    for (const auto& [length, i] : spurs) {
        Edge& e = m_edges[i];
        const int tip = degree[e.node[0]] == 1 ? 0 : degree[e.node[1]] == 1 ? 1 : -1;
        if (tip < 0 || degree[e.node[1 - tip]] < 3) continue;
        e.bLive = false;
        --degree[e.node[0]];
        --degree[e.node[1]];
        m_nodes[e.node[1 - tip]].bPruned = true;
        ++m_report.nSpursPruned;
    }
}

// Lines meeting end to end: always where a spur left two, everywhere when joining is asked.
void CLineNetwork::LinkNodesOfTwo() {
    for (size_t n = 0; n < m_nodes.size(); ++n) {
        if (Degree(static_cast<int32_t>(n)) != 2) continue;
        if (!(m_options.dJoinAngle > 0.0) && !m_nodes[n].bPruned) continue;
        const uint32_t a = m_endList[m_endStart[n]], b = m_endList[m_endStart[n] + 1];
        if ((a >> 1) == (b >> 1) || Linked(a) || Linked(b)) continue;  // a ring is one line already
        Link(a, b);
        ++m_report.nJoins;
    }
}

void CLineNetwork::BridgeGaps() {
    const double gap = m_options.dBridgeGaps;
    struct FreeEnd {
        uint32_t end;
        double x, y;    // the tip
        double ax, ay;  // where the line's run towards the tip is read from
        double dx, dy;  // the direction it runs in, out of the tip
    };
    // Thinning often hooks a stroke's last pixels aside: the direction is that of the line
    // from twice the reach to half of it, not of its last pixels.
    std::vector<FreeEnd> ends;
    for (size_t n = 0; n < m_nodes.size(); ++n) {
        if (Degree(static_cast<int32_t>(n)) != 1) continue;
        const uint32_t end = m_endList[m_endStart[n]];
        if (Linked(end)) continue;
        const double reach = Reach(m_nodes[n]), along = EdgeLength(static_cast<int32_t>(end >> 1));
        FreeEnd free{end, m_nodes[n].x, m_nodes[n].y, 0.0, 0.0, 0.0, 0.0};
        double fx = 0.0, fy = 0.0;
        PointAlong(end, std::min(0.5 * reach, along / 3.0), free.ax, free.ay);
        PointAlong(end, std::min(2.0 * reach, along), fx, fy);
        const double length = Length(free.ax - fx, free.ay - fy);
        if (!(length >= 2.0)) continue;  // too short a line to have a direction
        free.dx = (free.ax - fx) / length;
        free.dy = (free.ay - fy) / length;
        ends.push_back(free);
    }
    // The ends in cells of the gap's size: a partner lies in the cell or one next to it.
    std::unordered_map<uint64_t, std::vector<uint32_t>> cells;
    const auto cellOf = [gap](double v) { return static_cast<int32_t>(std::floor(v / gap)); };
    for (size_t i = 0; i < ends.size(); ++i)
        cells[PixelKey(cellOf(ends[i].x), cellOf(ends[i].y))].push_back(static_cast<uint32_t>(i));
    const double tangent = std::tan(kBridgeDegrees * std::numbers::pi / 180.0);
    std::vector<std::tuple<double, uint32_t, uint32_t>> candidates;
    for (size_t i = 0; i < ends.size(); ++i) {
        const FreeEnd& a = ends[i];
        const int32_t cx = cellOf(a.x), cy = cellOf(a.y);
        for (int32_t oy = -1; oy <= 1; ++oy)
            for (int32_t ox = -1; ox <= 1; ++ox) {
                const auto it = cells.find(PixelKey(cx + ox, cy + oy));
                if (it == cells.end()) continue;
                for (const uint32_t j : it->second) {
                    if (j <= i) continue;
                    const FreeEnd& b = ends[j];
                    const double gx = b.x - a.x, gy = b.y - a.y, length = Length(gx, gy);
                    if (!(length > 0.0) || length > gap) continue;
                    // a heads for b and b for a, the two lines nearly parallel...
                    if (AngleBetween(a.dx, a.dy, -b.dx, -b.dy) > kBridgeDegrees) continue;
                    if (a.dx * gx + a.dy * gy <= 0.0 || -(b.dx * gx + b.dy * gy) <= 0.0) continue;
                    // ...and each tip within the gap's angle of the other line's run on (a pixel
                    // and a half at least: the tips are pixel centres, and may hook aside).
                    const auto aside = [tangent](const FreeEnd& from, const FreeEnd& to) {
                        const double ux = to.x - from.ax, uy = to.y - from.ay;
                        return std::fabs(from.dx * uy - from.dy * ux) > std::max(1.5, Length(ux, uy) * tangent);
                    };
                    if (aside(a, b) || aside(b, a)) continue;
                    candidates.emplace_back(length, static_cast<uint32_t>(i), j);
                }
            }
    }
    std::sort(candidates.begin(), candidates.end());
    for (const auto& [length, i, j] : candidates) {
        if (Linked(ends[i].end) || Linked(ends[j].end)) continue;
        Link(ends[i].end, ends[j].end);
        ++m_report.nBridges;
    }
}

void CLineNetwork::JoinThroughJunctions() {
    std::vector<std::pair<uint32_t, std::pair<double, double>>> dirs;
    std::vector<std::tuple<double, uint32_t, uint32_t>> pairs;
    for (size_t n = 0; n < m_nodes.size(); ++n) {
        if (Degree(static_cast<int32_t>(n)) < 3) continue;
        dirs.clear();
        for (uint32_t i = m_endStart[n]; i < m_endStart[n + 1]; ++i) {
            double dx = 0.0, dy = 0.0;
            if (Direction(m_endList[i], Reach(m_nodes[n]), dx, dy)) dirs.push_back({m_endList[i], {dx, dy}});
        }
        pairs.clear();
        for (size_t a = 0; a < dirs.size(); ++a)
            for (size_t b = a + 1; b < dirs.size(); ++b) {
                const auto& [ax, ay] = dirs[a].second;
                const auto& [bx, by] = dirs[b].second;
                const double turn = 180.0 - AngleBetween(ax, ay, bx, by);
                if (turn < m_options.dJoinAngle) pairs.emplace_back(turn, dirs[a].first, dirs[b].first);
            }
        std::sort(pairs.begin(), pairs.end());
        for (const auto& [turn, a, b] : pairs) {
            if (Linked(a) || Linked(b)) continue;
            Link(a, b);
            ++m_report.nJoins;
        }
    }
}

// The lines go out in batches, so that the sink may work on many at once while the memory
// for them stays bounded.
constexpr size_t kBatchLines = 4096;

void CLineNetwork::Emit(TracedLineSink& out) {
    std::vector<bool> written(m_edges.size(), false);
    std::vector<PointBuffer> batch;
    size_t used = 0;
    const auto flush = [&] {
        batch.resize(used);
        out.WriteLines(batch);
        m_report.nLinesOut += static_cast<int64_t>(used);
        used = 0;
    };
    for (size_t first = 0; first < m_edges.size(); ++first) {
        const Edge& e = m_edges[first];
        if (written[first] || !e.bLive) continue;
        if (used == batch.size()) batch.emplace_back();
        PointBuffer& line = batch[used++];
        line.x.clear();
        line.y.clear();
        if (!e.bGraph) {
            for (uint32_t k = 0; k < e.nCount; ++k) line.Add(m_px[e.nFirst + k], m_py[e.nFirst + k]);
            written[first] = true;
        } else {
            WriteChain(static_cast<uint32_t>(first), written, line);
        }
        if (used == kBatchLines) flush();
    }
    if (used) flush();
}

void CLineNetwork::WriteChain(uint32_t first, std::vector<bool>& written, PointBuffer& line) const {
    // Back along the links to where the chain begins, or round to this line (a ring).
    const uint32_t start = first * 2;
    uint32_t entry = start;
    bool ring = false;
    for (int64_t q; (q = m_link[entry]) >= 0;) {
        if ((static_cast<uint32_t>(q) >> 1) == first) {
            ring = true;
            entry = start;
            break;
        }
        entry = static_cast<uint32_t>(q) ^ 1u;
    }
    for (;;) {
        const uint32_t edge = entry >> 1;
        written[edge] = true;
        const uint32_t size = PathSize(entry);
        for (uint32_t k = 0; k < size; ++k) {
            double x = 0.0, y = 0.0;
            PathPoint(entry, k, x, y);
            // Where two lines meet at one node, the node is written once.
            if (k == 0 && !line.x.empty() && line.x.back() == x && line.y.back() == y) continue;
            line.Add(x, y);
        }
        const int64_t next = m_link[entry ^ 1u];
        if (next < 0 || (ring && (static_cast<uint32_t>(next) >> 1) == first)) break;
        entry = static_cast<uint32_t>(next);
    }
    // A ring closed across a gap ends where it began.
    if (ring && (line.x.back() != line.x.front() || line.y.back() != line.y.front())) line.Add(line.x.front(), line.y.front());
}

NetworkReport CLineNetwork::Finish(TracedLineSink& out) {
    BuildNodes();
    if (m_options.CleansJunctions()) {
        MergeJunctions();
        TrimAtJunctions();
    }
    if (m_options.dPruneSpurs > 0.0 && HasWidths()) PruneSpurs();
    CollectEnds();
    m_link.assign(m_edges.size() * 2, -1);
    LinkNodesOfTwo();
    if (m_options.dBridgeGaps > 0.0) BridgeGaps();
    if (m_options.dJoinAngle > 0.0) JoinThroughJunctions();
    Emit(out);
    const NetworkReport report = m_report;
    m_px = {};
    m_py = {};
    m_edges = {};
    m_nodes = {};
    m_endStart = {};
    m_endList = {};
    m_link = {};
    m_report = {};
    return report;
}

}  // namespace rastovec::vector
