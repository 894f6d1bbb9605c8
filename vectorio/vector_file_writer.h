// WriteVectorFile: writes polylines to a vector file whose format the extension chooses, in a
// "Save Vector..." display of the progress sink it is given, with Cancel. Text goes out with CR LF line ends. The file
// goes out through the save layer every save uses (core::SafeSaveFile): a failed write (a full
// disk) never destroys the file that was there, links stay links and devices stay devices.
#pragma once

#include "core/binary_file.h"
#include "core/progress_sink.h"
#include "vector/polyline.h"
#include "vectorio/vector_format.h"

#include <string>
#include <string_view>

namespace rastovec::vectorio {

enum class VectorWriteStatus {
    Written,         // the whole file is in place
    NothingToWrite,  // empty path or no polylines; nothing was shown or written
    NoExtension,     // the path holds no "."; "File extension not sepecified" was reported
    CannotOpen,      // "Unable to open file for saving:" with the path was reported
    Cancelled,       // Cancel was pressed in the progress window, or ended the wait for a
                     // FIFO's reader (nothing was shown then)
    WriteFailed,     // a write or the final replacement failed; see target for what is left
};

struct VectorWriteOptions {
    // What a Cancel leaves at the target. true: the records written so far and the format's
    // trailer, as the desktop command has always left them; false: the target as it was before
    // (the batch tool leaves no half-written output behind).
    bool bKeepPartialOnCancel = true;
    // The format to write, as its upper-case extension with the dot (".DXF"); empty: the
    // format the path's own extension names.
    std::string formatExtension;
};

struct VectorWriteReport {
    VectorWriteStatus status = VectorWriteStatus::NothingToWrite;
    std::string error;  // the system's reason, for CannotOpen and WriteFailed
    // What the target holds now (core::SafeSaveFile::TargetHolds), and where the whole new
    // content was kept when copying it over a file saved in place failed part way.
    core::TargetContent target = core::TargetContent::Old;
    std::string kept;
};

// Writes the header, the record of every polyline with at least one vertex (array order) and
// the trailer of the format named by upperExtension into file, in one display of the sink
// (closed before it returns):
// range 0 to 100, position i / step before polyline i whenever i is a multiple of step
// (step = N / 100, at least 1), a Cancel checkpoint before every hundredth polyline and one
// after the records. An extension of no format writes nothing. Returns Written, Cancelled
// (the trailer is still written) or WriteFailed (at the first failed write; nothing more is
// written). The records go to the file a hundred polylines at a time, just before the
// checkpoint that follows them, so a failed write is seen there: the positions of that
// hundred have been shown by then.
VectorWriteStatus WriteVectorRecords(core::BinaryFile& file, std::string_view upperExtension,
                                     const vector::PolylineArray& polylines, const VectorFileContext& context,
                                     core::ProgressSink& progress);

// Writes polylines to path; returns 1 when the whole file was written, 0 otherwise (the reason
// in report->status). The extension is everything from the last "." of the path, compared in
// upper case; the path itself is used as given. A symbolic link is written through to the file
// it names; a device or pipe is written directly; anything else through a temporary file
// beside the (resolved) target, or, in a folder that refuses new files, through one in the
// temporary folder that is copied over the file's content once complete. A Cancel without
// bKeepPartialOnCancel leaves a file as it was; it cannot take back what a device or pipe has
// already received.
int WriteVectorFile(const std::string& path, const vector::PolylineArray& polylines, const VectorFileContext& context,
                    core::ProgressSink& progress, const VectorWriteOptions& options = {},
                    VectorWriteReport* report = nullptr);

}  // namespace rastovec::vectorio
