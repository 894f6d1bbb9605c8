// One Stentiford template pass of the fast step, as one worker runs it on its zone of the
// raster: the rows of a column pass are shared out in bands of 64 rows, the columns of a row
// pass in words; a zone of one worker is the whole raster.
#pragma once

#include "skeleton/stentiford_planes.h"

#include <array>
#include <cstdint>
#include <vector>

namespace rastovec::skeleton::stentiford {

// The part of the raster a worker takes in one pass: zone `index` of `count`, bands band0 ...
// band1 of a column pass or words word0 ... word1 of a row pass.
struct Zone {
    int32_t index = 0, count = 1;
    int32_t first = 0, last = 0;
    int64_t serial = 1;  // the pass's serial number within the step
};

// What the workers of a pass share besides the planes: their progress and the seams.
struct Meeting {
    std::vector<Progress> progress;  // one per worker
    std::vector<Seam> seams;         // one per edge between neighbouring zones
};

class Pass {
public:
    // The scratch shared by the workers: a column pass's candidates of each tile, by column
    // (word j of the tile of band b and strip k: bit i for row 64 b + i, column 64 k + j) and
    // which tiles have them (strip-major; a strip taken whole keeps there instead its
    // candidate word of each row, word r of the strip's tiles for row r), which of those
    // tiles held ink when the step began (only they can hold a cell to mark: ink never comes
    // back), room for a strip's candidates sorted by column (64 per row; each zone uses the
    // part of its own rows), the mask of the tested columns 1 ... C - 2 (one per word), and
    // the activity. Zones hold disjoint rows or words, so they write disjoint parts.
    struct Scratch {
        std::vector<uint64_t> byColumn;
        std::vector<uint8_t> tileReady;
        std::vector<uint8_t> tileInk;
        std::vector<int32_t> order;
        std::vector<uint64_t> colMask;
        Activity activity;
    };
    // The bytes Prepare and the workers' own tables ask for, activity tiles and seams included.
    static uint64_t Bytes(const Planes& planes, int workers);
    // False when the scratch could not be had (or the machine cannot give it).
    static bool Prepare(const Planes& planes, int workers, Scratch& scratch, Meeting& meeting);

    Pass(const Planes& planes, Scratch& scratch, Meeting& meeting);

    // Records the tiles where loaded row r has ink. Workers loading rows at once take whole
    // bands of 64 rows.
    void NoteInk(int32_t r);

    // The two halves of a pass on the worker's zone. Begin takes the zone's seam lines as they
    // are before any mark of the pass and gathers the candidates a column pass visits first;
    // Run visits the cells in the pass's own order. A worker reads a neighbour's seam lines
    // once the neighbour has taken them; the workers' Runs go on at once and wait for each
    // other only where a cell on an edge reads a neighbour's cell that the plain order visits
    // first and that may be marked. Every worker's Run ends before any worker's next Begin.
    void Begin(Side side, const Zone& zone);
    void Run();

private:
    uint64_t Candidates(Side side, int32_t r, int32_t k) const;
    template <bool kShared>
    bool Visit(int32_t r, int32_t c);
    unsigned SeamIndex(int32_t r, int32_t c);
    unsigned OtherCell(bool low, int64_t q, int32_t wait, int32_t r, int32_t c, bool block, bool& reached);
    void Finish(int32_t step);
    void FinishPass();
    template <bool kShared>
    bool RowActive(int32_t r) const;
    bool Edge(int32_t unit) const;
    template <bool kShared>
    void RunRows();
    template <bool kShared>
    int32_t NextWord(int32_t k, bool active, bool ascending) const;
    template <bool kShared>
    void RunColumns();
    template <bool kShared>
    void RunColumn(int32_t c, int32_t& strip, bool& any, bool& whole);
    int32_t NextBand(int32_t b, bool upwards) const;
    size_t Tile(int32_t b, int32_t k) const;
    uint64_t* ByColumn(int32_t b, int32_t k);
    uint64_t* StripRows(int32_t k);
    uint64_t* StripBands(int32_t k);
    void BandRows(int32_t b, int32_t& r0, int32_t& r1) const;
    void ZoneRows(int32_t& r0, int32_t& r1) const;
    void Ready(int32_t b, int32_t k);
    void GatherActive();
    void Activate(int32_t b, int32_t k);
    void SortStrip(int32_t k);
    void TakeSeams();

    const Planes& m_planes;
    Scratch& m_scratch;
    Activity& m_activity;
    Meeting& m_meeting;
    Side m_side = Side::Top;
    Zone m_zone;
    bool m_rowPass = true;
    // The zone's first and last row (column pass) or column (row pass) where a neighbour
    // zone lies beyond; -1 where there is none.
    int32_t m_seamLow = -1, m_seamHigh = -1;
    int32_t m_step = 0;
    bool m_seamsTaken[2] = {false, false};  // the neighbour before, after has taken its seams
    // The zone's own: which strips are taken whole (for a strip where at least half the bands
    // with ink are near activity when the pass begins, taking the bands one by one costs more
    // than visiting every candidate of the strip, which is always safe), which bands of the
    // current strip are visited, and where each column's sorted candidates start.
    std::vector<uint8_t> m_stripWhole;
    std::vector<uint64_t> m_bandActive;
    // A column pass's own: the bands of the strip being visited where it marked a cell (their
    // neighbours in the next strip are visited), the bands of each strip GatherActive found near
    // activity (by strip, a bit per band), the bands with ink of each strip within the zone
    // of m_nInkedFirst ... m_nInkedLast, the bands near activity of each strip, GatherActive's
    // mask of strips near a band, and the strips taken whole.
    std::vector<uint64_t> m_markedBands;
    std::vector<uint64_t> m_stripBands;
    std::vector<int32_t> m_inked, m_nearby;
    int32_t m_nInkedFirst = -1, m_nInkedLast = -1;
    std::vector<uint64_t> m_bandNear;
    std::vector<int32_t> m_wholeStrips;
    std::vector<uint64_t> m_nearStrips;
    std::vector<int32_t> m_sweepColumns, m_sweepRows;  // GatherActive's strips of a band  // a row pass's strips near activity, as Activity::NearStrips
    std::array<int32_t, 65> m_start{};
    size_t m_orderBase = 0;
};

}  // namespace rastovec::skeleton::stentiford
