// CThinner: the stage sequence of a thinning run, filling the working raster at the cut 170
// (bytes for the plain variant, the picture's bit form for the fast one), writing it back as
// black on white, and the bit form of raster rows used by the fast kernels.
#include "skeleton/thinner.h"

#include "core/memory_budget.h"
#include "core/shell.h"
#include "res/string_ids.h"
#include "skeleton/stentiford.h"
#include "skeleton/worker_team.h"
#include "skeleton/zhang_suen.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <vector>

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

// The bits of a byte in the opposite order.
constexpr auto kReverseBits = [] {
    std::array<uint8_t, 256> table{};
    for (unsigned b = 0; b < 256; ++b)
        for (unsigned i = 0; i < 8; ++i)
            if ((b >> i) & 1) table[b] = static_cast<uint8_t>(table[b] | (0x80 >> i));
    return table;
}();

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

// The picture itself as the fast steps' raster in bit form: raster row y is picture row y
// (1 ... H) with cell x at bit x, the margin rows and columns clear. The steps load their bit
// rows straight from the picture's rows by the ink test and hand their rows over when done, so
// no byte raster is ever made.
class PictureInkBits final : public InkBits {
public:
    explicit PictureInkBits(const core::DibImage& image)
        : InkBits(image.GetHeight() + 3, image.GetWidth() + 3), m_image(image), m_nDepth(image.GetBitCount()) {
        if (m_nDepth != 24) m_inkTable = InkTable(image);
        if (m_nDepth == 1)
            for (unsigned b = 0; b < 256; ++b)
                for (unsigned i = 0; i < 8; ++i)
                    if (m_inkTable[(b >> (7 - i)) & 1] == 0) m_byteInk[b] = static_cast<uint8_t>(m_byteInk[b] | (1u << i));
    }
    // The row table the finished step's rows are kept in, asked of the budget first; false
    // when it cannot be had.
    bool Prepare() {
        if (!core::FitsInMemory(core::MulSize(static_cast<uint64_t>(Rows()), sizeof(const uint64_t*)))) return false;
        m_rows.assign(static_cast<size_t>(Rows()), nullptr);
        return true;
    }
    void LoadRow(int32_t r, uint64_t* words) const override;
    bool StoresRows() const override { return false; }
    void Keep(BitStore store, const std::function<const uint64_t*(int32_t)>& rowAt) override {
        m_store = std::move(store);
        for (int32_t r = 0; r < Rows(); ++r) m_rows[static_cast<size_t>(r)] = rowAt(r);
    }
    // Row r of the kept result; only after Keep.
    const uint64_t* Row(int32_t r) const { return m_rows[static_cast<size_t>(r)]; }
    bool Kept() const { return m_store != nullptr; }

private:
    const core::DibImage& m_image;
    unsigned m_nDepth;
    std::array<uint8_t, 256> m_inkTable{};
    std::array<uint8_t, 256> m_byteInk{};  // 1-bit pictures: bit i set when pixel i of the byte is ink
    BitStore m_store;
    std::vector<const uint64_t*> m_rows;
};

void PictureInkBits::LoadRow(int32_t r, uint64_t* words) const {
    const int32_t nWords = WordsFor(Cols());
    std::memset(words, 0, 8 * static_cast<size_t>(nWords));
    const int32_t width = m_image.GetWidth();
    if (r < 1 || r > m_image.GetHeight()) return;
    const uint8_t* bits = m_image.RowBits(r);
    const auto set = [words](int64_t cell) { words[cell >> 6] |= uint64_t{1} << (cell & 63); };
    switch (m_nDepth) {
        case 24:
            for (int32_t x = 0; x < width; ++x)
                if (!InkCell(bits[3 * x + 2], bits[3 * x + 1], bits[3 * x])) set(int64_t{x} + 1);
            break;
        case 8:
            for (int32_t x = 0; x < width; ++x)
                if (!m_inkTable[bits[x]]) set(int64_t{x} + 1);
            break;
        case 4:
            for (int32_t x = 0; x < width; ++x)
                if (!m_inkTable[(x & 1) ? (bits[x >> 1] & 0x0F) : (bits[x >> 1] >> 4)]) set(int64_t{x} + 1);
            break;
        default: {
            // Sixty-four pixels from eight source bytes at once, one column to the east of
            // their place in the picture (cell x + 1 holds pixel x).
            int64_t x = 0;
            for (; x + 64 <= width; x += 64) {
                uint64_t v = 0;
                for (int g = 0; g < 8; ++g) v |= uint64_t{m_byteInk[bits[(x >> 3) + g]]} << (8 * g);
                words[x >> 6] |= v << 1;
                words[(x >> 6) + 1] |= v >> 63;
            }
            for (; x < width; x += 8) {
                uint64_t v = m_byteInk[bits[x >> 3]];
                if (width - x < 8) v &= (uint64_t{1} << (width - x)) - 1;  // the row's padding bits
                const int64_t cell = x + 1;
                const int shift = static_cast<int>(cell & 63);
                words[cell >> 6] |= v << shift;
                if (shift > 56 && (v >> (64 - shift))) words[(cell >> 6) + 1] |= v >> (64 - shift);
            }
            break;
        }
    }
}

namespace {

// Eight cells of a bit row from column `cell` on, the first in bit 0.
inline unsigned EightCells(const uint64_t* words, int64_t cell) {
    const int shift = static_cast<int>(cell & 63);
    uint64_t v = words[cell >> 6] >> shift;
    if (shift > 56) v |= words[(cell >> 6) + 1] << (64 - shift);
    return static_cast<unsigned>(v & 0xFF);
}

inline bool CellInk(const uint64_t* words, int64_t cell) { return (words[cell >> 6] >> (cell & 63)) & 1; }

// Writes picture row y from its bit row: white where the bit is clear, black where it is set,
// as WriteRowFast does from the byte raster.
void WriteBitRow(core::DibImage& image, int whiteIndex, int blackIndex, int32_t y, const uint64_t* words) {
    uint8_t* bits = image.RowBits(y);
    const int32_t width = image.GetWidth();
    const unsigned depth = image.GetBitCount();
    if (depth == 24) {
        for (int32_t c = 0; c < width; ++c) {
            const uint8_t v = CellInk(words, int64_t{c} + 1) ? 0 : 255;
            bits[3 * c] = bits[3 * c + 1] = bits[3 * c + 2] = v;
        }
        return;
    }
    int32_t c = 0;
    if (depth == 1 && whiteIndex >= 0 && blackIndex >= 0) {
        const unsigned black = blackIndex ? 0xFF : 0, white = whiteIndex ? 0xFF : 0;
        for (; c + 8 <= width; c += 8) {
            const unsigned ink = kReverseBits[EightCells(words, int64_t{c} + 1)];
            bits[c >> 3] = static_cast<uint8_t>((ink & black) | (~ink & white));
        }
    }
    for (; c < width; ++c) {
        const int index = CellInk(words, int64_t{c} + 1) ? blackIndex : whiteIndex;
        if (index >= 0) StoreIndex(bits, depth, c, index);
    }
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
    } else if (variant != core::Variant::Plain) {
        try {
            PictureInkBits bits(image);
            if (!bits.Prepare()) throw std::bad_alloc();
            result = RunBitStages(bits, image, method) ? 1 : 0;
        } catch (const std::bad_alloc&) {
            // As below: the picture is written back only after the step, so it is untouched.
            m_progress.Report(core::MessageOf(res::IDS_OUT_OF_STORAGE_NEW_IMAGE));
            result = 0;
        }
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

// The stages from filling to writing back on the byte raster (the plain variant); false when
// the step found no memory (nothing was written back then). Without a raster (a picture
// without pixels) every stage passes at once.
bool CThinner::RunStages(core::WorkImage* raster, core::DibImage& image, int16_t method, core::Variant variant) {
    WorkerTeam team(1);
    NextStage(res::IDS_STAGE_PRE_PROCESS);
    if (raster) Fill(image, *raster);
    NextStage(res::IDS_WORKING);
    const int step = RunStep(raster, nullptr, method, variant, team);
    if (step == kStepNoMemory) return false;
    NextStage(res::IDS_STAGE_POST_PROCESS);
    if (raster && step == kStepDone && !CheckCancel(&m_progress)) WriteBack(*raster, image);
    NextPosition();
    return true;
}

// The same stages for the fast variant on the picture's bit form: the filling's polls are made
// here and the step loads the rows straight from the picture; the step hands over its bit rows,
// which are written back from. Polls and positions are those of the byte raster's stages.
bool CThinner::RunBitStages(PictureInkBits& bits, core::DibImage& image, int16_t method) {
    // One team of worker threads for the step and the writing back, started once and sized by
    // the raster as the Zhang-Suen step sizes its own.
    WorkerTeam team(ZhangSuenTeamSize(bits.Rows(), bits.Cols()));
    NextStage(res::IDS_STAGE_PRE_PROCESS);
    // A cancel here ends the filling: every later poll reports it, so the step loads nothing.
    PolledRows(m_progress, image.GetHeight());
    NextStage(res::IDS_WORKING);
    const int step = RunStep(nullptr, &bits, method, core::Variant::Fast, team);
    if (step == kStepNoMemory) return false;
    NextStage(res::IDS_STAGE_POST_PROCESS);
    if (step == kStepDone && bits.Kept() && !CheckCancel(&m_progress)) WriteBack(bits, image, team);
    NextPosition();
    return true;
}

// The thinning step with its sub-stages, each begun only while no cancel is reported: on the
// byte raster when there is one, else on the bit form when there is one, else none.
int CThinner::RunStep(core::WorkImage* raster, InkBits* bits, int16_t method, core::Variant variant, WorkerTeam& team) {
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
        if (bits) return ThinZhangSuenBits(*bits, &m_progress, team, kZhangSuenWordsPerThread, kZhangSuenFrontierFrom);
        if (!raster) return kStepDone;
        return plain ? ThinZhangSuen(*raster, &m_progress) : ThinZhangSuenFast(*raster, &m_progress, team);
    }
    if (CheckCancel(&m_progress)) return kStepCancelled;
    NextPosition();
    if (bits) return ThinStentifordBits(*bits, &m_progress, kStentifordTurnedPerStep, kStentifordFrontierFrom);
    if (!raster) return kStepDone;
    return plain ? ThinStentiford(*raster, &m_progress) : ThinStentifordFast(*raster, &m_progress);
}

// Fills the raster from the picture: 0 where any channel is below the cut, else 255, and the
// margin 255. Polls before each picture row; a cancel ends the filling at that row (the
// rows below stay unfilled, and no later stage reads them).
void CThinner::Fill(const core::DibImage& image, core::WorkImage& raster) {
    FillMargin(raster);
    const int32_t width = image.GetWidth(), height = image.GetHeight();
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
void CThinner::WriteBack(const core::WorkImage& raster, core::DibImage& image) {
    const int32_t width = image.GetWidth(), height = image.GetHeight();
    for (int32_t y = 1; y <= height; ++y) {
        if (CheckCancel(&m_progress)) return;
        const uint8_t* cells = raster.pRow[y];
        for (int32_t x = 1; x <= width; ++x) {
            const uint8_t v = cells[x] == 255 ? 255 : 0;
            image.SetPixel(x, y, v, v, v);
        }
    }
}

// The same from the bit form: all the polls first, then the rows before a cancel, if any, on
// the team's threads. A palette picture without an exact black or white entry keeps those
// pixels as they were.
void CThinner::WriteBack(const PictureInkBits& bits, core::DibImage& image, WorkerTeam& team) {
    const int32_t width = image.GetWidth(), height = image.GetHeight();
    const bool palette = image.GetBitCount() != 24;
    const int whiteIndex = palette ? FindEntry(image, 255) : 0;
    const int blackIndex = palette ? FindEntry(image, 0) : 0;
    team.RunRanges(PolledRows(m_progress, height) - 1, RowsPerRange(width), [&](int64_t from, int64_t to) {
        for (int64_t y = 1 + from; y < 1 + to; ++y)
            WriteBitRow(image, whiteIndex, blackIndex, static_cast<int32_t>(y), bits.Row(static_cast<int32_t>(y)));
    });
}

}  // namespace rastovec::skeleton
