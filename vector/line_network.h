// Line network: the traced lines held back until the scan is done, as a graph whose nodes are
// the lines' end pixels and whose edges are the lines, so that junctions can be cleaned, spurs
// dropped and lines joined through nodes and across gaps before line output sees any of them.
#pragma once

#include "vector/ink_mask.h"
#include "vector/line_output.h"
#include "vector/polyline.h"
#include "vector/stroke_width.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rastovec::vector {

// What the network does with the traced lines. Any of the last three cleans the junctions too
// (joining through a crossing needs the crossing as one node).
struct NetworkOptions {
    // Junctions a short piece apart (a crossing thinned into two forks, three strokes meeting
    // in two) become one node where the piece was, and the lines at every junction lose the
    // vertices that lie inside the ink's widest disc there (where thinning bends them).
    bool bCleanJunctions = false;
    // Above 0: a spur (a line from a junction to a free end) shorter than this many times the
    // local stroke width is dropped. Needs the stroke widths; without them no spur is dropped.
    double dPruneSpurs = 0.0;
    // Above 0: lines meeting end to end at a node of two are joined, and at a junction each
    // line goes on into the branch with the smallest turn, when that turn is below this many
    // degrees (pairs taken smallest turn first).
    double dJoinAngle = 0.0;
    // Above 0: two free ends at most this many pixels apart are joined when their directions
    // agree within 15 degrees and the gap runs along both.
    double dBridgeGaps = 0.0;

    bool CleansJunctions() const { return bCleanJunctions || dPruneSpurs > 0.0 || dJoinAngle > 0.0 || dBridgeGaps > 0.0; }
    bool Any() const { return CleansJunctions(); }
};

// What a run of the network changed, for the caller's statistics and the tests.
struct NetworkReport {
    int64_t nLinesIn = 0;         // lines the tracer wrote
    int64_t nLinesOut = 0;        // lines written on
    int64_t nJunctionsMerged = 0; // junctions folded into another one
    int64_t nSpursPruned = 0;
    int64_t nJoins = 0;           // lines joined end to end at a node
    int64_t nBridges = 0;         // gaps bridged
};

class CLineNetwork : public TracedLineSink {
public:
    // widths (may be null or empty) gives the ink's distance map the junctions and spurs are
    // measured on; it must outlive Finish.
    CLineNetwork(const NetworkOptions& options, const CStrokeWidths* widths);
    // The same measured on the ink itself, searched outward from each node (the same distances
    // and widths, without the map's rounding).
    CLineNetwork(const NetworkOptions& options, const CInkMask* ink);
    // Without the ink: no spur is measured, and junctions count as a pixel and a half inside it.
    explicit CLineNetwork(const NetworkOptions& options) : m_options(options) {}

    // Keeps the line (its points are pixel centres, as the tracer gives them).
    void WriteLine(PointBuffer& points) override;

    // Cleans, prunes and joins as the options say, then hands every resulting line to out, in
    // the order of the first traced line each one holds; a line nothing touched goes out as it
    // came in. The kept lines are given back.
    NetworkReport Finish(TracedLineSink& out);

private:
    struct Edge {
        size_t nFirst = 0;        // its points in m_px / m_py
        uint32_t nCount = 0;
        uint32_t nSkipHead = 0;   // interior points left out next to node[0]
        uint32_t nSkipTail = 0;   // and next to node[1]
        int32_t node[2] = {0, 0};
        bool bLive = true;        // not folded into a junction nor pruned
        bool bGraph = true;       // false for a line of one point, which goes out as it came
    };
    struct Node {
        double x = 0.0;           // where the node is written
        double y = 0.0;
        int32_t px = 0;           // its pixel
        int32_t py = 0;
        double dInk = 0.0;        // the ink's distance to the background at the node's pixel
        double dRadius = 0.0;     // the disc the node stands for: dInk, or a cluster's discs together
        bool bJunction = false;   // had three lines or more once cleaned
        bool bPruned = false;     // lost a spur
    };

    void BuildNodes();
    void CollectEnds();
    bool IsCrossingPiece(int32_t edge) const;
    void MergeJunctions();
    bool MergeRound();
    void PlaceJunction(int32_t node);
    void TrimAtJunctions();
    void PruneSpurs();
    void LinkNodesOfTwo();
    void BridgeGaps();
    void JoinThroughJunctions();
    void Emit(TracedLineSink& out);
    // The points of the chain of linked lines that holds line `first` (which is the first of
    // them in the tracer's order), each line marked written.
    void WriteChain(uint32_t first, std::vector<bool>& written, PointBuffer& line) const;

    uint32_t Degree(int32_t node) const { return m_endStart[node + 1] - m_endStart[node]; }
    // The points of a line walked from end `end`: its node, the kept interior points, the
    // other node; PathSize of them.
    uint32_t PathSize(uint32_t end) const;
    void PathPoint(uint32_t end, uint32_t k, double& x, double& y) const;
    double EdgeLength(int32_t edge) const;
    // The point `reach` pixels along the line from end `end`: true when the line is that long,
    // else false with its far end.
    bool PointAlong(uint32_t end, double reach, double& px, double& py) const;
    // Unit direction leaving the node at `end` along its line, taken to the point `reach`
    // pixels along it (or its far end); false for a line without length.
    bool Direction(uint32_t end, double reach, double& dx, double& dy) const;
    double Reach(const Node& node) const;
    bool HasWidths() const { return (m_pWidths && !m_pWidths->IsEmpty()) || (m_pInk && !m_pInk->IsEmpty()); }
    double DistanceAt(int32_t x, int32_t y) const;
    double WidthAt(int32_t x, int32_t y) const;
    void Link(uint32_t a, uint32_t b);
    bool Linked(uint32_t end) const { return m_link[end] >= 0; }

    NetworkOptions m_options;
    const CStrokeWidths* m_pWidths = nullptr;
    const CInkMask* m_pInk = nullptr;
    std::vector<int32_t> m_px;
    std::vector<int32_t> m_py;
    std::vector<Edge> m_edges;
    std::vector<Node> m_nodes;
    // Per node, the live line ends there (an end is edge * 2 + side): those of node n are
    // m_endList[m_endStart[n] ... m_endStart[n + 1] - 1].
    std::vector<uint32_t> m_endStart;
    std::vector<uint32_t> m_endList;
    std::vector<int64_t> m_link;                // per line end, the end it continues into, or -1
    NetworkReport m_report;
};

}  // namespace rastovec::vector
