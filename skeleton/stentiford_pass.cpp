// One template pass of the fast Stentiford step on a worker's zone.
//
// A pass can only mark a cell that is ink with background on the side being peeled and no
// background on the opposite side; those candidates do not change while the pass runs (marks
// only turn ink into marks, and background stays background until the deletion), so the pass
// finds them word by word and visits only them, in the pass's own order, with the neighbour
// count and connectivity number read from one table.
//
// After the first iteration a pass also skips the cells where nothing can have changed since
// the iteration before. A cell's test reads only its 3 x 3 neighbourhood. Take a cell x of
// iteration k + 1 whose neighbourhood holds no cell deleted by iteration k and no cell marked
// so far in iteration k + 1. Every cell there then has the value it had at the same moment of
// iteration k (where none of them was ever marked), so x's test gives what it gave then: no
// mark, or x would have been deleted. Marks and deletions are recorded by tiles of 8 rows by
// 64 columns and by rows; a pass tests a word of a row only when a marked or deleted tile
// touches its cells' neighbourhoods (the column passes take 64-row bands of a strip at a time),
// reading the record when it reaches the word or band, so marks of the pass itself count as
// soon as they are made and a chain of marks running through the pass is followed. Testing
// more cells than needed is always safe.
//
// Zones. Within its zone a worker visits the cells in the pass's order, so every cell there
// reads what the plain order gives, but for cells on an edge whose neighbourhood reaches into
// the next zone. Such a cell reads the neighbour's cells that the plain order visits after it
// from the seam, the lines as they stood when the pass began (a visit marks only the cell
// visited). The neighbour's cells visited before it are final once the neighbour has finished
// that step; only a candidate can still change, so the cell waits for the neighbour's progress
// only there, and only when its own result depends on whether that candidate was marked (most
// often the table gives the same answer either way). Of two neighbours, within a step one comes first (the lower zone of the left
// pass, which climbs each column), so a worker waits at step i only for the step i - 1 of the
// one coming after it, and for step i at most of the one coming first: two workers never wait
// for each other. A zone's edge rows or words are tested whole, whatever the activity, so that
// no worker reads the activity of another zone while it changes.
#include "skeleton/stentiford_pass.h"

#include "core/memory_budget.h"

#include <bit>
#include <cstring>
#include <limits>

namespace rastovec::skeleton::stentiford {

namespace {

void Set(uint64_t* set, int32_t b) { set[static_cast<size_t>(b >> 6)] |= uint64_t{1} << (b & 63); }
void Set(std::vector<uint64_t>& set, int32_t b) { Set(set.data(), b); }

}  // namespace

uint64_t Pass::Bytes(const Planes& planes, int workers) {
    const uint64_t rows = static_cast<uint64_t>(planes.Rows()), words = static_cast<uint64_t>(planes.Words());
    const uint64_t bands = (rows + 63) / 64, slices = (rows + 7) / 8;
    const uint64_t tiles = core::MulSize(bands, words);
    const uint64_t line = std::max(words, (rows + 63) / 64) * sizeof(uint64_t);
    const uint64_t n = static_cast<uint64_t>(workers);
    const uint64_t parts[] = {
        core::MulSize(2 * (slices + 2), words + 2),                 // activity: marked, deleted
        core::MulSize(2 * (slices + 2), (words / 64 + 1) * sizeof(uint64_t)),  // and by slice
        core::MulSize(2 * bands, (words / 64 + 1) * sizeof(uint64_t)),         // and by band
        core::MulSize(4 * (slices + 2), (words / 64 + 1) * sizeof(uint64_t)),  // edge columns by slice
        core::MulSize(tiles, 64 * sizeof(uint64_t)),                // byColumn
        core::MulSize(tiles, 2),                                    // tileReady, tileInk
        core::MulSize(rows, 64 * sizeof(int32_t)),                  // order
        core::MulSize(words, sizeof(uint64_t)),                     // colMask
        core::MulSize(n, words * (1 + 2 * sizeof(int32_t)) + (bands + 63) / 64 * sizeof(uint64_t) + sizeof(Progress)),  // own tables
        core::MulSize(n, 4, line),                                  // seams
        core::MulSize(n, words, (bands + 63) / 64 * sizeof(uint64_t) + 3 * sizeof(int32_t)),  // bands of each strip, counts
        core::MulSize(n, ((bands + 63) / 64 + words / 64 + 1) * sizeof(uint64_t)),            // marked bands, band mask
    };
    uint64_t total = 0;
    for (uint64_t part : parts)
        if (__builtin_add_overflow(total, part, &total)) return std::numeric_limits<uint64_t>::max();
    return total;
}

bool Pass::Prepare(const Planes& planes, int workers, Scratch& scratch, Meeting& meeting) {
    if (!core::FitsInMemory(Bytes(planes, workers))) return false;
    if (!scratch.activity.Prepare(planes.Rows(), planes.Words())) return false;
    const size_t bands = static_cast<size_t>(scratch.activity.Bands());
    const size_t line = std::max<size_t>(static_cast<size_t>(planes.Words()), static_cast<size_t>(WordsFor(planes.Rows())));
    try {
        const size_t tiles = bands * static_cast<size_t>(planes.Words());
        scratch.byColumn.resize(tiles * 64);
        scratch.tileReady.assign(tiles, 0);
        scratch.tileInk.assign(tiles, 0);
        scratch.order.resize(static_cast<size_t>(planes.Rows()) * 64);
        scratch.colMask.assign(static_cast<size_t>(planes.Words()), 0);
        meeting.progress = std::vector<Progress>(static_cast<size_t>(workers));
        meeting.seams.resize(static_cast<size_t>(std::max(workers - 1, 0)));
        for (Seam& seam : meeting.seams)
            for (int s = 0; s < 2; ++s) {
                seam.ink[s].assign(line, 0);
                seam.candidates[s].assign(line, 0);
            }
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int32_t c = 1; c <= planes.Cols() - 2; ++c) scratch.colMask[static_cast<size_t>(c >> 6)] |= uint64_t{1} << (c & 63);
    return true;
}

Pass::Pass(const Planes& planes, Scratch& scratch, Meeting& meeting)
    : m_planes(planes), m_scratch(scratch), m_activity(scratch.activity), m_meeting(meeting),
      m_stripWhole(static_cast<size_t>(planes.Words()), 0),
      m_bandActive((static_cast<size_t>(scratch.activity.Bands()) + 63) / 64, 0),
      m_markedBands((static_cast<size_t>(scratch.activity.Bands()) + 63) / 64, 0),
      m_stripBands(static_cast<size_t>(planes.Words()) * ((static_cast<size_t>(scratch.activity.Bands()) + 63) / 64), 0),
      m_inked(static_cast<size_t>(planes.Words()), 0),
      m_nearby(static_cast<size_t>(planes.Words()), 0),
      m_bandNear(static_cast<size_t>(scratch.activity.MaskWords()), 0),
      m_nearStrips(static_cast<size_t>(scratch.activity.MaskWords()), 0) {
    m_sweepColumns.reserve(static_cast<size_t>(planes.Words()));
    m_sweepRows.reserve(static_cast<size_t>(planes.Words()));
    m_wholeStrips.reserve(static_cast<size_t>(planes.Words()));
}

void Pass::NoteInk(int32_t r) {
    const uint64_t* ink = m_planes.Ink(r);
    for (int32_t k = 0; k < m_planes.Words(); ++k)
        if (ink[k]) m_scratch.tileInk[Tile(r >> 6, k)] = 1;
}

// Candidates of word k of row r: unmarked ink, background on the peeled side, none opposite.
inline uint64_t Pass::Candidates(Side side, int32_t r, int32_t k) const {
    const uint64_t ink = m_planes.Ink(r)[k] & m_scratch.colMask[static_cast<size_t>(k)];
    if (!ink) return 0;
    const uint64_t* bg = m_planes.Background(r);
    switch (side) {
        case Side::Top: return ink & m_planes.Background(r - 1)[k] & ~m_planes.Background(r + 1)[k];
        case Side::Bottom: return ink & ~m_planes.Background(r - 1)[k] & m_planes.Background(r + 1)[k];
        case Side::Left: return ink & West(bg, k) & ~East(bg, k);
        case Side::Right: return ink & ~West(bg, k) & East(bg, k);
    }
    return 0;
}

void Pass::Begin(Side side, const Zone& zone) {
    m_side = side;
    m_zone = zone;
    m_rowPass = IsRowPass(side);
    // The first and last row (column pass: bands of 64 rows) or column (row pass: words).
    const int32_t low = 64 * zone.first, high = 64 * zone.last + 63;
    m_seamLow = zone.index > 0 ? low : -1;
    m_seamHigh = zone.index + 1 < zone.count ? high : -1;
    m_seamsTaken[0] = m_seamsTaken[1] = false;
    TakeSeams();
    m_meeting.progress[static_cast<size_t>(zone.index)].seams.Raise(zone.serial);
    if (!m_rowPass) GatherActive();
}

// The zone's edge lines into the seams: line 1 of the seam before the zone, line 0 of the one
// after it.
void Pass::TakeSeams() {
    const Side side = m_side;
    const int32_t rows = m_planes.Rows();
    for (int end = 0; end < 2; ++end) {
        const int32_t line = end == 0 ? m_seamLow : m_seamHigh;
        if (line < 0) continue;
        Seam& seam = m_meeting.seams[static_cast<size_t>(end == 0 ? m_zone.index - 1 : m_zone.index)];
        const int s = end == 0 ? 1 : 0;
        uint64_t* ink = seam.ink[s].data();
        uint64_t* candidates = seam.candidates[s].data();
        if (!m_rowPass) {
            // The edge row of a zone may be the last margin row, which the pass never visits.
            const bool visited = line >= 1 && line <= rows - 2;
            std::memcpy(ink, m_planes.Ink(line), sizeof(uint64_t) * static_cast<size_t>(m_planes.Words()));
            for (int32_t k = 0; k < m_planes.Words(); ++k) candidates[k] = visited ? Candidates(side, line, k) : 0;
            continue;
        }
        // A column walks down rows far apart in memory, so only the bands that held ink when
        // the step began are read (ink never comes back), and a row's background only where
        // the column's cell is ink.
        const int32_t k = line >> 6, bit = line & 63;
        std::fill(ink, ink + WordsFor(rows), uint64_t{0});
        std::fill(candidates, candidates + WordsFor(rows), uint64_t{0});
        for (int32_t b = 0; b < m_activity.Bands(); ++b) {
            if (!m_scratch.tileInk[Tile(b, k)]) continue;
            for (int32_t r = 64 * b; r < std::min(64 * b + 64, rows); ++r) {
                if (!((m_planes.Ink(r)[k] >> bit) & 1)) continue;
                ink[r >> 6] |= uint64_t{1} << (r & 63);
                if (r >= 1 && r <= rows - 2) candidates[r >> 6] |= ((Candidates(side, r, k) >> bit) & 1) << (r & 63);
            }
        }
    }
}

void Pass::Run() {
    const bool shared = m_zone.count > 1;
    if (m_rowPass) shared ? RunRows<true>() : RunRows<false>();
    else shared ? RunColumns<true>() : RunColumns<false>();
}

void Pass::Finish(int32_t step) {
    m_meeting.progress[static_cast<size_t>(m_zone.index)].steps.Advance((m_zone.serial << 32) | step);
}

// The zone's last step of the pass reaches every neighbour that waits for it.
void Pass::FinishPass() {
    core::RisingCount& steps = m_meeting.progress[static_cast<size_t>(m_zone.index)].steps;
    steps.Raise(steps.Load());
}

// The template matched; the neighbour count and connectivity number decide. True when the
// cell was marked. Shared: the pass runs on several zones.
template <bool kShared>
inline bool Pass::Visit(int32_t r, int32_t c) {
    bool seam = false;
    if constexpr (kShared) seam = m_rowPass ? (c == m_seamLow || c == m_seamHigh) : (r == m_seamLow || r == m_seamHigh);
    const unsigned index = seam ? SeamIndex(r, c)
                                : Get3(m_planes.Ink(r - 1), c) | (Get3(m_planes.Ink(r), c) << 3) |
                                      (Get3(m_planes.Ink(r + 1), c) << 6);
    if (!kMatch[index]) return false;
    uint64_t& word = m_planes.Ink(r)[c >> 6];
    const uint64_t cleared = word & ~(uint64_t{1} << (c & 63));
    if constexpr (kShared) {
        // Flags and tiles are shared by the zones of a row pass: written once, read often.
        StoreShared(word, cleared);
        uint8_t& flag = m_planes.Flags(r)[kRowMarked];
        if (!ReadFlag(flag)) SetFlag(flag);
    } else {
        word = cleared;
        m_planes.Flags(r)[kRowMarked] = 1;
    }
    m_activity.Mark(r, c);
    return true;
}

// The neighbourhood index of a cell on a zone's edge: its own zone's cells as they stand, the
// neighbour's three cells beside it as OtherCell tells. A neighbour's cell the plain order
// visits first but the neighbour has not reached yet is still ink or already marked; when the
// table gives the same answer either way, the cell need not wait for it.
unsigned Pass::SeamIndex(int32_t r, int32_t c) {
    const bool low = m_rowPass ? c == m_seamLow : r == m_seamLow;
    // The position of the step before this one along the edge: the previous row (row passes)
    // or column (column passes).
    const bool ascending = m_side == Side::Top || m_side == Side::Left;
    // Whether the neighbour's cell of this very step comes before this zone's in the plain
    // order: the left zone's in the top pass, the lower one's in the left pass (it climbs).
    const bool neighbourFirst = low ? (m_side == Side::Top || m_side == Side::Right) : (m_side == Side::Left || m_side == Side::Bottom);
    const int64_t p = m_rowPass ? r : c;
    const int64_t previous = ascending ? p - 1 : p + 1;
    unsigned index = 0, place[3];
    if (!m_rowPass) {
        // The neighbour's row is above (bits 0-2) or below (bits 6-8).
        const unsigned mid = Get3(m_planes.Ink(r), c) << 3;
        index = low ? mid | (Get3(m_planes.Ink(r + 1), c) << 6) : Get3(m_planes.Ink(r - 1), c) | mid;
        for (int d = 0; d < 3; ++d) place[d] = (low ? 0 : 6) + d;
    } else {
        for (int d = 0; d < 3; ++d) {
            const uint64_t own = m_planes.Ink(r - 1 + d)[c >> 6];
            // West edge: own columns c, c + 1 are bits 0, 1 of the word; east edge: c - 1, c are 62, 63.
            const unsigned triple = low ? static_cast<unsigned>(own & 3) << 1 : static_cast<unsigned>((own >> 62) & 3);
            index |= triple << (3 * d);
            place[d] = 3 * d + (low ? 0 : 2);
        }
    }
    int32_t wait[3];
    unsigned unsure = 0;
    for (int d = 0; d < 3; ++d) {
        const int64_t q = p - 1 + d;
        wait[d] = q == previous ? m_step - 1 : (q == p && neighbourFirst ? m_step : -1);
        bool reached = false;
        index |= OtherCell(low, q, wait[d], r, c, false, reached) << place[d];
        if (!reached) unsure |= 1u << place[d];
    }
    if (!unsure) return index;
    const uint8_t match = kMatch[index];
    bool same = true;
    for (unsigned sub = unsure; sub && same; sub = (sub - 1) & unsure) same = kMatch[index & ~sub] == match;
    if (same) return index;
    for (int d = 0; d < 3; ++d) {
        if (!(unsure & (1u << place[d]))) continue;
        bool reached = false;
        index = (index & ~(1u << place[d])) | (OtherCell(low, p - 1 + d, wait[d], r, c, true, reached) << place[d]);
    }
    return index;
}

// The neighbour's cell at position q along its edge line, beside cell (r, c) (low: the zone
// before this one). wait >= 0: the plain order visits that cell before (r, c), and the
// neighbour has visited it once it has finished `wait` steps; a candidate is read from the
// planes after that (block: waiting for it; otherwise `reached` tells whether it was, and
// the cell counts as the ink it was), any other cell cannot have changed. wait < 0: the plain
// order visits it after (r, c), so it counts as it stood when the pass began.
unsigned Pass::OtherCell(bool low, int64_t q, int32_t wait, int32_t r, int32_t c, bool block, bool& reached) {
    const Seam& seam = m_meeting.seams[static_cast<size_t>(low ? m_zone.index - 1 : m_zone.index)];
    const int s = low ? 0 : 1;
    const Progress& neighbour = m_meeting.progress[static_cast<size_t>(low ? m_zone.index - 1 : m_zone.index + 1)];
    if (!m_seamsTaken[s]) {
        neighbour.seams.AwaitAtLeast(m_zone.serial);
        m_seamsTaken[s] = true;
    }
    reached = true;
    if (wait < 0 || !Bit(seam.candidates[s].data(), q)) return Bit(seam.ink[s].data(), q);
    const int64_t target = (m_zone.serial << 32) | wait;
    if (!block && neighbour.steps.Load() < target) {
        reached = false;
        return 1;
    }
    neighbour.steps.AwaitAtLeast(target);
    if (!m_rowPass) {
        uint64_t& word = m_planes.Ink(low ? r - 1 : r + 1)[q >> 6];
        return static_cast<unsigned>((LoadShared(word) >> (q & 63)) & 1);
    }
    const int32_t col = low ? c - 1 : c + 1;
    uint64_t& word = m_planes.Ink(static_cast<int32_t>(q))[col >> 6];
    return static_cast<unsigned>((LoadShared(word) >> (col & 63)) & 1);
}

// Whether row r can hold a cell the pass may mark: one of rows r - 1 ... r + 1 holds marks
// of this iteration or cells turned by the last deletion (rows 0 and R - 1 never do).
template <bool kShared>
bool Pass::RowActive(int32_t r) const {
    if (m_activity.Everything()) return true;
    for (int32_t rr = r - 1; rr <= r + 1; ++rr) {
        uint8_t* flags = m_planes.Flags(rr);
        if ((kShared ? ReadFlag(flags[kRowMarked]) : flags[kRowMarked]) | flags[kRowDeleted]) return true;
    }
    return false;
}

// Whether band (column pass) or word (row pass) `unit` lies on an edge towards a neighbour.
bool Pass::Edge(int32_t unit) const {
    return (unit == m_zone.first && m_seamLow >= 0) || (unit == m_zone.last && m_seamHigh >= 0);
}

// Top: rows downwards, cells left to right. Bottom: rows upwards, cells right to left. The
// activity is read when the row and the word are reached, so it counts every mark before.
template <bool kShared>
void Pass::RunRows() {
    const int32_t rows = m_planes.Rows();
    const int32_t w0 = m_zone.first, w1 = m_zone.last;
    const Side side = m_side;
    const bool top = side == Side::Top;
    for (int32_t i = 1; i <= rows - 2; ++i) {
        m_step = i;
        const int32_t r = top ? i : rows - 1 - i;
        const bool active = RowActive<kShared>(r);
        const bool everything = m_activity.Everything();
        // The strips near activity when the row begins; a mark made in the row makes the next
        // word in the pass's order near as well (its tile is beside that word's cells).
        if (active && !everything) m_activity.NearStrips((r - 1) >> 3, (r + 1) >> 3, m_nearStrips.data());
        // The words are taken in the pass's order, going from one near word (or edge word) to
        // the next by the mask, so that the words between them cost nothing.
        const int32_t step = top ? 1 : -1;
        bool marked = false;
        for (int32_t k = top ? w0 : w1;; k += step) {
            if (!marked && !(active && everything)) {
                k = NextWord<kShared>(k, active, top);
                if (k < w0 || k > w1) break;
            } else if (k < w0 || k > w1) {
                break;
            }
            marked = false;
            for (uint64_t cand = Candidates(side, r, k); cand;) {
                const int b = top ? std::countr_zero(cand) : 63 - std::countl_zero(cand);
                cand &= ~(uint64_t{1} << b);
                marked = Visit<kShared>(r, 64 * k + b) || marked;
            }
        }
        if constexpr (kShared) Finish(i);
    }
    if constexpr (kShared) FinishPass();
}

// The first word of the zone at or after k in the row pass's order (top: ascending) that a
// row pass tests without a mark just before it: a word of a strip near activity when the row
// is active, and a zone's edge word when the pass is shared. Past the zone when there is none.
template <bool kShared>
int32_t Pass::NextWord(int32_t k, bool active, bool ascending) const {
    const int32_t w0 = m_zone.first, w1 = m_zone.last;
    int32_t best = ascending ? w1 + 1 : w0 - 1;
    if constexpr (kShared) {
        // The edge words: the zone's first and last when a neighbour lies beyond.
        if (m_seamLow >= 0 && (ascending ? w0 >= k : w0 <= k)) best = w0;
        if (m_seamHigh >= 0 && (ascending ? (w1 >= k && w1 < best) : (w1 <= k && w1 > best))) best = w1;
    }
    if (!active) return best;
    const uint64_t* near = m_nearStrips.data();
    if (ascending) {
        for (int32_t j = k; j <= w1 && j < best; j = (j | 63) + 1) {
            const uint64_t w = near[static_cast<size_t>(j >> 6)] & (~uint64_t{0} << (j & 63));
            if (w) return std::min(best, (j & ~63) + std::countr_zero(w));
        }
    } else {
        for (int32_t j = k; j >= w0 && j > best; j = (j & ~63) - 1) {
            const uint64_t w = near[static_cast<size_t>(j >> 6)] & (~uint64_t{0} >> (63 - (j & 63)));
            if (w) return std::max(best, (j & ~63) + 63 - std::countl_zero(w));
        }
    }
    return best;
}

// The first visited band at or below b (Left: bands upwards from the bottom) or at or above
// b (Right), -1 or Bands() when there is none.
int32_t Pass::NextBand(int32_t b, bool upwards) const {
    const std::vector<uint64_t>& set = m_bandActive;
    const int32_t bands = m_activity.Bands();
    if (upwards) {
        for (; b >= 0; b = (b & ~63) - 1) {
            const uint64_t w = set[static_cast<size_t>(b >> 6)] & (~uint64_t{0} >> (63 - (b & 63)));
            if (w) return (b & ~63) + 63 - std::countl_zero(w);
        }
        return -1;
    }
    for (; b < bands; b = (b | 63) + 1) {
        const uint64_t w = set[static_cast<size_t>(b >> 6)] & (~uint64_t{0} << (b & 63));
        if (w) return (b & ~63) + std::countr_zero(w);
    }
    return bands;
}

size_t Pass::Tile(int32_t b, int32_t k) const {
    return static_cast<size_t>(k) * static_cast<size_t>(m_activity.Bands()) + static_cast<size_t>(b);
}
uint64_t* Pass::ByColumn(int32_t b, int32_t k) { return m_scratch.byColumn.data() + 64 * Tile(b, k); }
// Strip k's tiles lie one after the other, band by band, so their room holds one word per row.
uint64_t* Pass::StripRows(int32_t k) { return ByColumn(0, k); }
uint64_t* Pass::StripBands(int32_t k) { return m_stripBands.data() + static_cast<size_t>(k) * m_markedBands.size(); }

// Rows r0 ... r1 of band b (within rows 1 ... R - 2) for the candidate sweeps.
void Pass::BandRows(int32_t b, int32_t& r0, int32_t& r1) const {
    r0 = std::max(64 * b, 1);
    r1 = std::min(64 * b + 63, m_planes.Rows() - 2);
}

void Pass::ZoneRows(int32_t& r0, int32_t& r1) const {
    int32_t unused;
    BandRows(m_zone.first, r0, unused);
    BandRows(m_zone.last, unused, r1);
}

// Band b of strip k has its candidates by column. The candidates hold for the whole pass
// (a cell is marked only when visited, and never visited twice), so they may be gathered
// at any time before the band is visited.
void Pass::Ready(int32_t b, int32_t k) {
    const Side side = m_side;
    uint8_t& ready = m_scratch.tileReady[Tile(b, k)];
    if (ready) return;
    ready = 1;
    uint64_t* byColumn = ByColumn(b, k);
    std::fill(byColumn, byColumn + 64, uint64_t{0});
    int32_t r0, r1;
    BandRows(b, r0, r1);
    for (int32_t r = r0; r <= r1; ++r)
        for (uint64_t cand = Candidates(side, r, k); cand; cand &= cand - 1)
            byColumn[std::countr_zero(cand)] |= uint64_t{1} << (r - 64 * b);
}

// Gathers the candidates of every tile of the zone already near activity when the pass
// begins, row by row (the plane rows are far apart, so a strip-wise walk would miss the cache
// at every row); tiles that become active later gather theirs when first visited. The same
// sweep keeps each row's candidates of the strips taken whole (StripRows), which a walk down
// the strip at its sort would read from a plane row each, far from the last, on a large
// picture. A strip taken whole never reads its tiles by column, so its rows take their room.
void Pass::GatherActive() {
    const Side side = m_side;
    const int32_t words = m_planes.Words();
    const int32_t b0 = m_zone.first, b1 = m_zone.last;
    // The zone's tiles and band sets start clear; the bands with ink of each strip are
    // counted once per zone (ink never comes back, so the counts hold for the whole step).
    if (m_nInkedFirst != b0 || m_nInkedLast != b1) {
        for (int32_t k = 0; k < words; ++k) {
            int32_t inked = 0;
            for (int32_t b = b0; b <= b1; ++b) inked += m_scratch.tileInk[Tile(b, k)];
            m_inked[static_cast<size_t>(k)] = inked;
        }
        m_nInkedFirst = b0;
        m_nInkedLast = b1;
    }
    for (int32_t k = 0; k < words; ++k) {
        std::memset(&m_scratch.tileReady[Tile(b0, k)], 0, static_cast<size_t>(b1 - b0 + 1));
        uint64_t* bands = StripBands(k);
        std::fill(bands + (b0 >> 6), bands + (b1 >> 6) + 1, uint64_t{0});
    }
    std::fill(m_markedBands.begin(), m_markedBands.end(), uint64_t{0});
    std::fill(m_nearby.begin(), m_nearby.end(), 0);
    // tileReady holds 2 for a tile with ink near activity until the strip's choice is known.
    // A band's tiles near activity are found from the strip masks of the activity, so that
    // the tiles far from it cost nothing.
    const auto eachNear = [&](int32_t b, const auto& body) {
        if (m_activity.Everything() || Edge(b)) {
            for (int32_t k = 0; k < words; ++k)
                if (m_scratch.tileInk[Tile(b, k)]) body(k);
            return;
        }
        if (m_activity.BandQuiet(b)) return;
        m_activity.NearStripsOfBand(b, m_bandNear.data());
        for (int32_t i = 0; i < m_activity.MaskWords(); ++i)
            for (uint64_t set = m_bandNear[static_cast<size_t>(i)]; set; set &= set - 1) {
                const int32_t k = 64 * i + std::countr_zero(set);
                if (k < words && m_scratch.tileInk[Tile(b, k)]) body(k);
            }
    };
    for (int32_t b = b0; b <= b1; ++b)
        eachNear(b, [&](int32_t k) {
            m_scratch.tileReady[Tile(b, k)] = 2;
            ++m_nearby[static_cast<size_t>(k)];
        });
    m_wholeStrips.clear();
    for (int32_t k = 0; k < words; ++k) {
        const int32_t nearby = m_nearby[static_cast<size_t>(k)];
        const bool whole = nearby > 0 && 2 * nearby >= m_inked[static_cast<size_t>(k)];
        m_stripWhole[static_cast<size_t>(k)] = whole;
        if (whole) m_wholeStrips.push_back(k);
    }
    // The strips of a band to sweep: by column (tileReady 1) or by row (a strip taken whole).
    std::vector<int32_t>& columnStrips = m_sweepColumns;
    std::vector<int32_t>& rowStrips = m_sweepRows;
    for (int32_t b = b0; b <= b1; ++b) {
        int32_t r0, r1;
        BandRows(b, r0, r1);
        columnStrips.clear();
        rowStrips.clear();
        for (int32_t k : m_wholeStrips) {
            if (!m_scratch.tileInk[Tile(b, k)]) continue;
            m_scratch.tileReady[Tile(b, k)] = 0;
            rowStrips.push_back(k);
        }
        eachNear(b, [&](int32_t k) {
            uint8_t& ready = m_scratch.tileReady[Tile(b, k)];
            if (ready != 2) return;
            ready = 1;
            uint64_t* tile = ByColumn(b, k);
            std::fill(tile, tile + 64, uint64_t{0});
            columnStrips.push_back(k);
            Set(StripBands(k), b);
        });
        if (columnStrips.empty() && rowStrips.empty()) continue;
        for (int32_t r = r0; r <= r1; ++r) {
            for (int32_t k : rowStrips) StripRows(k)[r] = Candidates(side, r, k);
            for (int32_t k : columnStrips) {
                uint64_t* tile = ByColumn(b, k);
                for (uint64_t cand = Candidates(side, r, k); cand; cand &= cand - 1)
                    tile[std::countr_zero(cand)] |= uint64_t{1} << (r - 64 * b);
            }
        }
    }
}

// Band b of strip k is visited from now on (when it is the zone's and holds ink).
void Pass::Activate(int32_t b, int32_t k) {
    if (b >= m_zone.first && b <= m_zone.last && m_scratch.tileInk[Tile(b, k)]) Set(m_bandActive, b);
}

// Left: columns left to right, cells upwards. Right: columns right to left, cells downwards.
// A strip taken whole visits all its candidates. Otherwise, at the start of the strip the
// bands with ink near a marked or deleted tile (and the edge bands) are visited, and a mark
// made in the strip adds the bands beside its own at once, before any cell they hold is
// reached later in the pass.
template <bool kShared>
void Pass::RunColumns() {
    const int32_t cols = m_planes.Cols();
    int32_t strip = -1;
    bool any = false, whole = false;
    for (int32_t i = 1; i <= cols - 2; ++i) {
        m_step = i;
        RunColumn<kShared>(m_side == Side::Left ? i : cols - 1 - i, strip, any, whole);
        if constexpr (kShared) Finish(i);
    }
    if constexpr (kShared) FinishPass();
}

template <bool kShared>
void Pass::RunColumn(int32_t c, int32_t& strip, bool& any, bool& whole) {
    const bool left = m_side == Side::Left;
    const int32_t b0 = m_zone.first, b1 = m_zone.last;
    if ((c >> 6) != strip) {
        strip = c >> 6;
        whole = m_stripWhole[static_cast<size_t>(strip)];
        any = false;
        if (whole) {
            SortStrip(strip);
        } else {
            // The bands near activity when the pass began (and the edge bands), as GatherActive
            // found them, and those beside a mark this pass made in the strip before.
            const uint64_t* gathered = StripBands(strip);
            for (int32_t w = b0 >> 6; w <= b1 >> 6; ++w) m_bandActive[static_cast<size_t>(w)] = gathered[w];
            for (size_t w = 0; w < m_markedBands.size(); ++w)
                for (uint64_t set = m_markedBands[w]; set; set &= set - 1) {
                    const int32_t b = 64 * static_cast<int32_t>(w) + std::countr_zero(set);
                    for (int32_t d = -1; d <= 1; ++d) Activate(b + d, strip);
                }
            any = false;
            for (int32_t w = b0 >> 6; w <= b1 >> 6 && !any; ++w) {
                uint64_t bits = m_bandActive[static_cast<size_t>(w)];
                if (w == b0 >> 6) bits &= ~uint64_t{0} << (b0 & 63);
                if (w == b1 >> 6) bits &= ~uint64_t{0} >> (63 - (b1 & 63));
                any = bits != 0;
            }
        }
        std::fill(m_markedBands.begin(), m_markedBands.end(), uint64_t{0});
    }
    const int j = c & 63;
    if (whole) {
        for (int32_t e = m_start[j]; e < m_start[j + 1]; ++e) {
            const int32_t r = m_scratch.order[m_orderBase + static_cast<size_t>(e)];
            if (Visit<kShared>(r, c)) Set(m_markedBands, r >> 6);
        }
        return;
    }
    if (!any) return;
    for (int32_t b = NextBand(left ? b1 : b0, left); b >= b0 && b <= b1; b = NextBand(left ? b - 1 : b + 1, left)) {
        Ready(b, strip);
        for (uint64_t cand = ByColumn(b, strip)[j]; cand;) {
            const int bit = left ? 63 - std::countl_zero(cand) : std::countr_zero(cand);
            cand &= ~(uint64_t{1} << bit);
            if (!Visit<kShared>(64 * b + bit, c)) continue;
            Set(m_markedBands, b);
            Activate(b - 1, strip);
            Activate(b + 1, strip);
        }
    }
}

// Sorts the zone's candidates of strip k by column, each column's rows in the pass's order
// (upwards for the left pass, downwards for the right pass), from the rows GatherActive kept;
// bands without ink when the step began hold no candidate and were not kept.
void Pass::SortStrip(int32_t k) {
    const Side side = m_side;
    int32_t r0, r1;
    ZoneRows(r0, r1);
    m_orderBase = 64 * static_cast<size_t>(std::max(r0, 0));
    const uint64_t* rows = StripRows(k);
    const int32_t b0 = m_zone.first, b1 = m_zone.last;
    std::array<int32_t, 64> count{};
    for (int32_t b = b0; b <= b1; ++b) {
        if (!m_scratch.tileInk[Tile(b, k)]) continue;
        const int32_t from = std::max(64 * b, r0), to = std::min(64 * b + 63, r1);
        for (int32_t r = from; r <= to; ++r)
            for (uint64_t cand = rows[r]; cand; cand &= cand - 1) ++count[static_cast<size_t>(std::countr_zero(cand))];
    }
    m_start[0] = 0;
    for (int b = 0; b < 64; ++b) m_start[b + 1] = m_start[b] + count[static_cast<size_t>(b)];
    std::array<int32_t, 64> next{};
    std::memcpy(next.data(), m_start.data(), sizeof next);
    const bool upwards = side == Side::Left;
    int32_t* order = m_scratch.order.data() + m_orderBase;
    for (int32_t i = b0; i <= b1; ++i) {
        const int32_t b = upwards ? b0 + b1 - i : i;
        if (!m_scratch.tileInk[Tile(b, k)]) continue;
        const int32_t from = std::max(64 * b, r0), to = std::min(64 * b + 63, r1);
        for (int32_t j = from; j <= to; ++j) {
            const int32_t r = upwards ? from + to - j : j;
            for (uint64_t cand = rows[r]; cand; cand &= cand - 1) order[next[static_cast<size_t>(std::countr_zero(cand))]++] = r;
        }
    }
}

}  // namespace rastovec::skeleton::stentiford
