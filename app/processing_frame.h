// The common frame every image-processing command runs in: wait cursor and "Processing...",
// the operation on the document's picture (under its own progress window), then on success
// a repaint, the modified flag, the histogram recount and the done text, on failure the
// failure text. Commands plug their operation and texts in. While the operation runs the
// command router is busy, so events pumped at its checkpoints start no other command.
#pragma once

#include "app/rasto_doc.h"
#include "core/progress_sink.h"

#include <functional>

namespace rastovec::app {

class CRastoView;

struct ProcessingTexts {
    unsigned doneId = 0;
    unsigned failedId = 0;
    // Thinning and edge detection show "Updating display..." before the repaint.
    bool bUpdatingDisplay = false;
    // The command, whose step of the history the change is (0: none is kept).
    unsigned commandId = 0;
    // When set, what pane 0 shows instead of the done or the failed text (a count in it).
    std::function<void()> showDone = nullptr;
    std::function<void()> showFailed = nullptr;
    // When set, whether the picture changed (a cancelled clean-up leaves it as it was); without
    // it, every success changed it.
    std::function<bool()> changed = nullptr;
};

// The operation reports to the sink the frame hands it: a progress window on the platform.
using PictureOperation = std::function<int(core::DibImage&, core::ProgressSink&)>;

// Runs one command of the view on its document; on success the view and every other view of
// the document repaint. Returns the operation's result (non-zero for success).
int RunProcessingCommand(CRastoView& view, const ProcessingTexts& texts, const PictureOperation& operation);

// The same frame with the repaint left to the caller.
using InvalidateView = std::function<void()>;
int RunProcessingCommand(CRastoDoc& doc, const InvalidateView& invalidate, const ProcessingTexts& texts,
                         const PictureOperation& operation);

}  // namespace rastovec::app
