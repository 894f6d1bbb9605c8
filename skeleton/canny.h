// Canny edge detection on the document's picture: the engine CCannyDetector and its entry
// point DetectEdges. The outlines of the picture's regions become black lines one pixel wide
// on white, in place. A run reads the red channel into a grey raster with a margin, finds the
// suppressed gradient magnitude (canny_core.h), follows edges by hysteresis, and writes the
// edge map back inside a white frame, reporting to a progress sink (one display a run).
//
// Picture pixel (x, y), 1-based from the top left, is raster cell [y + 1][x + 1]; only
// 3 <= x <= W - 4 and 3 <= y <= H - 4 are read, and edge pixels can appear only for
// 4 <= x <= W - 4 and 4 <= y <= H - 4.
#pragma once

#include "core/dib_image.h"
#include "core/progress_sink.h"
#include "core/variant.h"
#include "core/work_image.h"
#include "skeleton/canny_core.h"

#include <cstdint>

namespace rastovec::skeleton {

// The method number of Canny detection; any other number runs the stages without detection
// and writes the grey raster back through the 255 test.
constexpr int kCannyMethod = 2;

// The three settings a run reads at its start.
struct CannyParams {
    float fSigma = 4.0f;  // standard deviation of the Gaussian, in pixels
    int32_t nHigh = 5;    // hysteresis thresholds on the scale 0 ... 255 of 20 x magnitude;
    int32_t nLow = 3;     // high < low makes the run estimate both from the picture
};

class CCannyDetector {
public:
    explicit CCannyDetector(core::ProgressSink& progress) : m_progress(progress) {}
    virtual ~CCannyDetector();
    CCannyDetector(const CCannyDetector&) = delete;
    CCannyDetector& operator=(const CCannyDetector&) = delete;

    // One run on a picture with pixels. Returns 1, also after a cancel (the picture is then
    // written only if no cancel was seen before the write-back began). Returns 0 without
    // touching the picture when the whole run does not fit in the memory the machine can give,
    // when a working raster or the float matrices cannot be had, or when memory runs out before
    // the write-back; the failure has been reported to the sink. Memory running out once
    // the write-back has changed the picture is reported too, and the run counts as done.
    int Run(core::DibImage& image, int method, const CannyParams& params,
            core::Variant variant = core::Variant::Fast);

    int32_t m_nHalfWidth = 0;  // number of kernel taps / 2, set by each run
    core::ProgressSink& m_progress;

private:
    void Stage(unsigned statusId, int position);
    // The stages between the rasters' creation and their release; 0 on a memory failure.
    // `written` becomes true when the write-back changes the picture.
    int Process(core::DibImage& image, int method, const CannyParams& params, core::Variant variant,
                bool& written);
};

// Runs a CCannyDetector on the picture; 0 at once when it holds no pixels, else the run's result.
int DetectEdges(core::DibImage& image, int method, const CannyParams& params, core::ProgressSink& progress,
                core::Variant variant = core::Variant::Fast);

// --- picture access of a run (canny_picture.cpp) ---
// Sets every cell of the R x C grey raster to 255, then cell [y + 1][x + 1] to the red
// component of pixel (x, y) for y = 3 ... H - 4 (polling CheckCancel before each row; a cancel
// ends the filling) and x = 3 ... W - 4.
void FillGreyRaster(const core::DibImage& image, core::WorkImage& grey, core::Variant variant, core::ProgressSink& dlg);
// Pixel (x, y) for y = 3 ... H - 4 (rows polled; a cancel ends this loop) and x = 3 ... W - 4
// becomes white where cell [y + 1][x + 1] is 255 and black elsewhere; then the frame (columns
// 1 ... 3 and W - 3 ... W, rows 1 ... 3 and H - 3 ... H) becomes white, unpolled. Palette
// pictures change a pixel only when their table holds that exact colour. *written (when given)
// becomes true before the first pixel changes.
// With `marks` holding the hysteresis's marks (CannyHysteresis), the rows are read from them
// instead of from the edge map's interior; only where WritesRowsDirectly says so.
void WriteEdgeMap(core::DibImage& image, const core::WorkImage& edge, core::Variant variant, core::ProgressSink& dlg,
                  bool* written = nullptr, const CannyMarks* marks = nullptr);
// Whether WriteEdgeMap works on this picture's rows directly (rather than through SetPixel).
bool WritesRowsDirectly(const core::DibImage& image, core::Variant variant);

}  // namespace rastovec::skeleton
