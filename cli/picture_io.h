// rastovec-cli's pictures: read and written by the picture operations, as the desktop opens
// and saves them, and the common course of the commands that change a picture.
#pragma once

#include "core/dib_image.h"
#include "core/progress_sink.h"
#include "ops/picture_ops.h"
#include "ops/result.h"

#include <functional>
#include <string>
#include <string_view>

namespace rastovec::cli {

// Reads a picture (BMP, PNG or TIFF) into image. False when it cannot be opened or read,
// after the desktop's message ("Error Loading Bitmap File" or the reader's own) and the
// reason on stderr. A multi-page TIFF gives its first page after the reader's warning. A file
// shorter than its header says is read as the reader defines it (what is missing is 0), after
// one warning line naming it. A FIFO without a writer is waited on until a signal comes; the
// open then fails without a word (see NotRead).
bool OpenPicture(const std::string& path, core::DibImage& image);

// The exit status after OpenPicture failed: kExitUsage, or after a signal 128 + its number
// once "interrupted; LEFT" is said.
int NotRead(std::string_view left);

// Saves the picture to OUT through a temporary file that replaces OUT only once it is
// complete. False after the desktop's message ("Error Saving Bitmap File", "Unable to open
// file for saving: ...") and the reason on stderr, and what OUT holds when it is no longer its
// old content; false without a word when a signal ended the wait for a FIFO's reader. report,
// when given, says what OUT holds.
bool SavePicture(const std::string& path, const core::DibImage& image, ops::PictureSaveReport* report = nullptr);

// Saves the picture to OUT as the last step of a command: kExitOk, kExitFailed, or after a
// signal 128 + its number with what was left said (OUT not written, or written in full when
// the signal came during the save itself).
int FinishWithPicture(const core::DibImage& image, const std::string& out);

// After an operation ran: the exit status when it ends the run (128 + the signal's number,
// OUT not written, after a signal; kExitFailed when it failed, with the failure's status text
// failedId as the desktop shows it, e.g. "Error: Thinning failed." (none for 0), and hint on a
// line of its own when the tracing stopped at a crowded pixel), or -1 when it succeeded and
// the run goes on.
int ExitAfterOperation(const ops::Result& result, const std::string& out, unsigned failedId,
                       const char* hint = nullptr);

// An operation on the picture in place, under the tool's progress sink.
using PictureOperation = std::function<ops::Result(core::DibImage&, core::ProgressSink&)>;

// The common course of the picture commands: reads IN, runs the operation on it, and saves
// the changed picture to OUT with the input's depth and colour table. Exit 2 when IN cannot
// be read, 1 with the failure's status text failedId when the operation failed, 128 + the
// signal's number (OUT not written) after a signal.
int RunPictureCommand(const std::string& in, const std::string& out, unsigned failedId,
                      const PictureOperation& operation);

}  // namespace rastovec::cli
