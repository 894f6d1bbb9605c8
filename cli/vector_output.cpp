// rastovec-cli: writing the document's polylines.
#include "cli/vector_output.h"

#include "app/vector_file_commands.h"
#include "cli/command.h"
#include "cli/progress_line.h"
#include "cli/signals.h"
#include "core/shell.h"
#include "res/string_ids.h"
#include "vectorio/vector_format.h"

#include <cstdio>

namespace rastovec::cli {

bool HasVectorFormatExtension(const std::string& path) {
    const auto extension = vectorio::ExtensionOf(path);
    // A path without an extension stops at the first test, so the optional is never dereferenced
    // empty.
    return extension && vectorio::FindVectorFormat(vectorio::UpperAscii(*extension));
}

int WriteVectors(const app::CRastoDoc& doc, const std::string& out) {
    // A signal noted before the write starts ends the run here, before OUT is touched.
    if (WasInterrupted()) return ReportInterrupted(NotWritten(out));
    vectorio::VectorWriteOptions options;
    options.bKeepPartialOnCancel = false;
    vectorio::VectorWriteReport report;
    const int written = app::WriteVectorFile(doc, out, options, &report);
    EndProgressLine();
    // Success is tested before the signal: one that came too late to stop the write still sets the
    // exit status, but OUT is reported as written.
    if (written == 1) return WasInterrupted() ? ReportInterrupted(out + " was written") : kExitOk;
    // A cancel is no save error, so it leaves before the error message.
    if (report.status == vectorio::VectorWriteStatus::Cancelled) return ReportInterrupted(NotWritten(out));
    std::fprintf(stderr, "%s\n", core::LoadResString(res::IDS_ERROR_SAVING_VECTOR_FILE));
    if (!report.error.empty()) std::fprintf(stderr, "%s: %s\n", out.c_str(), report.error.c_str());
    // A write that failed for another reason still exits with the signal's status if one came
    // meanwhile.
    return WasInterrupted() ? ReportInterrupted(NotWritten(out)) : kExitFailed;
}

}  // namespace rastovec::cli
