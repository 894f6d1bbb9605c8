// The fast Stentiford step's frontier: the iterations that peel a few cells per row and column
// (a solid region losing a layer at a time), run on two copies of the bit planes, one by rows
// and one by columns, so that every pass walks its own lines along the words and tests 64
// cells at once, and only where the last deletion or a mark of the iteration lies near.
//
// Each pass works in the copy whose lines it walks in its own order: the top and bottom passes
// in the rows (a line is a raster row, its bits the columns), the left and right passes in the
// columns (a line is a raster column, its bits the rows). The line a pass finished just before
// is its peeled side and final; the line after it is still as it was when the pass began;
// within a line a cell waits only for the cell before it in the pass's order, and the words
// settle that chain bit by bit only where a cell's outcome depends on it. The neighbour count
// and connectivity number are the same functions of a neighbourhood and of its mirror image,
// so both copies use one test. After a pass its marks are copied to the other copy; the
// deletion turns them in both.
#pragma once

#include "skeleton/stentiford_planes.h"
#include "skeleton/thinner_copies.h"

#include <array>
#include <cstdint>
#include <vector>

namespace rastovec::skeleton::stentiford {

// Whether ink cell(s) whose neighbourhood words are given would be marked once the template
// matched: the neighbour count is not 1 and the connectivity number is 1. Each argument holds
// one neighbour of 64 cells, a set bit where that neighbour is unmarked ink.
uint64_t MatchWord(uint64_t nw, uint64_t n, uint64_t ne, uint64_t w, uint64_t e, uint64_t sw, uint64_t s, uint64_t se);

// How a pass walks its copy.
struct PassWay {
    int copy;      // 0: rows, 1: columns
    bool linesUp;  // lines in ascending order
    bool bitsUp;   // cells of a line in ascending order
    int open;      // the peeled side: line - 1 or line + 1
};

class Frontier {
public:
    // Takes the raster over from the row planes between iterations (no cell marked), with the
    // strips of 64 columns by 8 rows the last deletion turned cells in (activity). False when
    // the column copy could not be had; nothing is changed then.
    // The copies are made on the team's members when it has several (team may be null).
    bool Start(const Planes& planes, const Activity& activity, core::Team* team = nullptr);

    // Writes the raster into the ink planes of the row planes (the background planes are not
    // kept).
    void Store(const Planes& planes, core::Team* team = nullptr) const;

    // One iteration: the four passes and the deletion. Returns the first row where it turned
    // a cell (the raster's rows when none), and in `turned` how many it turned. The raster is
    // then in the copies (see Store).
    int32_t Iterate(int64_t& turned);

private:
    // One marked word of a pass, or a word of the last deletion: line, word, cells.
    struct Change {
        int32_t line, word;
        uint64_t bits;
    };
    uint64_t Candidates(const PassWay& way, int32_t line, int32_t k) const;
    uint64_t CrossCandidates(const PassWay& way, int32_t line, int32_t k) const;
    template <class Body>
    void EachNear(const std::vector<Change>& source, int sourceCopy, const Body& body) const;
    void Look(int pass, int sourceCopy, int32_t line, int32_t k, uint64_t near);
    void RunPass(int pass);
    uint64_t TestWord(const PassWay& way, int32_t line, int32_t k);
    void CopyMarks(int pass);

    BitCopy m_copies[2];  // by rows, by columns
    std::vector<Change> m_deleted[4];  // the last deletion, by the pass that marked (row copy at 0 when taken over)
    std::vector<Change> m_marks[4];    // this iteration's marks, by pass
    std::vector<Change> m_nearDeleted[2];  // by copy: words near the last deletion holding ink, the cells near it
    std::vector<int64_t> m_keys;       // words a pass tests, in its order
    std::vector<int32_t> m_lineWords, m_nextWords;
};

}  // namespace rastovec::skeleton::stentiford
