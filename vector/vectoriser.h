// CVectoriser: traces the one-pixel-wide line work of a picture into polylines in one
// top-to-bottom, left-to-right scan. Each foreground pixel is classified by its eight
// neighbours; line pieces grow through open ends handed down per column (v_list) and along the
// current row (h_ptr), and every line complete at both ends (or closed on itself) goes to the
// line sink at once, its nodes given back.
//
// The window: three rows of the picture, rotated by pointer as the scan moves down, with an
// all-zero column on either side so every pixel has eight neighbours:
//
//   window row 0   image row nRow - 1     NW  N  NE
//   window row 1   image row nRow         W   P  E      (P = column nCol)
//   window row 2   image row nRow + 1     SW  S  SE
//
// Where an end arrives from and where it is handed to, for P at column c:
//   from W  h_ptr              to E   h_ptr
//   from NW v_list[c].left     to SE  v_list[c + 1].left
//   from N  v_list[c].center   to S   v_list[c].center
//   from NE v_list[c].right    to SW  v_list[c - 1].right
#pragma once

#include "core/dib_image.h"
#include "core/progress_sink.h"
#include "core/work_image.h"
#include "vector/line_output.h"
#include "vector/vectoriser_nodes.h"
#include "vector/vectoriser_rows.h"

#include <cstdint>
#include <vector>

namespace rastovec::vector {

// One column entry of v_list: the open ends handed down from the row above.
struct ColumnEnds {
    TraceNode* left = nullptr;    // from row - 1, column c - 1 (a step down and to the right)
    TraceNode* right = nullptr;   // from row - 1, column c + 1 (a step down and to the left)
    TraceNode* center = nullptr;  // from row - 1, column c (a step straight down)
};

// Neighbour bits of the current pixel.
enum NeighbourBit : uint32_t {
    kNbNW = 1u << 0, kNbN = 1u << 1, kNbNE = 1u << 2, kNbW = 1u << 3,
    kNbE = 1u << 4, kNbSW = 1u << 5, kNbS = 1u << 6, kNbSE = 1u << 7,
};

class CVectoriser {
public:
    // Completed lines go to sink; progress, Cancel and messages go to progress.
    CVectoriser(TracedLineSink& sink, core::ProgressSink& progress, core::Variant reading = core::Variant::Fast);
    virtual ~CVectoriser();
    CVectoriser(const CVectoriser&) = delete;
    CVectoriser& operator=(const CVectoriser&) = delete;

    // The driver: scans the whole picture in one display of the progress sink. Returns 1 when
    // every row was scanned, 0 for an empty picture (width or height 0, at once), a crowded
    // pixel (after reporting it with its place; the display then stays open for the caller to
    // close), a Cancel, or no memory for the window, the column table or the lines (after
    // reporting "Out of storage in new image." or the raster layer's message). Lines still open when the scan ends or stops are
    // discarded.
    int Vectorise(const core::DibImage& image);
    // Whether the last Vectorise stopped at a crowded pixel (the picture is not thinned to
    // one-pixel lines), as against the other ways it returns 0.
    bool StoppedAtCrowdedPixel() const { return m_bCrowded; }

    // --- line operations at the current pixel (nRow, nCol); the pixel rules use them ---
    // Two nodes S (type 2 end) and E at the pixel; returns E, the open end to hand on.
    TraceNode* StartLine();
    // Terminates an end at the pixel (type 1) and writes its line if that is now complete.
    void CloseEnd(TraceNode* end);
    // Grows the line of the arriving end p by the new node r; r is the new open end.
    void ExtendLines(TraceNode* p, TraceNode* r);
    // Two arriving ends meet at the pixel: p takes q's place in q's line, then the line is
    // written if complete.
    void JoinLines(TraceNode* p, TraceNode* q);
    // Three nodes at the pixel: the vertex a and two open ends b and c of one line.
    void ForkLine(TraceNode** b, TraceNode** c);
    // Writes the line through t when both of its ends are terminated, or it is a ring.
    void VecWriteLine(TraceNode* t);
    // Puts the scan at a pixel (1-based), for driving the line operations directly.
    void SetPosition(int32_t row, int32_t col) {
        nRow = row;
        nCol = col;
    }
    NodePool& Nodes() { return m_nodes; }

    int32_t nHeight = 0;
    int32_t nWidth = 0;
    std::vector<ColumnEnds> v_list;  // nWidth + 1 entries, index 0 ... nWidth
    TraceNode* h_ptr = nullptr;
    int32_t nRow = 0;               // 1-based, 1 = top row
    int32_t nCol = 0;               // 1-based, 1 = leftmost column
    uint32_t m_nNeighbours = 0;     // the eight neighbours of the current pixel, NeighbourBit
    int32_t nWalkDirection = 2;     // 1: along back links, 2: along front links
    core::ProgressSink& m_progress;

private:
    enum class WalkEnd { Loop, Open, End };
    struct Walked {
        WalkEnd how;
        int32_t steps;
        TraceNode* node;  // where the walk stopped (the end reached)
    };

    enum class ScanResult { Done, Cancelled, Crowded, NoMemory };
    void OpenProgress();
    ScanResult Scan(const core::DibImage& image);
    bool BeginRow(int32_t l, int32_t step);
    ScanResult ScanRows(core::WorkImage& window, const TraceRowReader& reader);
    bool ScanRow(const core::WorkImage& window);
    ScanResult ScanBitRows(const TraceRowReader& reader);
    bool ScanBitRow(const uint64_t* up, const uint64_t* mid, const uint64_t* down, size_t words);
    bool ApplyPixelRule(int k);
    void RuleEndPoint();
    void RulePair();
    void RuleExtend(uint32_t from, uint32_t to);
    void RuleJunction();
    TraceNode*& ArrivingSlot(uint32_t bit);
    TraceNode*& HandingSlot(uint32_t bit);
    TraceNode* Take(TraceNode*& slot);
    void Place(TraceNode* node) const;

    TraceNode* Step(TraceNode* p);
    Walked Walk(TraceNode* s, int32_t d);
    void Emit(TraceNode* s, int32_t d, int32_t n);
    void Warn(const char* text) const;

    TracedLineSink& m_sink;
    core::Variant m_reading;
    bool m_bCrowded = false;
    NodePool m_nodes;
    PointBuffer m_points;              // the points of the line being emitted
    std::vector<TraceNode*> m_visited;  // its nodes, given back after the sink had it
};

}  // namespace rastovec::vector
