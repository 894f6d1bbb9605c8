// CThinner: the thinning engine both thinning methods share. It copies the picture into a
// working raster with a fixed ink test, runs the method's thinning step reporting to a progress
// sink (one display a run), and writes the raster back as pure black on white. The plain
// variant's raster is the byte raster below; the fast variant's is the same raster in bit form
// (InkBits), loaded by the step straight from the picture's rows and written back from the
// step's own bit rows, so no byte per pixel is ever held.
//
// The working raster of a W x H picture has (H + 3) rows and (W + 3) columns:
//
//        col 0   1 ........ W   W+1  W+2
//   row 0   m    m  ......  m    m    m      m = margin, always background (255)
//       1   m    [ picture  ]    m    m      picture pixel (x, y) -> cell [y][x]
//       :   m    [  pixels  ]    m    m
//       H   m    [          ]    m    m
//     H+1   m    m  ......  m    m    m
//     H+2   m    m  ......  m    m    m
//
// The margin keeps every neighbourhood test of the steps inside the raster (the Zhang-Suen
// survival test reaches two cells to the south-east of the cell under test).
#pragma once

#include "core/dib_image.h"
#include "core/ink.h"
#include "core/progress_sink.h"
#include "core/variant.h"
#include "core/work_image.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace rastovec::skeleton {

class WorkerTeam;
class InkBits;
class PictureInkBits;

// Method numbers passed down from the commands.
constexpr int16_t kThinZhangSuen = 0;
constexpr int16_t kThinStentiford = 1;

// Results of a thinning step.
constexpr int kStepCancelled = 0;   // the user pressed Cancel; the raster holds no defined picture
constexpr int kStepDone = 1;        // the raster holds the thinned picture, 0 = ink, 255 = background
constexpr int kStepNoMemory = -1;   // a raster of the step could not be created; nothing was thinned

// Ink test of the filling: a pixel is ink when any of its channels is below this cut (the
// program's one ink test, core/ink.h).
constexpr uint8_t kInkCut = core::kInkCut;

// Thins the picture with method 0 (Zhang-Suen) or any other number (Stentiford). Returns 0 at
// once, touching nothing, when the image holds no readable pixels; 0 after an allocation
// failure of a raster or of a kernel's buffers (after reporting "Out of storage in new image."
// or the raster layer's message to the sink; the picture is then untouched); otherwise 1, also
// after a cancel. The display is closed on every way out. A picture of
// width or height 0 passes its stages without any raster, at no cost.
// The variant picks the kernels, filling and writing back: the fast ones (the default) or the
// plain ones that read like their definitions; both give the same pictures and checkpoints.
int Thin(core::DibImage& image, int16_t method, core::ProgressSink& progress,
         core::Variant variant = core::Variant::Fast);

class CThinner {
public:
    explicit CThinner(core::ProgressSink& progress) : m_progress(progress) {}
    virtual ~CThinner() = default;
    CThinner(const CThinner&) = delete;
    CThinner& operator=(const CThinner&) = delete;

    // One run of the stage sequence on the picture: 1, or 0 when a raster could not be created.
    int Run(core::DibImage& image, int16_t method, core::Variant variant = core::Variant::Fast);

private:
    void NextStage(unsigned statusId);
    void NextPosition();
    bool RunStages(core::WorkImage* raster, core::DibImage& image, int16_t method, core::Variant variant);
    bool RunBitStages(PictureInkBits& bits, core::DibImage& image, int16_t method);
    int RunStep(core::WorkImage* raster, InkBits* bits, int16_t method, core::Variant variant, WorkerTeam& team);
    void Fill(const core::DibImage& image, core::WorkImage& raster);
    void WriteBack(const core::WorkImage& raster, core::DibImage& image);
    void WriteBack(const PictureInkBits& bits, core::DibImage& image, WorkerTeam& team);

    core::ProgressSink& m_progress;
    int m_nPosition = 0;
};

// The working raster's bit form used by the fast kernels: bit b of word k stands for column
// 64 k + b. PackInkRow sets the bit of every cell whose byte is not 255 (ink while filled)
// and clears the bits past the last column of the last word; UnpackInkRow writes 0 for a set
// bit and 255 for a clear one.
void PackInkRow(const uint8_t* cells, int32_t count, uint64_t* words);
void UnpackInkRow(const uint64_t* words, int32_t count, uint8_t* cells);
// Counted in 64 bits: a raster row may be 2^31 - 1 cells wide.
constexpr int32_t WordsFor(int32_t count) { return static_cast<int32_t>((int64_t{count} + 63) / 64); }

// Rows of a step's bit store, released as NewWorkImage's rasters are.
struct FreeWorkImageRows {
    void operator()(core::WorkImage* image) const { core::FreeWorkImage(image); }
};
using BitStore = std::unique_ptr<core::WorkImage, FreeWorkImageRows>;

// The working raster of a fast step in bit form, read from and written back to wherever the
// raster lives: a byte raster (ByteInkBits) or the picture itself, which then needs no byte
// raster at all. Rows() x Cols() cells, the margin included; bit b of word k of a row stands for
// column 64 k + b, set for ink, clear past the last column.
class InkBits {
public:
    InkBits(int32_t rows, int32_t cols) : m_nRows(rows), m_nCols(cols) {}
    virtual ~InkBits() = default;
    InkBits(const InkBits&) = delete;
    InkBits& operator=(const InkBits&) = delete;
    int32_t Rows() const { return m_nRows; }
    int32_t Cols() const { return m_nCols; }
    // Writes row r's WordsFor(Cols()) words. Called from several threads at once.
    virtual void LoadRow(int32_t r, uint64_t* words) const = 0;
    // True when the step writes its result back row by row with StoreRow (the rows it polled
    // for, also after a cancel); false when it hands over its rows with Keep instead, once
    // every row's poll has passed, and writes nothing back.
    virtual bool StoresRows() const = 0;
    // Called from several threads at once, each row once.
    virtual void StoreRow(int32_t /*r*/, const uint64_t* /*words*/) {}
    // The step's store, and where each row's words lie in it (rowAt(r) for r = 0 ... Rows() - 1);
    // the rows stay as the step left them.
    virtual void Keep(BitStore /*store*/, const std::function<const uint64_t*(int32_t)>& /*rowAt*/) {}

private:
    int32_t m_nRows, m_nCols;
};

// A byte raster as the fast steps' bit form: loaded with PackInkRow, written back with
// UnpackInkRow.
class ByteInkBits final : public InkBits {
public:
    explicit ByteInkBits(core::WorkImage& raster) : InkBits(raster.nRows, raster.nCols), m_raster(raster) {}
    void LoadRow(int32_t r, uint64_t* words) const override { PackInkRow(m_raster.pRow[r], Cols(), words); }
    bool StoresRows() const override { return true; }
    void StoreRow(int32_t r, const uint64_t* words) override { UnpackInkRow(words, Cols(), m_raster.pRow[r]); }

private:
    core::WorkImage& m_raster;
};

// The fast steps on a raster in bit form, with the polls, results and parameters of
// ThinZhangSuenFast and ThinStentifordFast (which call them with a ByteInkBits).
int ThinZhangSuenBits(InkBits& raster, core::ProgressSink* progress, WorkerTeam& team, int64_t wordsPerThread,
                      int64_t frontierFrom);
int ThinStentifordBits(InkBits& raster, core::ProgressSink* progress, int64_t turnedPerStep, int64_t frontierFrom);

// The engine's checkpoint is core::CheckCancel: kernels called without a sink (benchmarks,
// direct tests) are never cancelled.
using core::CheckCancel;

}  // namespace rastovec::skeleton
