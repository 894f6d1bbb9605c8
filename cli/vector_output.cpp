// rastovec-cli: writing polylines by the vector write operation.
#include "cli/vector_output.h"

#include "cli/command.h"
#include "cli/progress.h"
#include "cli/signals.h"
#include "core/shell.h"
#include "ops/line_ops.h"
#include "res/string_ids.h"
#include "vectorio/vector_format.h"

#include <cstdio>

namespace rastovec::cli {

// Decides whether a name belongs to a known vector format and writes polylines to such a file,
// turning the outcome into an exit status. The write operation fills a report, from which
// WriteVectors tells success, cancel and failure apart and says what the target now holds. A noted
// signal decides the exit status in each of these cases.
bool HasVectorFormatExtension(const std::string& path) {
    const auto extension = vectorio::ExtensionOf(path);
    return extension && vectorio::FindVectorFormat(vectorio::UpperAscii(*extension));
}

int WriteVectors(const vector::PolylineArray& polylines, const vectorio::VectorFileContext& context,
                 const std::string& out) {
    // Checked before the write starts, so a signal noted by now leaves OUT untouched.
    if (WasInterrupted()) return ReportInterrupted(NotWritten(out));
    vectorio::VectorWriteOptions options;
    options.bKeepPartialOnCancel = false;
    vectorio::VectorWriteReport report;
    const ops::Result written = [&] {
        StderrProgress progress;
        return ops::WriteVectors(out, polylines, context, progress, options, &report);
    }();
    EndProgressLine();
    // A signal that came too late to stop the write still sets the exit status, but the message
    // says the file is complete.
    if (written.outcome == ops::Outcome::Done) return WasInterrupted() ? ReportInterrupted(out + " was written") : kExitOk;
    const std::string left = WhatIsLeft(out, report.target, report.kept);
    if (report.status == vectorio::VectorWriteStatus::Cancelled) return ReportInterrupted(left);
    std::fprintf(stderr, "%s\n", core::LoadResString(res::IDS_ERROR_SAVING_VECTOR_FILE));
    if (!report.error.empty()) std::fprintf(stderr, "%s: %s\n", out.c_str(), report.error.c_str());
    // A failure leaves the old file unless the save layer says otherwise.
    if (report.target != core::TargetContent::Old) std::fprintf(stderr, "rastovec-cli: %s\n", left.c_str());
    // The write failed for a reason of its own, already printed; a signal noted meanwhile still
    // takes precedence over kExitFailed.
    return WasInterrupted() ? ReportInterrupted(left) : kExitFailed;
}

}  // namespace rastovec::cli
