// The clean-up steps of the thinning chains over the plain reference engines: the working
// picture read into an ink raster, the step run on it, the raster written back.
#include "ops/thin_chain_steps.h"

#include "enhance/morphology_reference.h"
#include "enhance/picture_access.h"

#include <functional>
#include <new>
#include <vector>

namespace rastovec::ops::chain {

namespace {

// Runs `step` on the ink raster of the working picture and writes it back; false when the
// raster could not be had.
bool OnInk(core::DibImage& work, const std::function<void(uint8_t*, int32_t, int32_t)>& step) {
    try {
        const int32_t width = work.GetWidth(), height = work.GetHeight();
        std::vector<uint8_t> ink(static_cast<size_t>(width) * static_cast<size_t>(height));
        enhance::FillInkRaster(work, ink.data());
        step(ink.data(), width, height);
        enhance::WriteTwoTone(work, ink.data());
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace

bool Despeckle(core::DibImage& work, int64_t maxSpeck, int64_t maxHole, core::ProgressSink&) {
    return OnInk(work, [&](uint8_t* ink, int32_t w, int32_t h) { enhance::reference::Despeckle(ink, w, h, maxSpeck, maxHole); });
}

bool FillHoles(core::DibImage& work, int64_t maxArea, core::ProgressSink&) {
    return OnInk(work, [&](uint8_t* ink, int32_t w, int32_t h) { enhance::reference::FillHoles(ink, w, h, maxArea); });
}

bool SnapEdges(core::DibImage& work, core::ProgressSink&) {
    return OnInk(work, [](uint8_t* ink, int32_t w, int32_t h) { enhance::reference::SnapEdges(ink, w, h); });
}

bool Prune(core::DibImage& work, int32_t minLength, core::ProgressSink&) {
    return OnInk(work, [&](uint8_t* ink, int32_t w, int32_t h) { enhance::reference::Prune(ink, w, h, minLength); });
}

}  // namespace rastovec::ops::chain
