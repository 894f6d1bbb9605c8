// rastovec-cli vectors: reads an ARC file and writes its polylines in the format that OUT's
// extension names (.dxf, .mif, .di, .asc, .txt, .arc or .svg). Exit 2 when the input cannot be read
// or is malformed, 1 when the output cannot be written, 128 + the signal's number after a
// signal, which leaves OUT as it was before.
#include "cli/georef_options.h"
#include "cli/options.h"
#include "cli/progress.h"
#include "cli/signals.h"
#include "cli/vector_output.h"
#include "core/shell.h"
#include "ops/line_ops.h"
#include "res/string_ids.h"
#include "vector/vector_data.h"
#include "vectorio/vector_format.h"

#include <cstdio>

namespace rastovec::cli {

namespace {

// Why the input could not be read, after the reader's own message (if any) on stderr.
void ReportReadFailure(const std::string& path, const vectorio::ArcReadReport& report) {
    std::fprintf(stderr, "%s\n", core::LoadResString(res::IDS_ERROR_OPENING_VECTOR_FILE));
    if (report.status == vectorio::ArcReadStatus::Malformed)
        std::fprintf(stderr, "%s: line %lld: nothing after the comma\n", path.c_str(),
                     static_cast<long long>(report.nLine));
    else if (!report.error.empty())
        std::fprintf(stderr, "%s: %s\n", path.c_str(), report.error.c_str());
}

int RunVectors(CommandContext& ctx) {
    const Command& self = *FindCommand("vectors");
    ParsedArgs parsed;
    if (!ParseArguments(self, ctx.args, parsed) || !ApplyRunOptions(self, parsed) ||
        !CheckOperands(self, parsed, 2, "an ARC input file and an output file"))
        return kExitUsage;
    const std::string& in = parsed.operands[0];
    const std::string& out = parsed.operands[1];
    const auto inExtension = vectorio::ExtensionOf(in);
    if (!inExtension || vectorio::UpperAscii(*inExtension) != ".ARC") return UsageError(self, "the input must be an .arc file");
    if (!HasVectorFormatExtension(out)) return UsageError(self, kOutExtensions);
    // An ARC file has no picture of its own: only --world-file or --georef georeference it.
    GeorefChoice georef;
    if (const int status = ReadGeorefOptions(self, parsed, {}, georef); status >= 0) return status;

    vector::CVectorData vectors;
    vectorio::ArcReadReport readReport;
    StderrProgress messages;  // the reader's messages, each on a line of its own
    if (!ops::ReadArc(in, vectors, {}, messages, &readReport).Succeeded()) {
        // A signal that ended the wait for a FIFO's writer is no fault of the file.
        if (readReport.status == vectorio::ArcReadStatus::Cancelled) return ReportInterrupted(NotWritten(out));
        ReportReadFailure(in, readReport);
        return kExitUsage;
    }
    if (WasInterrupted()) return ReportInterrupted(NotWritten(out));
    if (vectors.m_polylines.empty()) {
        std::fprintf(stderr, "%s\n%s: no polylines\n", core::LoadResString(res::IDS_NO_VECTOR_DATA), in.c_str());
        return kExitFailed;
    }
    // An ARC file tells no picture size.
    return WriteVectors(vectors.m_polylines, ContextOf(core::DibImage(), georef), out);
}

CommandRegistrar vectors(100, {"vectors", RunOptions(GeorefOptions()), "IN.arc OUT.{dxf,mif,di,asc,txt,arc,svg,gpkg,geojson,shp,fgb}",
                               "read polylines from an ARC file and write them in the format OUT's extension names",
                               RunVectors});
}  // namespace

}  // namespace rastovec::cli
