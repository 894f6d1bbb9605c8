// rastovec-cli vectorise and convert: the batch converter. `vectorise` traces a picture as it
// is (already thinned); `convert` runs the one-touch pipeline (thinning or edge detection, then
// tracing; with --method canny --thin-edges the edge map is thinned by Stentiford before it is
// traced). When tracing stops at a crowded pixel, one hint line after the tracer's message
// names the command or option that thins the picture first. Both can straighten or smooth
// every polyline afterwards and write the polylines in the vector format OUT's extension names.
// Tracer warnings go to stderr; a signal is the Cancel button and leaves OUT as it was.
// `convert IN... --out-dir DIR` converts many pictures into one folder (cli/batch.h).
#include "app/rasto_app.h"
#include "app/rasto_doc.h"
#include "app/rasto_view.h"
#include "cli/batch.h"
#include "cli/options.h"
#include "cli/picture_io.h"
#include "cli/progress_line.h"
#include "cli/signals.h"
#include "cli/vector_output.h"
#include "core/shell.h"
#include "res/string_ids.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

namespace rastovec::cli {

namespace {

template <class T>
bool ParseNumber(const std::string& text, T* value) {
    T parsed{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return false;
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(parsed)) return false;
    }
    *value = parsed;
    return true;
}

// What the options asked for beyond the settings.
struct EditRequest {
    bool bStraighten = false;
    bool bSpline = false;
    std::optional<std::string> keepProcessed;
    bool bThinEdges = false;  // convert --method canny --thin-edges
};

// The hint after a crowded pixel's message, by what was run: the way to a picture of
// one-pixel lines that this run did not take.
constexpr const char* kHintVectorise =
    "rastovec-cli: hint: the picture is not thinned to one-pixel lines; run `thin` on it first, "
    "or use `convert`, which thins before tracing";
constexpr const char* kHintCanny =
    "rastovec-cli: hint: the edge map is not thinned to one-pixel lines; add --thin-edges to thin it before tracing";
constexpr const char* kHintThinned =
    "rastovec-cli: hint: the picture is still not one-pixel lines after this thinning; try the other --method "
    "(zhang-suen or stentiford)";
constexpr const char* kHintThinEdges =
    "rastovec-cli: hint: the edge map is still not one-pixel lines after thinning; run `canny`, "
    "`thin --method zhang-suen` and `vectorise` in turn";

using ViewCommand = std::function<void(app::CRastoView&)>;

// Reads a "--name VALUE" number option into *target; false after a usage message.
template <class T>
bool ReadNumber(const Command& self, const ParsedArgs& parsed, const char* name, T* target, bool (*valid)(T)) {
    const std::string* value = parsed.Value(name);
    if (!value) return true;
    T number{};
    if (!ParseNumber(*value, &number) || !valid(number)) {
        UsageError(self, std::string("--") + name + ": bad value '" + *value + "'");
        return false;
    }
    *target = number;
    return true;
}

// The options of tracing and editing, which both commands take.
std::vector<OptionSpec> TracingOptions(std::vector<OptionSpec> own, std::vector<OptionSpec> last = {}) {
    std::vector<OptionSpec> all = RunOptions(std::move(own));
    all.insert(all.end(), {{"tolerance", OptionSpec::Kind::Value, "T"},
                           {"no-smooth"},
                           {"no-reduce"},
                           {"straighten", OptionSpec::Kind::OptionalValue, "forced"},
                           {"straight-tolerance", OptionSpec::Kind::Value, "DEG"},
                           {"spline"}});
    all.insert(all.end(), last.begin(), last.end());
    return all;
}

bool ReadTracingOptions(const Command& self, const ParsedArgs& parsed, EditRequest& edits) {
    app::CRastoApp& settings = *app::AfxGetApp();
    if (!ReadNumber<double>(self, parsed, "tolerance", &settings.m_dReductionTolerance, [](double v) { return v >= 0; }))
        return false;
    if (parsed.Has("no-smooth")) settings.m_bSmoothPolylines = 0;
    if (parsed.Has("no-reduce")) settings.m_bReducePolylines = 0;
    if (parsed.Has("straighten")) {
        const std::string* mode = parsed.Value("straighten");
        if (mode && *mode != "forced") {
            UsageError(self, "--straighten takes no value or =forced");
            return false;
        }
        edits.bStraighten = true;
        settings.m_nStraightMode = mode ? 1 : 2;
    }
    if (!ReadNumber<float>(self, parsed, "straight-tolerance", &settings.m_fStraightTolerance,
                           [](float v) { return v >= 0 && v <= 360; }))
        return false;
    edits.bSpline = parsed.Has("spline");
    return true;
}

bool CheckFiles(const Command& self, const ParsedArgs& parsed) {
    if (!CheckOperands(self, parsed, 2, "an input picture and an output file")) return false;
    if (!HasVectorFormatExtension(parsed.operands[1])) {
        UsageError(self, "OUT must end in .dxf, .mif, .di, .asc, .txt, .arc or .svg");
        return false;
    }
    return true;
}

// Straightens and smooths every polyline as asked; the editing commands' questions are
// answered Yes by the batch platform. A signal stops the command at its next polyline and
// ends the editing there: the run then writes nothing.
void EditEveryPolyline(app::CRastoView& view, const EditRequest& edits) {
    if (!edits.bStraighten && !edits.bSpline) return;
    view.onEditCheckpoint = [] { return WasInterrupted(); };
    if (edits.bStraighten) {
        view.OnSelectAll();
        view.OnPolyToStraight();
    }
    if (edits.bSpline && !WasInterrupted()) {
        view.OnSelectAll();
        view.OnSplineSmooth();
    }
    if (!WasInterrupted()) view.OnClearSelect();
}

// Opens, runs the tracing command, edits, writes. hint follows the tracer's message when the
// tracing stopped at a crowded pixel.
int RunPipeline(CommandContext& ctx, const ParsedArgs& parsed, const EditRequest& edits, const ViewCommand& command,
                const char* hint) {
    const std::string& in = parsed.operands[0];
    const std::string& out = parsed.operands[1];
    app::CRastoDoc doc;
    doc.m_bCountHistograms = false;  // nothing here shows them
    if (!OpenPicture(doc, in)) return kExitUsage;
    app::CRastoView view(doc);
    command(view);
    if (const int status = ExitAfterViewCommand(ctx, view, out, hint); status >= 0) return status;
    EditEveryPolyline(view, edits);
    if (edits.keepProcessed) {
        if (const int status = FinishWithPicture(doc, *edits.keepProcessed); status != kExitOk) return status;
    }
    if (doc.m_polylines.empty()) {
        std::fprintf(stderr, "%s\n", core::LoadResString(res::IDS_NO_VECTOR_DATA));
        return kExitFailed;
    }
    if (const int status = WriteVectors(doc, out); status != kExitOk) return status;
    std::printf("output: %s\n", out.c_str());
    std::printf("polylines: %zu\n", doc.m_polylines.size());
    std::printf("lines remaining: %d\n", doc.m_nLinesRemaining);
    std::printf("lines saved: %d\n", doc.m_nLinesSaved);
    return kExitOk;
}

int RunVectorise(CommandContext& ctx) {
    const Command& self = *FindCommand("vectorise");
    ParsedArgs parsed;
    EditRequest edits;
    if (!ParseArguments(self, ctx.args, parsed) || !ApplyRunOptions(self, parsed, ctx.platform) ||
        !ReadTracingOptions(self, parsed, edits) || !CheckFiles(self, parsed))
        return kExitUsage;
    return RunPipeline(ctx, parsed, edits, &app::CRastoView::OnVectorise, kHintVectorise);
}

// --method, --thin-edges, --keep-processed and the Canny settings of convert.
bool ReadExtractionOptions(const Command& self, const ParsedArgs& parsed, EditRequest& edits) {
    app::CRastoApp& settings = *app::AfxGetApp();
    if (const std::string* method = parsed.Value("method")) {
        if (*method == "zhang-suen") settings.m_nOneTouchMethod = 0;
        else if (*method == "stentiford") settings.m_nOneTouchMethod = 1;
        else if (*method == "canny") settings.m_nOneTouchMethod = 2;
        else {
            UsageError(self, "--method takes zhang-suen, stentiford or canny");
            return false;
        }
    }
    edits.bThinEdges = parsed.Has("thin-edges");
    if (edits.bThinEdges && settings.m_nOneTouchMethod != 2) {
        UsageError(self, "--thin-edges goes with --method canny (the other methods thin the picture already)");
        return false;
    }
    if (const std::string* keep = parsed.Value("keep-processed")) {
        edits.keepProcessed = *keep;
        settings.m_bRetainOriginal = 0;  // the document keeps the processed picture
    }
    return ReadNumber<float>(self, parsed, "sigma", &settings.m_fCannySigma, [](float v) { return v > 0 && v <= 100; }) &&
           ReadNumber<int32_t>(self, parsed, "high", &settings.m_nCannyHigh, [](int32_t v) { return v >= 0 && v <= 255; }) &&
           ReadNumber<int32_t>(self, parsed, "low", &settings.m_nCannyLow, [](int32_t v) { return v >= 0 && v <= 255; });
}

int RunConvert(CommandContext& ctx) {
    const Command& self = *FindCommand("convert");
    ParsedArgs parsed;
    EditRequest edits;
    if (!ParseArguments(self, ctx.args, parsed) || !ApplyRunOptions(self, parsed, ctx.platform) ||
        !ReadTracingOptions(self, parsed, edits) || !ReadExtractionOptions(self, parsed, edits))
        return kExitUsage;
    if (IsBatch(parsed)) {
        BatchRequest request;
        if (!ReadBatchRequest(self, parsed, request)) return kExitUsage;
        return RunBatch(request);
    }
    if (parsed.Has("format") || parsed.Has("jobs")) return UsageError(self, "--format and --jobs go with --out-dir");
    if (!CheckFiles(self, parsed)) return kExitUsage;
    if (!edits.bThinEdges) {
        const char* hint = app::AfxGetApp()->m_nOneTouchMethod == 2 ? kHintCanny : kHintThinned;
        return RunPipeline(ctx, parsed, edits, &app::CRastoView::OnVectorOneTouch, hint);
    }
    // The edge map thinned before it is traced: the canny, thin and vectorise commands in
    // turn, as the desktop user would run them, each stopping the chain when it fails.
    const ViewCommand thinnedEdges = [](app::CRastoView& view) {
        view.OnImageCanny();
        if (view.m_nLastResult && !WasInterrupted()) view.OnImageThinStentiford();
        if (view.m_nLastResult && !WasInterrupted()) view.OnVectorise();
    };
    return RunPipeline(ctx, parsed, edits, thinnedEdges, kHintThinEdges);
}

CommandRegistrar vectorise(80, {"vectorise", TracingOptions({}), "IN.bmp OUT.{dxf,mif,di,asc,txt,arc,svg}",
                                "trace a thinned picture into polylines (smoothed and reduced unless told not to; "
                                "tolerance T in pixel widths, default 1.2) and write them by OUT's extension",
                                RunVectorise});
CommandRegistrar convert(90, {"convert",
                              TracingOptions({{"method", OptionSpec::Kind::Value, "zhang-suen|stentiford|canny"},
                                              {"keep-processed", OptionSpec::Kind::Value, "IMAGE.bmp"},
                                              {"sigma", OptionSpec::Kind::Value, "S"},
                                              {"high", OptionSpec::Kind::Value, "H"},
                                              {"low", OptionSpec::Kind::Value, "L"},
                                              {"thin-edges"}}, BatchOptions()),
                              "IN.bmp OUT.{dxf,mif,di,asc,txt,arc,svg} | IN.bmp... --out-dir DIR",
                              "thin (default Stentiford) or edge-detect the picture, trace it and write the vectors; "
                              "--thin-edges (with --method canny) thins the edge map by Stentiford before tracing; "
                              "--straighten and --spline select every polyline and run those commands; "
                              "with --out-dir every operand is an input, written to DIR/stem.ext (--format, default dxf), "
                              "--jobs N files at a time",
                              RunConvert});

}  // namespace

}  // namespace rastovec::cli
