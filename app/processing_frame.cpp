// The common frame of the image-processing commands.
#include "app/processing_frame.h"

#include "app/command_router.h"
#include "app/rasto_view.h"
#include "core/platform.h"
#include "core/shell.h"
#include "core/window_progress.h"
#include "res/string_ids.h"

namespace rastovec::app {

int RunProcessingCommand(CRastoDoc& doc, const InvalidateView& invalidate, const ProcessingTexts& texts,
                         const PictureOperation& operation) {
    // Declared first, so it is destroyed last and covers the repaint and the closing status text
    // as well.
    CommandBusyScope busy;
    // The picture as it is now, for Undo; a step that cannot be kept has been asked about.
    if (texts.commandId && !doc.BeginStep(texts.commandId, StepParts::Picture)) return 0;
    core::WaitCursor wait;
    core::ShowStatusString(0, res::IDS_PROCESSING);
    core::WindowProgress progress;
    const int result = operation(doc.m_dibImage, progress);
    // The callback is asked only after a successful operation. With result 1 and changed() false,
    // the step is closed as unchanged and the repaint, flag and histograms are skipped, yet the
    // done text still appears.
    const bool changed = result != 0 && (!texts.changed || texts.changed());
    // Closes the step begun above on success and failure alike, under the same commandId test, so
    // that no step stays open.
    if (texts.commandId) doc.EndStep(changed, StepParts::Picture);
    if (changed) {
        core::WaitCursor repaintWait;
        if (texts.bUpdatingDisplay) core::ShowStatusString(0, res::IDS_UPDATING_DISPLAY);
        // Calling an empty std::function would throw, so a caller may pass none.
        if (invalidate) invalidate();
        doc.SetModifiedFlag(true);
        doc.UpdateHistograms();
    }
    if (result) {
        if (texts.showDone) texts.showDone();
        else core::ShowStatusString(0, texts.doneId);
    } else if (texts.showFailed) {
        texts.showFailed();
    } else {
        core::ShowStatusString(0, texts.failedId);
    }
    return result;
}

// Capturing the view by reference is enough, since the lambda is called only before this call
// returns.
int RunProcessingCommand(CRastoView& view, const ProcessingTexts& texts, const PictureOperation& operation) {
    return RunProcessingCommand(view.GetDocument(), [&view] { view.InvalidateAllViews(); }, texts, operation);
}

}  // namespace rastovec::app
