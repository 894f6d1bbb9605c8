// CVectoriser: the driver (window, progress, rows) and the pixel rules by neighbour count.
#include "vector/vectoriser.h"

#include "core/memory_budget.h"
#include "core/shell.h"
#include "core/work_image.h"
#include "res/string_ids.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>

namespace rastovec::vector {

namespace {
constexpr const char* kCrowdedPixel =
    "Crowded pixel. %d neighbours found at (X %d,Y %d).\nImage is not thinned properly.\n"
    "Please run Image-Thinning function.";
constexpr uint32_t kUpper = kNbW | kNbNW | kNbN | kNbNE;  // where ends arrive from

// The first set bit of mask in the order given.
uint32_t FirstOf(uint32_t mask, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    for (uint32_t bit : {a, b, c, d})
        if (mask & bit) return bit;
    return 0;
}

// Neighbour counts of every neighbour mask.
constexpr auto kNeighbourCount = [] {
    std::array<uint8_t, 256> count{};
    for (unsigned m = 0; m < 256; ++m) count[m] = static_cast<uint8_t>(std::popcount(m));
    return count;
}();

// The eight neighbours of column c from the three window rows (values 0 or 1).
uint32_t Neighbours(const uint8_t* up, const uint8_t* mid, const uint8_t* down, int32_t c) {
    return uint32_t{up[c - 1]} | uint32_t{up[c]} << 1 | uint32_t{up[c + 1]} << 2 | uint32_t{mid[c - 1]} << 3 |
           uint32_t{mid[c + 1]} << 4 | uint32_t{down[c - 1]} << 5 | uint32_t{down[c]} << 6 |
           uint32_t{down[c + 1]} << 7;
}

// The next column from `from` on (up to `last`) whose window value is not 0, or last + 1.
// Whole words are tested at once; the row block is last + 2 bytes long, so no read leaves it.
// The test counts the columns left instead of adding 8 to c, which could overflow near 2^31.
int32_t NextInk(const uint8_t* row, int32_t from, int32_t last) {
    int32_t c = from;
    while (last - c >= 7) {
        uint64_t word;
        std::memcpy(&word, row + c, sizeof word);
        if (word) {
            // The first byte in memory is the lowest of the word on little-endian machines.
            if constexpr (std::endian::native == std::endian::little) return c + std::countr_zero(word) / 8;
            else return c + std::countl_zero(word) / 8;
        }
        c += 8;
    }
    while (c <= last && !row[c]) ++c;
    return c;
}
}  // namespace

CVectoriser::CVectoriser(TracedLineSink& sink, core::ProgressSink& progress, core::Variant reading)
    : m_progress(progress), m_sink(sink), m_reading(reading) {}

CVectoriser::~CVectoriser() = default;

int CVectoriser::Vectorise(const core::DibImage& image) {
    nWidth = image.IsEmpty() ? 0 : image.GetWidth();
    nHeight = image.IsEmpty() ? 0 : image.GetHeight();
    m_bCrowded = false;
    if (nWidth <= 0 || nHeight <= 0) return 0;
    OpenProgress();
    ScanResult scan = ScanResult::NoMemory;
    try {
        scan = Scan(image);
    } catch (const std::bad_alloc&) {
        // Nodes, the points of a line or the sink's polylines could not grow.
        m_progress.Report(core::MessageOf(res::IDS_OUT_OF_STORAGE_NEW_IMAGE));
        scan = ScanResult::NoMemory;
    }
    // Lines still open are discarded with their nodes.
    v_list.clear();
    v_list.shrink_to_fit();
    h_ptr = nullptr;
    m_nodes.Clear();
    if (scan == ScanResult::NoMemory) {
        m_progress.Close();
        return 0;
    }
    m_bCrowded = scan == ScanResult::Crowded;
    if (m_bCrowded) return 0;  // the display stays open for the caller to close
    m_progress.SetPos(100);
    m_progress.SetItemString(core::kIdcStatusLine, res::IDS_STAGE_DONE);
    m_progress.Close();
    return scan == ScanResult::Done ? 1 : 0;
}

// The window and the column table, then the rows. The window is released on every path.
CVectoriser::ScanResult CVectoriser::Scan(const core::DibImage& image) {
    // A width whose window row would not fit a raster's column count cannot be traced either.
    if (nWidth >= INT32_MAX - 1) {
        m_progress.Report(core::MessageOf(res::IDS_OUT_OF_STORAGE_NEW_IMAGE));
        return ScanResult::NoMemory;
    }
    core::WorkImageHolder window(core::NewWorkImage(3, nWidth + 2, m_progress));
    if (!window) return ScanResult::NoMemory;  // the raster layer has said why
    // The column table is as wide as the picture: asked of the budget like the window.
    if (!core::FitsInMemory(core::MulSize(static_cast<uint64_t>(nWidth) + 1, sizeof(ColumnEnds)))) {
        m_progress.Report(core::MessageOf(res::IDS_OUT_OF_STORAGE_NEW_IMAGE));
        return ScanResult::NoMemory;
    }
    for (int r = 0; r < 3; ++r) std::memset(window->pRow[r], 0, static_cast<size_t>(nWidth) + 2);
    v_list.assign(static_cast<size_t>(nWidth) + 1, ColumnEnds{});
    h_ptr = nullptr;
    m_progress.SetPos(1);

    const TraceRowReader reader(image, m_reading);
    if (reader.HasBitRows()) return ScanBitRows(reader);
    reader.Fill(1, window->pRow[2]);
    return ScanRows(*window.get(), reader);
}

void CVectoriser::OpenProgress() {
    m_progress.Open(res::IDS_PROGRESS_VECTORISATION, 0, 100);
    m_progress.SetItemString(core::kIdcStatusLine, res::IDS_CONVERTED_PIXEL_ROWS);
    m_progress.SetPos(0);
}

// The checkpoint and progress of row l (0-based) before it is scanned; false after a Cancel.
bool CVectoriser::BeginRow(int32_t l, int32_t step) {
    if (m_progress.CheckCancel()) return false;
    if (l % step == 0) {
        m_progress.SetItemText(core::kIdcStatusLine,
                               core::FormatText("Vectorised %ld pixels...", static_cast<long>(l) * nWidth));
        m_progress.SetPos(l / step);
    }
    nRow = l + 1;
    return true;
}

// Rows 1 ... nHeight, up to a Cancel (seen before a row) or a crowded pixel.
CVectoriser::ScanResult CVectoriser::ScanRows(core::WorkImage& window, const TraceRowReader& reader) {
    const int32_t step = std::max(1, nHeight / 100);
    for (int32_t l = 0; l < nHeight; ++l) {
        if (!BeginRow(l, step)) return ScanResult::Cancelled;
        uint8_t* oldTop = window.pRow[0];
        window.pRow[0] = window.pRow[1];
        window.pRow[1] = window.pRow[2];
        window.pRow[2] = oldTop;
        if (nRow < nHeight) reader.Fill(nRow + 1, window.pRow[2]);
        else std::memset(window.pRow[2], 0, static_cast<size_t>(nWidth) + 2);
        if (!ScanRow(window)) return ScanResult::Crowded;
    }
    return ScanResult::Done;
}

// The foreground pixels of the current row, left to right; false at a crowded pixel.
bool CVectoriser::ScanRow(const core::WorkImage& window) {
    const uint8_t* up = window.pRow[0];
    const uint8_t* mid = window.pRow[1];
    const uint8_t* down = window.pRow[2];
    const bool skip = m_reading == core::Variant::Fast;
    for (int32_t c = 1; c <= nWidth; ++c) {
        if (skip) {
            c = NextInk(mid, c, nWidth);
            if (c > nWidth) break;
        } else if (!mid[c]) {
            continue;
        }
        nCol = c;
        m_nNeighbours = Neighbours(up, mid, down, c);
        if (!ApplyPixelRule(kNeighbourCount[m_nNeighbours])) return false;
    }
    return true;
}

// The same scan over bit rows: three rows of words rotated as the scan moves down, the ink
// of the current row found a word at a time.
CVectoriser::ScanResult CVectoriser::ScanBitRows(const TraceRowReader& reader) {
    const size_t words = static_cast<size_t>(TraceRowReader::BitRowWords(nWidth));
    std::vector<uint64_t> rows(3 * words, 0);
    uint64_t* window[3] = {rows.data(), rows.data() + words, rows.data() + 2 * words};
    reader.FillBits(1, window[2]);
    const int32_t step = std::max(1, nHeight / 100);
    for (int32_t l = 0; l < nHeight; ++l) {
        if (!BeginRow(l, step)) return ScanResult::Cancelled;
        std::rotate(window, window + 1, window + 3);
        if (nRow < nHeight) reader.FillBits(nRow + 1, window[2]);
        else std::fill_n(window[2], words, 0);
        if (!ScanBitRow(window[0], window[1], window[2], words)) return ScanResult::Crowded;
    }
    return ScanResult::Done;
}

namespace {
// Columns x + 1, x and x - 1 of a bit row as bits 0, 1 and 2 (the order they stand in a word).
uint32_t ThreeColumns(const uint64_t* row, int32_t x) {
    const int32_t at = x & 63;
    if (at != 0 && at != 63) return static_cast<uint32_t>(row[x >> 6] >> (62 - at)) & 7u;
    const auto bit = [row](int32_t c) { return static_cast<uint32_t>(row[c >> 6] >> (63 - (c & 63))) & 1u; };
    return bit(x + 1) | bit(x) << 1 | bit(x - 1) << 2;
}

// The neighbour bits of nine window bits: the three columns of the row above, the current row
// and the row below (each as ThreeColumns gives them) in bits 0-2, 3-5 and 6-8.
constexpr auto kWindowNeighbours = [] {
    std::array<uint8_t, 512> table{};
    for (unsigned w = 0; w < 512; ++w) {
        const auto at = [w](unsigned row, unsigned column) { return (w >> (3 * row + column)) & 1u; };  // column 0: x + 1
        table[w] = static_cast<uint8_t>(at(0, 2) * kNbNW | at(0, 1) * kNbN | at(0, 0) * kNbNE | at(1, 2) * kNbW |
                                        at(1, 0) * kNbE | at(2, 2) * kNbSW | at(2, 1) * kNbS | at(2, 0) * kNbSE);
    }
    return table;
}();
}  // namespace

// The ink of the current bit row, left to right, with the neighbour bits of the byte scan;
// false at a crowded pixel.
bool CVectoriser::ScanBitRow(const uint64_t* up, const uint64_t* mid, const uint64_t* down, size_t words) {
    for (size_t k = 0; k < words; ++k) {
        for (uint64_t ink = mid[k]; ink; ) {
            const int offset = std::countl_zero(ink);
            ink &= ~(uint64_t{1} << (63 - offset));
            const int32_t c = static_cast<int32_t>(64 * k) + offset;
            nCol = c;
            m_nNeighbours = kWindowNeighbours[ThreeColumns(up, c) | ThreeColumns(mid, c) << 3 | ThreeColumns(down, c) << 6];
            if (!ApplyPixelRule(kNeighbourCount[m_nNeighbours])) return false;
        }
    }
    return true;
}

bool CVectoriser::ApplyPixelRule(int k) {
    if (k >= 7) {
        core::Message crowded{0, core::FormatText(kCrowdedPixel, k, nCol, nRow)};
        crowded.x = nCol;
        crowded.y = nRow;
        crowded.count = k;
        m_progress.Report(crowded);
        return false;
    }
    if (k == 1) RuleEndPoint();
    else if (k == 2) RulePair();
    else if (k >= 3) RuleJunction();
    return true;  // k = 0: an isolated pixel yields nothing
}

TraceNode*& CVectoriser::ArrivingSlot(uint32_t bit) {
    switch (bit) {
        case kNbW: return h_ptr;
        case kNbNW: return v_list[nCol].left;
        case kNbN: return v_list[nCol].center;
        default: return v_list[nCol].right;  // kNbNE
    }
}

TraceNode*& CVectoriser::HandingSlot(uint32_t bit) {
    switch (bit) {
        case kNbE: return h_ptr;
        case kNbSE: return v_list[nCol + 1].left;
        case kNbS: return v_list[nCol].center;
        default: return v_list[nCol - 1].right;  // kNbSW
    }
}

// Reads a slot, leaving it empty. A node already given back counts as no end.
TraceNode* CVectoriser::Take(TraceNode*& slot) {
    TraceNode* node = slot;
    slot = nullptr;
    return node && !NodePool::IsReleased(node) ? node : nullptr;
}

// k = 1: the end of a line; close what arrives from above or the left, start what goes on.
void CVectoriser::RuleEndPoint() {
    if (m_nNeighbours & kUpper) CloseEnd(Take(ArrivingSlot(m_nNeighbours)));
    else HandingSlot(m_nNeighbours) = StartLine();
}

// k = 2: the first matching row of the table decides. Rows 6-10 and 14-16 are the corner
// cases, where the two neighbours touch each other and the pixel ends the line through the one
// sharing an edge with it.
void CVectoriser::RulePair() {
    TraceNode* b = nullptr;
    TraceNode* c = nullptr;
    switch (m_nNeighbours) {
        case kNbNW | kNbSE: HandingSlot(kNbSE) = Take(ArrivingSlot(kNbNW)); return;                 // 1
        case kNbNE | kNbSW: HandingSlot(kNbSW) = Take(ArrivingSlot(kNbNE)); return;                 // 2
        case kNbW | kNbN: JoinLines(Take(h_ptr), Take(v_list[nCol].center)); return;                // 3
        case kNbW | kNbNE: JoinLines(Take(h_ptr), Take(v_list[nCol].right)); return;                // 4
        case kNbNW | kNbNE: JoinLines(Take(v_list[nCol].left), Take(v_list[nCol].right)); return;   // 5
        case kNbNW | kNbN:                                                                          // 6
        case kNbNE | kNbN: CloseEnd(Take(v_list[nCol].center)); return;                             // 7
        case kNbNW | kNbW:                                                                          // 8
        case kNbSW | kNbW: CloseEnd(Take(h_ptr)); return;                                           // 9
        case kNbNE | kNbE:                                                                          // 10
        case kNbE | kNbSE: h_ptr = StartLine(); return;                                             // 14
        case kNbN | kNbS:                                                                           // 11
        case kNbW | kNbE: return;                                                                   // 12
        case kNbSE | kNbS:                                                                          // 15
        case kNbSW | kNbS: v_list[nCol].center = StartLine(); return;                               // 16
        case kNbE | kNbS: ForkLine(&b, &c); h_ptr = b; v_list[nCol].center = c; return;             // 17
        case kNbE | kNbSW: ForkLine(&b, &c); h_ptr = b; HandingSlot(kNbSW) = c; return;             // 18
        case kNbSW | kNbSE: ForkLine(&b, &c); HandingSlot(kNbSW) = c; HandingSlot(kNbSE) = b; return;  // 19
        default: break;
    }
    // Row 13: one neighbour above or to the left, the other below or to the right.
    RuleExtend(FirstOf(m_nNeighbours, kNbW, kNbNW, kNbN, kNbNE), FirstOf(m_nNeighbours, kNbE, kNbSE, kNbS, kNbSW));
}

// Row 13: a vertex at the pixel, the line arriving from `from` continues towards `to`.
void CVectoriser::RuleExtend(uint32_t from, uint32_t to) {
    TraceNode* r = m_nodes.New(nRow - 1, nCol - 1);
    TraceNode* p = Take(ArrivingSlot(from));
    if (!p) {
        switch (from) {
            case kNbW: Warn("Warning! h_ptr is NULL! "); break;
            case kNbNW: Warn("Warning! v_list[nCol].left is NULL!"); break;
            case kNbN: Warn("Warning! v_list[nCol].center is NULL!"); break;
            default: Warn("Warning! v_list[nCol].right is NULL!"); break;
        }
    }
    ExtendLines(p, r);
    HandingSlot(to) = r;
}

// k = 3 to 6: every branch ends or starts at the pixel. A diagonal neighbour is a branch of its
// own only when neither edge neighbour beside it is set.
void CVectoriser::RuleJunction() {
    const uint32_t m = m_nNeighbours;
    if (m & kNbW) CloseEnd(Take(h_ptr));
    if (m & kNbN) CloseEnd(Take(v_list[nCol].center));
    if ((m & kNbNW) && !(m & (kNbW | kNbN))) CloseEnd(Take(v_list[nCol].left));
    if ((m & kNbNE) && !(m & (kNbN | kNbE))) CloseEnd(Take(v_list[nCol].right));
    if (m & kNbE) h_ptr = StartLine();
    if (m & kNbS) v_list[nCol].center = StartLine();
    if ((m & kNbSE) && !(m & (kNbE | kNbS))) HandingSlot(kNbSE) = StartLine();
    if ((m & kNbSW) && !(m & (kNbW | kNbS))) HandingSlot(kNbSW) = StartLine();
}

}  // namespace rastovec::vector
