// CThinner: the stage sequence of a thinning run, filling the working raster at the cut 170,
// writing it back as black on white, and the bit form of raster rows used by the fast kernels.
#include "skeleton/thinner.h"

#include "core/shell.h"
#include "res/string_ids.h"
#include "skeleton/stentiford.h"
#include "skeleton/worker_team.h"
#include "skeleton/zhang_suen.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <new>

namespace rastovec::skeleton {

namespace {

bool IsPaletteDepth(unsigned depth) { return depth == 1 || depth == 4 || depth == 8; }

// True when GetPixel can read every pixel of the picture: there are pixel bits, the depth is
// one the picture layer reads, and a palette picture carries its whole colour table (a pixel
// backup, for instance, has none).
bool HasReadablePixels(const core::DibImage& image) {
    if (image.IsEmpty() || image.GetBits() == nullptr) return false;
    const unsigned depth = image.GetBitCount();
    if (depth == 24) return true;
    return IsPaletteDepth(depth) && image.GetInfoSize() >= core::bmp::kInfoHeaderSize + 4 * (1 << depth);
}

uint8_t InkCell(uint8_t red, uint8_t green, uint8_t blue) {
    return (red < kInkCut || green < kInkCut || blue < kInkCut) ? 0 : 255;
}

// Sets row 0, rows H + 1 and H + 2 and, in every row, columns 0, W + 1 and W + 2 to background.
void FillMargin(core::WorkImage& raster) {
    const int32_t rows = raster.nRows, cols = raster.nCols;
    for (int32_t r = 0; r < rows; ++r) {
        uint8_t* row = raster.pRow[r];
        if (r == 0 || r >= rows - 2) {
            std::memset(row, 255, static_cast<size_t>(cols));
        } else {
            row[0] = 255;
            row[cols - 2] = 255;
            row[cols - 1] = 255;
        }
    }
}

// The palette index of each ink decision: cell value per colour-table entry.
std::array<uint8_t, 256> InkTable(const core::DibImage& image) {
    std::array<uint8_t, 256> table{};
    const uint8_t* colours = image.GetColorTable();
    const int entries = 1 << image.GetBitCount();
    for (int i = 0; i < entries; ++i) table[i] = InkCell(colours[4 * i + 2], colours[4 * i + 1], colours[4 * i]);
    return table;
}

// The eight cells of a 1-bit source byte (its most significant bit first, in memory order),
// for each pair of cell values of index 0 and 1: table (ink0 ? 1 : 0) | (ink1 ? 2 : 0), where
// a set flag means the value 255.
constexpr auto kSpreadBits = [] {
    std::array<std::array<uint64_t, 256>, 4> tables{};
    for (unsigned pair = 0; pair < 4; ++pair)
        for (unsigned b = 0; b < 256; ++b)
            for (unsigned i = 0; i < 8; ++i) {
                const bool one = (b >> (7 - i)) & 1;
                if (one ? (pair & 2) : (pair & 1)) tables[pair][b] |= uint64_t{0xFF} << (8 * i);
            }
    return tables;
}();

// Fills cells 1 ... W of one raster row from picture row y by direct row access.
void FillRowFast(const core::DibImage& image, const std::array<uint8_t, 256>& inkTable, int32_t y,
                 uint8_t* cells) {
    const uint8_t* bits = image.RowBits(y);
    const int32_t width = image.GetWidth();
    switch (image.GetBitCount()) {
        case 24:
            for (int32_t c = 0; c < width; ++c) cells[c + 1] = InkCell(bits[3 * c + 2], bits[3 * c + 1], bits[3 * c]);
            break;
        case 8:
            for (int32_t c = 0; c < width; ++c) cells[c + 1] = inkTable[bits[c]];
            break;
        case 4:
            for (int32_t c = 0; c < width; ++c) cells[c + 1] = inkTable[(c & 1) ? (bits[c >> 1] & 0x0F) : (bits[c >> 1] >> 4)];
            break;
        default: {
            // Eight cells a source byte, from the table of the picture's two cell values.
            const auto& spread = kSpreadBits[(inkTable[0] ? 1 : 0) | (inkTable[1] ? 2 : 0)];
            int32_t c = 0;
            for (; c + 8 <= width; c += 8) std::memcpy(cells + c + 1, &spread[bits[c >> 3]], 8);
            for (; c < width; ++c) cells[c + 1] = inkTable[(bits[c >> 3] >> (7 - (c & 7))) & 1];
            break;
        }
    }
}

// The first colour-table entry holding exactly this colour, as SetPixel searches it; -1 when
// the table has none.
int FindEntry(const core::DibImage& image, uint8_t value) {
    const uint8_t* colours = image.GetColorTable();
    const int entries = 1 << image.GetBitCount();
    for (int i = 0; i < entries; ++i)
        if (colours[4 * i] == value && colours[4 * i + 1] == value && colours[4 * i + 2] == value) return i;
    return -1;
}

void StoreIndex(uint8_t* bits, unsigned depth, int32_t c, int index) {
    core::DibImage::StoreIndexAt(bits, depth, c, static_cast<unsigned>(index));
}

inline unsigned PackEight(uint64_t v);

// The bits of a byte in the opposite order.
constexpr auto kReverseBits = [] {
    std::array<uint8_t, 256> table{};
    for (unsigned b = 0; b < 256; ++b)
        for (unsigned i = 0; i < 8; ++i)
            if ((b >> i) & 1) table[b] = static_cast<uint8_t>(table[b] | (0x80 >> i));
    return table;
}();

// Writes picture row y from cells 1 ... W: 255 becomes white, any other value black. A
// palette picture without an exact black or white entry keeps those pixels as they were.
void WriteRowFast(core::DibImage& image, int whiteIndex, int blackIndex, int32_t y, const uint8_t* cells) {
    uint8_t* bits = image.RowBits(y);
    const int32_t width = image.GetWidth();
    const unsigned depth = image.GetBitCount();
    if (depth == 24) {
        for (int32_t c = 0; c < width; ++c) {
            const uint8_t v = cells[c + 1] == 255 ? 255 : 0;
            bits[3 * c] = bits[3 * c + 1] = bits[3 * c + 2] = v;
        }
        return;
    }
    int32_t c = 0;
    if (depth == 1 && whiteIndex >= 0 && blackIndex >= 0) {
        // Whole bytes at once: a bit is the black index where the cell is not 255.
        const unsigned black = blackIndex ? 0xFF : 0, white = whiteIndex ? 0xFF : 0;
        for (; c + 8 <= width; c += 8) {
            uint64_t eight;
            std::memcpy(&eight, cells + c + 1, 8);
            const unsigned ink = kReverseBits[PackEight(eight)];
            bits[c >> 3] = static_cast<uint8_t>((ink & black) | (~ink & white));
        }
    }
    for (; c < width; ++c) {
        const int index = cells[c + 1] == 255 ? whiteIndex : blackIndex;
        if (index >= 0) StoreIndex(bits, depth, c, index);
    }
}

// Byte i of entry b is 0 when bit i of b is set and 255 when it is clear.
constexpr std::array<uint64_t, 256> MakeUnpackTable() {
    std::array<uint64_t, 256> table{};
    for (unsigned b = 0; b < 256; ++b)
        for (unsigned i = 0; i < 8; ++i)
            if (!((b >> i) & 1)) table[b] |= uint64_t{0xFF} << (8 * i);
    return table;
}
constexpr std::array<uint64_t, 256> kUnpack = MakeUnpackTable();

// Bit i of the result is set when byte i of v (in memory order) is not 255.
inline unsigned PackEight(uint64_t v) {
    const uint64_t x = ~v;  // bytes that were 255 are now 0
    const uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL;
    const uint64_t high = (((x & low7) + low7) | x) & ~low7;  // top bit of every non-zero byte
    return static_cast<unsigned>(((high >> 7) * 0x0102040810204080ULL) >> 56);
}

// Pixels of a range of rows handed to one worker thread by the fast filling and writing back,
// at the least: a few tens of microseconds of work.
constexpr int64_t kPixelsPerRange = int64_t{1} << 15;

int64_t RowsPerRange(int32_t width) { return std::max<int64_t>(1, kPixelsPerRange / std::max<int32_t>(1, width)); }

// Polls once before each picture row 1 ... height until a poll reports a cancel; returns the
// first row not to be worked on (height + 1 when no poll reported it).
int32_t PolledRows(core::ProgressSink& progress, int32_t height) {
    int32_t y = 1;
    while (y <= height && !CheckCancel(&progress)) ++y;
    return y;
}

}  // namespace

void PackInkRow(const uint8_t* cells, int32_t count, uint64_t* words) {
    // Cell positions are 64-bit: the last word of a row 2^31 - 1 cells wide ends past 2^31.
    const int32_t nWords = WordsFor(count);
    for (int32_t k = 0; k < nWords; ++k) {
        const int64_t base = int64_t{64} * k;
        uint64_t word = 0;
        if (base + 64 <= count) {
            for (int g = 0; g < 8; ++g) {
                uint64_t v;
                std::memcpy(&v, cells + base + 8 * g, 8);
                word |= uint64_t{PackEight(v)} << (8 * g);
            }
        } else {
            for (int64_t c = base; c < count; ++c)
                if (cells[c] != 255) word |= uint64_t{1} << (c - base);
        }
        words[k] = word;
    }
}

void UnpackInkRow(const uint64_t* words, int32_t count, uint8_t* cells) {
    int64_t c = 0;
    for (; c + 8 <= count; c += 8) {
        const uint64_t v = kUnpack[(words[c >> 6] >> (c & 63)) & 0xFF];
        std::memcpy(cells + c, &v, 8);
    }
    for (; c < count; ++c) cells[c] = ((words[c >> 6] >> (c & 63)) & 1) ? 0 : 255;
}

int Thin(core::DibImage& image, int16_t method, core::ProgressSink& progress, core::Variant variant) {
    if (!HasReadablePixels(image)) return 0;
    CThinner thinner(progress);
    return thinner.Run(image, method, variant);
}

void CThinner::NextPosition() { m_progress.SetPos(++m_nPosition); }

void CThinner::NextStage(unsigned statusId) {
    m_progress.SetItemString(core::kIdcStatusLine, statusId);
    NextPosition();
}

int CThinner::Run(core::DibImage& image, int16_t method, core::Variant variant) {
    const bool zhangSuen = method == kThinZhangSuen;
    m_progress.Open(zhangSuen ? res::IDS_PROGRESS_THIN_ZHANG_SUEN : res::IDS_PROGRESS_THIN_STENTIFORD, 0,
                    zhangSuen ? 10 : 8);
    NextStage(res::IDS_STAGE_INITIALISE);
    const int64_t width = image.GetWidth(), height = image.GetHeight();
    NextPosition();
    int result = 1;
    if (width == 0 || height == 0) {
        // Nothing to thin, whatever the other dimension: the stages pass without a raster.
        RunStages(nullptr, image, method, variant);
    } else if (height + 3 > std::numeric_limits<int32_t>::max() || width + 3 > std::numeric_limits<int32_t>::max()) {
        // No raster of that many rows or columns can exist; report it as the raster layer does.
        m_progress.Report(core::MessageOf(res::IDS_OUT_OF_STORAGE_NEW_IMAGE));
        result = 0;
    } else {
        try {
            core::WorkImageHolder raster(core::NewWorkImage(static_cast<int32_t>(height + 3), static_cast<int32_t>(width + 3), m_progress));
            result = raster && RunStages(raster.get(), image, method, variant) ? 1 : 0;
        } catch (const std::bad_alloc&) {
            // Whatever a kernel could not have: its rasters are released on the way out and the
            // picture is written back only after the step, so it is untouched.
            m_progress.Report(core::MessageOf(res::IDS_OUT_OF_STORAGE_NEW_IMAGE));
            result = 0;
        }
    }
    if (!result) {
        m_progress.Close();
        return 0;
    }
    NextStage(res::IDS_STAGE_DONE);
    m_progress.Close();
    return 1;
}

// The stages from filling to writing back; false when the step found no memory (nothing was
// written back then). Without a raster (a picture without pixels) every stage passes at once.
bool CThinner::RunStages(core::WorkImage* raster, core::DibImage& image, int16_t method, core::Variant variant) {
    // One team of worker threads for the fast filling, step and writing back, started once and
    // sized by the raster as the Zhang-Suen step sizes its own (a pixel raster has 64 cells a
    // word of the step's bit rows).
    const bool fast = raster && variant != core::Variant::Plain;
    WorkerTeam team(fast ? ZhangSuenTeamSize(raster->nRows, raster->nCols) : 1);
    NextStage(res::IDS_STAGE_PRE_PROCESS);
    if (raster) Fill(image, *raster, variant, team);
    NextStage(res::IDS_WORKING);
    const int step = RunStep(raster, method, variant, team);
    if (step == kStepNoMemory) return false;
    NextStage(res::IDS_STAGE_POST_PROCESS);
    if (raster && step == kStepDone && !CheckCancel(&m_progress)) WriteBack(*raster, image, variant, team);
    NextPosition();
    return true;
}

// The thinning step with its sub-stages, each begun only while no cancel is reported.
int CThinner::RunStep(core::WorkImage* raster, int16_t method, core::Variant variant, WorkerTeam& team) {
    const bool plain = variant == core::Variant::Plain;
    if (method == kThinZhangSuen) {
        // Two preparation stages (noise smoothing, acute-angle emphasis) have their positions
        // here. Whatever they set stays ink for ThinZhangSuen, which counts every value other
        // than 255 as ink, so they cannot change the result and their work is left out.
        for (int stage = 0; stage < 2; ++stage) {
            if (CheckCancel(&m_progress)) return kStepCancelled;
            NextPosition();
        }
        if (CheckCancel(&m_progress)) return kStepCancelled;
        NextPosition();
        if (!raster) return kStepDone;
        return plain ? ThinZhangSuen(*raster, &m_progress) : ThinZhangSuenFast(*raster, &m_progress, team);
    }
    if (CheckCancel(&m_progress)) return kStepCancelled;
    NextPosition();
    if (!raster) return kStepDone;
    return plain ? ThinStentiford(*raster, &m_progress) : ThinStentifordFast(*raster, &m_progress);
}

// Fills the raster from the picture: 0 where any channel is below the cut, else 255, and the
// margin 255. Polls before each picture row; a cancel ends the filling at that row (the
// rows below stay unfilled, and no later stage reads them). The fast filling makes all its
// polls first and then fills the rows before the cancel, if any, on the team's threads.
void CThinner::Fill(const core::DibImage& image, core::WorkImage& raster, core::Variant variant, WorkerTeam& team) {
    FillMargin(raster);
    const int32_t width = image.GetWidth(), height = image.GetHeight();
    if (variant != core::Variant::Plain) {
        std::array<uint8_t, 256> inkTable{};
        if (image.GetBitCount() != 24) inkTable = InkTable(image);
        team.RunRanges(PolledRows(m_progress, height) - 1, RowsPerRange(width), [&](int64_t from, int64_t to) {
            for (int64_t y = 1 + from; y < 1 + to; ++y)
                FillRowFast(image, inkTable, static_cast<int32_t>(y), raster.pRow[y]);
        });
        return;
    }
    for (int32_t y = 1; y <= height; ++y) {
        if (CheckCancel(&m_progress)) return;
        uint8_t* cells = raster.pRow[y];
        for (int32_t x = 1; x <= width; ++x) {
            uint8_t red = 255, green = 255, blue = 255;
            image.GetPixel(x, y, &red, &green, &blue);
            cells[x] = InkCell(red, green, blue);
        }
    }
}

// Writes every picture pixel back: white where the cell is 255, black for any other value.
// Polls before each row; a cancel stops the writing there, rows above keep their new pixels.
// The fast writing makes all its polls first and then writes the rows before the cancel, if
// any, on the team's threads.
void CThinner::WriteBack(const core::WorkImage& raster, core::DibImage& image, core::Variant variant,
                         WorkerTeam& team) {
    const int32_t width = image.GetWidth(), height = image.GetHeight();
    if (variant != core::Variant::Plain) {
        const bool palette = image.GetBitCount() != 24;
        const int whiteIndex = palette ? FindEntry(image, 255) : 0;
        const int blackIndex = palette ? FindEntry(image, 0) : 0;
        team.RunRanges(PolledRows(m_progress, height) - 1, RowsPerRange(width), [&](int64_t from, int64_t to) {
            for (int64_t y = 1 + from; y < 1 + to; ++y)
                WriteRowFast(image, whiteIndex, blackIndex, static_cast<int32_t>(y), raster.pRow[y]);
        });
        return;
    }
    for (int32_t y = 1; y <= height; ++y) {
        if (CheckCancel(&m_progress)) return;
        const uint8_t* cells = raster.pRow[y];
        for (int32_t x = 1; x <= width; ++x) {
            const uint8_t v = cells[x] == 255 ? 255 : 0;
            image.SetPixel(x, y, v, v, v);
        }
    }
}

}  // namespace rastovec::skeleton
