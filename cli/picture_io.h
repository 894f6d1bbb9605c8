// rastovec-cli's pictures: read and written through the document, as the desktop opens and
// saves them, and the common course of the commands that change a picture.
#pragma once

#include "cli/command.h"

#include <functional>
#include <string>

namespace rastovec::app {
class CRastoDoc;
class CRastoView;
}  // namespace rastovec::app

namespace rastovec::cli {

// Opens a picture (BMP, PNG or TIFF) into the document. False when it cannot be opened or
// read, after "Error Loading Bitmap File" (the document's message box, echoed) and the reason
// on stderr. A multi-page TIFF gives its first page after the document's warning (echoed). A file shorter
// than its header says is read as the reader defines it (what is missing is 0), after one
// warning line naming it.
bool OpenPicture(app::CRastoDoc& doc, const std::string& path);

// Saves the document's picture to OUT through a temporary file that replaces OUT only once it
// is complete. False after "Error Saving Bitmap File" and the reason on stderr.
bool SavePicture(app::CRastoDoc& doc, const std::string& path);

// Saves the document's picture to OUT as the last step of a command: kExitOk, kExitFailed, or
// after a signal 128 + its number with what was left said (OUT not written, or written in
// full when the signal came during the save itself).
int FinishWithPicture(app::CRastoDoc& doc, const std::string& out);

// After a view command ran on a headless view: the exit status when the command ends the run
// (128 + the signal's number, OUT not written, after a signal; kExitFailed with the command's
// status text, and hint on a line of its own when the tracing stopped at a crowded pixel, when
// it failed), or -1 when the command succeeded and the run goes on.
int ExitAfterViewCommand(CommandContext& ctx, const app::CRastoView& view, const std::string& out,
                         const char* hint = nullptr);

// The common course of the picture commands: opens IN, runs one view command on it in a
// headless view (the desktop's own handler, so the same processing frame), and saves the
// changed picture to OUT with the input's depth and colour table. Exit 2 when IN cannot be
// read, 1 with the command's status text when it failed, 128 + the signal's number (OUT not
// written) after a signal.
int RunPictureCommand(CommandContext& ctx, const std::string& in, const std::string& out,
                      const std::function<void(app::CRastoView&)>& command);

}  // namespace rastovec::cli
