// The common frame every image-processing command runs in: wait cursor and "Processing...",
// the operation on the document's picture (under its own progress window), then on success
// a repaint, the modified flag, the histogram recount and the done text, on failure the
// failure text. Commands plug their operation and texts in.
#pragma once

#include "app/rasto_doc.h"

#include <functional>

namespace rastovec::app {

struct ProcessingTexts {
    unsigned doneId = 0;
    unsigned failedId = 0;
    // Thinning and edge detection show "Updating display..." before the repaint.
    bool bUpdatingDisplay = false;
};

// What the frame asks of the view: repaint the whole client area with erasing.
using InvalidateView = std::function<void()>;

// Runs one command; returns the operation's result (non-zero for success).
int RunProcessingCommand(CRastoDoc& doc, const InvalidateView& invalidate, const ProcessingTexts& texts,
                         const std::function<int(core::DibImage&)>& operation);

}  // namespace rastovec::app
