// rastovec-cli vectorise and convert: the batch converter. `vectorise` traces a picture as it
// is (already thinned); `convert` runs one-touch vectorisation (thinning or edge detection,
// then tracing; with --method canny --thin-edges the edge map is thinned by Stentiford before
// it is traced). When tracing stops at a crowded pixel, one hint line after the tracer's
// message names the command or option that thins the picture first. Both can straighten or
// smooth every polyline afterwards, asking nothing and saying how many changed in one line
// each, and write the polylines in the vector format OUT's extension names. Tracer warnings go
// to stderr; a signal is the Cancel button and leaves OUT as it was.
// `convert IN... --out-dir DIR` converts many pictures into one folder (cli/batch.h).
#include "cli/batch.h"
#include "cli/options.h"
#include "cli/picture_io.h"
#include "cli/progress.h"
#include "cli/signals.h"
#include "cli/vector_output.h"
#include "core/shell.h"
#include "ops/clean_ops.h"
#include "ops/extract_ops.h"
#include "ops/line_ops.h"
#include "ops/onetouch.h"
#include "res/menus.h"
#include "res/resource_ids.h"
#include "res/string_ids.h"
#include "vector/line_layer.h"
#include "vector/vector_data.h"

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

// What the options asked for: the settings of the operations (the desktop's defaults unless
// given) and the steps beyond the tracing.
struct ConvertRequest {
    ops::OneTouchSettings oneTouch;  // its trace settings serve vectorise too
    ops::StraightenSettings straighten;
    bool bStraighten = false;
    bool bSpline = false;
    std::optional<std::string> keepProcessed;
    bool bThinEdges = false;  // convert --method canny --thin-edges
    // Clean-up steps of convert's chain: despeckle, fill holes and snap edges before the
    // extraction, prune after it, before the tracing.
    std::optional<int64_t> despeckle;
    std::optional<int64_t> fillHoles;
    bool bSnapEdges = false;
    std::optional<int64_t> prune;
    bool bQuiet = false;      // no summary of the editing passes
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

// How a run gets from the picture to polylines: the operations in turn under one progress
// sink. failedId is set to the status text the desktop shows when the step that failed fails
// ("Error: Thinning failed."), 0 when nothing ran that has one.
using Tracing = std::function<ops::Result(core::DibImage& image, vector::CVectorData& vectors,
                                          core::ProgressSink& progress, unsigned& failedId)>;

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
                           {"spline"},
                           {"line-widths"},
                           {"fit-arcs", OptionSpec::Kind::Value, "TOL"},
                           {"clean-junctions"},
                           {"prune-spurs", OptionSpec::Kind::Value, "F"},
                           {"join-angle", OptionSpec::Kind::Value, "DEG"},
                           {"bridge-gaps", OptionSpec::Kind::Value, "G"}});
    all.insert(all.end(), {{"layers-by-colour", OptionSpec::Kind::OptionalValue, "N"},
                           {"layers-by-width", OptionSpec::Kind::Value, "W1,W2,..."}});
    all.insert(all.end(), last.begin(), last.end());
    return all;
}

// --layers-by-colour[=N] (N colour classes, 1 ... 16, 16 unless given) and --layers-by-width
// W1,W2,... (ascending widths in pixels above 0 and up to 1000).
bool ReadLayerOptions(const Command& self, const ParsedArgs& parsed, ops::TraceSettings& trace) {
    if (parsed.Has("layers-by-colour")) {
        trace.nColourLayers = vector::kMaxColourClasses;
        if (const std::string* value = parsed.Value("layers-by-colour")) {
            int32_t classes = 0;
            if (!ParseNumber(*value, &classes) || classes < 1 || classes > vector::kMaxColourClasses) {
                UsageError(self, "--layers-by-colour takes a number of colour classes from 1 to " +
                                     std::to_string(vector::kMaxColourClasses) + ", not '" + *value + "'");
                return false;
            }
            trace.nColourLayers = classes;
        }
    }
    if (const std::string* value = parsed.Value("layers-by-width")) {
        std::vector<double> bounds;
        if (!vector::ParseWidthBounds(*value, bounds)) {
            UsageError(self, "--layers-by-width takes ascending stroke widths in pixels (above 0, up to 1000) "
                             "separated by commas, not '" + *value + "'");
            return false;
        }
        trace.widthLayers = std::move(bounds);
    }
    return true;
}

bool ReadTracingOptions(const Command& self, const ParsedArgs& parsed, ConvertRequest& request) {
    ops::TraceSettings& trace = request.oneTouch.trace;
    if (!ReadNumber<double>(self, parsed, "tolerance", &trace.dTolerance, [](double v) { return v >= 0; }))
        return false;
    // Arcs fitted within TOL pixels; a tolerance beyond a hundred pixels would take whole
    // drawings for arcs.
    if (!ReadNumber<double>(self, parsed, "fit-arcs", &trace.dArcTolerance, [](double v) { return v > 0 && v <= 100; }))
        return false;
    // The lines' network: a spur of a hundred widths, a turn of half a circle or a gap of a
    // thousand pixels would be no spur, turn or gap any more.
    trace.bCleanJunctions = parsed.Has("clean-junctions");
    if (!ReadNumber<double>(self, parsed, "prune-spurs", &trace.dPruneSpurs, [](double v) { return v > 0 && v <= 100; }) ||
        !ReadNumber<double>(self, parsed, "join-angle", &trace.dJoinAngle, [](double v) { return v > 0 && v <= 180; }) ||
        !ReadNumber<double>(self, parsed, "bridge-gaps", &trace.dBridgeGaps, [](double v) { return v > 0 && v <= 1000; }))
        return false;
    if (parsed.Has("no-smooth")) trace.bSmooth = false;
    if (parsed.Has("no-reduce")) trace.bReduce = false;
    trace.bLineWidths = parsed.Has("line-widths");
    if (!ReadLayerOptions(self, parsed, trace)) return false;
    if (parsed.Has("straighten")) {
        const std::string* mode = parsed.Value("straighten");
        if (mode && *mode != "forced") {
            UsageError(self, "--straighten takes no value or =forced");
            return false;
        }
        request.bStraighten = true;
        request.straighten.mode = mode ? ops::StraightMode::Forced : ops::StraightMode::ProgramDecides;
    }
    if (!ReadNumber<float>(self, parsed, "straight-tolerance", &request.straighten.fTolerance,
                           [](float v) { return v >= 0 && v <= 360; }))
        return false;
    request.bSpline = parsed.Has("spline");
    request.bQuiet = parsed.Has("quiet");
    return true;
}

// --prune-spurs on a run that traces no thinning of its own: the spurs stay, and stderr says so.
void NoteSpursNeedInk() {
    std::fprintf(stderr, "rastovec-cli: note: %s\n", core::LoadResString(res::IDS_PRUNE_SPURS_NEED_INK));
}

bool CheckFiles(const Command& self, const ParsedArgs& parsed) {
    if (!CheckOperands(self, parsed, 2, "an input picture and an output file")) return false;
    if (!HasVectorFormatExtension(parsed.operands[1])) {
        UsageError(self, "OUT must end in .dxf, .mif, .di, .asc, .txt, .arc or .svg");
        return false;
    }
    return true;
}

// The name of a command as the desktop's menu shows it, without its mnemonic marks.
std::string MenuCommandName(unsigned commandId) {
    const res::Menu* menu = res::FindMenu(res::IDR_RASTOTYPE);
    const res::MenuItem* item = menu ? res::FindMenuItem(*menu, commandId) : nullptr;
    std::string name;
    for (const char* c = item ? item->text : ""; *c && *c != '\t'; ++c) {
        if (*c == '&' && *++c == '\0') break;  // "&x" shows x; "&&" shows "&"
        name += *c;
    }
    return name;
}

// The progress of an editing pass over every polyline: its bar, captioned with the desktop's
// command and redrawn whenever its percentage changes, and the Cancel button its checkpoint
// asks before each polyline.
class EditPass {
public:
    EditPass(unsigned commandId, size_t total)
        : m_caption(MenuCommandName(commandId)), m_status(core::LoadResString(res::IDS_WORKING)), m_total(total) {}
    ops::EditHooks Hooks() {
        ops::EditHooks hooks;
        hooks.stop = [this] {
            Draw();
            ++m_done;
            return WasInterrupted();
        };
        return hooks;
    }
    // The pass went through every polyline.
    void Finish() {
        m_done = m_total;
        Draw();
    }

private:
    void Draw() {
        const int percent = m_total ? static_cast<int>(m_done * 100 / m_total) : 100;
        if (percent == m_nDrawn) return;
        m_nDrawn = percent;
        DrawProgressLine(m_caption, percent, m_status);
    }
    std::string m_caption;
    std::string m_status;
    size_t m_total;
    size_t m_done = 0;
    int m_nDrawn = -1;  // the percentage last drawn
};

// One line on stderr saying what an editing pass changed, unless the run is quiet.
void Summarise(const ConvertRequest& request, int64_t count, const char* done) {
    if (request.bQuiet) return;
    EndProgressLine();
    std::fprintf(stderr, "rastovec-cli: %lld polyline%s %s\n", static_cast<long long>(count), count == 1 ? "" : "s",
                 done);
}

// Straightens and smooths every polyline as asked, asking nothing: straightening converts
// every candidate (or, forced, every polyline), smoothing every polyline there is then. A
// signal stops the pass at its next polyline and ends the editing there: the run then writes
// nothing.
void EditEveryPolyline(vector::CVectorData& vectors, const ConvertRequest& request) {
    if (request.bStraighten) {
        const std::vector<int32_t> ids = ops::AllIds(vectors);
        EditPass pass(res::ID_VECTOR_POLY_TO_STRAIGHT, ids.size());
        const ops::Result straightened = ops::Straighten(vectors, ids, request.straighten, pass.Hooks());
        if (straightened.outcome != ops::Outcome::Done) return;
        pass.Finish();
        Summarise(request, straightened.nCount, "straightened");
    }
    if (request.bSpline) {
        const std::vector<int32_t> ids = ops::AllIds(vectors);
        EditPass pass(res::ID_VECTOR_SPLINE_SMOOTH, ids.size());
        const ops::Result smoothed = ops::Spline(vectors, ids, pass.Hooks());
        if (smoothed.outcome != ops::Outcome::Done) return;
        pass.Finish();
        Summarise(request, smoothed.nCount, "smoothed");
    }
    EndProgressLine();
}

// Reads IN, traces it, edits, writes. hint follows the tracer's message when the tracing
// stopped at a crowded pixel.
int RunPipeline(const ParsedArgs& parsed, const ConvertRequest& request, const Tracing& tracing, const char* hint) {
    const std::string& in = parsed.operands[0];
    const std::string& out = parsed.operands[1];
    core::DibImage image;
    if (!OpenPicture(in, image)) return NotRead(NotWritten(out));
    vector::CVectorData vectors;
    unsigned failedId = 0;
    const ops::Result traced = [&] {
        StderrProgress progress;
        return tracing(image, vectors, progress, failedId);
    }();
    if (const int status = ExitAfterOperation(traced, out, failedId, hint); status >= 0) return status;
    EditEveryPolyline(vectors, request);
    if (request.keepProcessed) {
        if (const int status = FinishWithPicture(image, *request.keepProcessed); status != kExitOk) return status;
    }
    if (vectors.m_polylines.empty()) {
        std::fprintf(stderr, "%s\n", core::LoadResString(res::IDS_NO_VECTOR_DATA));
        return kExitFailed;
    }
    vectorio::VectorFileContext context = ops::ContextOf(image);
    context.bLineWidths = request.oneTouch.trace.bLineWidths;
    context.bLayers = request.oneTouch.trace.nColourLayers > 0 || !request.oneTouch.trace.widthLayers.empty();
    if (const int status = WriteVectors(vectors.m_polylines, context, out); status != kExitOk) return status;
    std::printf("output: %s\n", out.c_str());
    std::printf("polylines: %zu\n", vectors.m_polylines.size());
    std::printf("lines remaining: %d\n", vectors.m_nLinesRemaining);
    std::printf("lines saved: %d\n", vectors.m_nLinesSaved);
    return kExitOk;
}

int RunVectorise(CommandContext& ctx) {
    const Command& self = *FindCommand("vectorise");
    ParsedArgs parsed;
    ConvertRequest request;
    if (!ParseArguments(self, ctx.args, parsed) || !ApplyRunOptions(self, parsed) ||
        !ReadTracingOptions(self, parsed, request) || !CheckFiles(self, parsed))
        return kExitUsage;
    const ops::TraceSettings trace = request.oneTouch.trace;
    if (trace.dPruneSpurs > 0) NoteSpursNeedInk();
    const Tracing vectorise = [trace](core::DibImage& image, vector::CVectorData& vectors,
                                      core::ProgressSink& progress, unsigned& failedId) {
        failedId = res::IDS_VECTORISATION_FAILED;
        return ops::Vectorise(image, vectors, trace, progress);
    };
    return RunPipeline(parsed, request, vectorise, kHintVectorise);
}

// --method, --thin-edges, --keep-processed and the Canny settings of convert.
bool ReadExtractionOptions(const Command& self, const ParsedArgs& parsed, ConvertRequest& request) {
    ops::OneTouchSettings& settings = request.oneTouch;
    if (const std::string* method = parsed.Value("method")) {
        if (*method == "zhang-suen") settings.method = ops::OneTouchMethod::ZhangSuen;
        else if (*method == "stentiford") settings.method = ops::OneTouchMethod::Stentiford;
        else if (*method == "canny") settings.method = ops::OneTouchMethod::Canny;
        else {
            UsageError(self, "--method takes zhang-suen, stentiford or canny");
            return false;
        }
    }
    request.bThinEdges = parsed.Has("thin-edges");
    if (request.bThinEdges && settings.method != ops::OneTouchMethod::Canny) {
        UsageError(self, "--thin-edges goes with --method canny (the other methods thin the picture already)");
        return false;
    }
    if (const std::string* keep = parsed.Value("keep-processed")) request.keepProcessed = *keep;
    // The processed picture stays, to be saved with --keep-processed; without, nothing reads the
    // picture again after the tracing, and a copy of the unprocessed one would only cost memory.
    settings.bRetainOriginal = false;
    ops::CannySettings& canny = settings.canny;
    return ReadNumber<float>(self, parsed, "sigma", &canny.fSigma, [](float v) { return v > 0 && v <= 100; }) &&
           ReadNumber<int32_t>(self, parsed, "high", &canny.nHigh, [](int32_t v) { return v >= 0 && v <= 255; }) &&
           ReadNumber<int32_t>(self, parsed, "low", &canny.nLow, [](int32_t v) { return v >= 0 && v <= 255; });
}

// --despeckle N, --fill-holes A, --snap-edges and --prune L: each a step of the chain.
bool ReadCleanOptions(const Command& self, const ParsedArgs& parsed, ConvertRequest& request) {
    const auto read = [&](const char* name, int64_t lowest, int64_t highest, std::optional<int64_t>& target) {
        const std::string* value = parsed.Value(name);
        if (!value) return true;
        int64_t number = 0;
        if (!ParseNumber(*value, &number) || number < lowest || number > highest) {
            UsageError(self, std::string("--") + name + " takes a whole number from " + std::to_string(lowest) + " to " +
                                 std::to_string(highest) + ", not '" + *value + "'");
            return false;
        }
        target = number;
        return true;
    };
    request.bSnapEdges = parsed.Has("snap-edges");
    return read("despeckle", ops::DespeckleSettings::kMinSpecks, ops::DespeckleSettings::kMaxSpecks, request.despeckle) &&
           read("fill-holes", ops::FillHolesSettings::kMinArea, ops::FillHolesSettings::kMaxArea, request.fillHoles) &&
           read("prune", ops::PruneSettings::kMinLength, ops::PruneSettings::kMaxLength, request.prune);
}

bool HasCleanSteps(const ConvertRequest& request) {
    return request.despeckle || request.fillHoles || request.bSnapEdges || request.prune;
}

// The chain with clean-up steps, as the desktop user would run the commands in turn: despeckle,
// fill holes and snap edges (those asked for), the extraction (thinning, or edge detection and,
// with --thin-edges, Stentiford thinning of the edge map), prune, and tracing; each step stops
// the chain when it fails (or a signal came). The picture keeps the result of the last step.
Tracing CleanChainTracing(const ConvertRequest& request) {
    return [request](core::DibImage& image, vector::CVectorData& vectors, core::ProgressSink& progress,
                     unsigned& failedId) {
        const ops::OneTouchSettings& settings = request.oneTouch;
        ops::Result result;
        std::optional<core::DibImage> beforeThinning;
        const auto stopped = [&] { return !result.Succeeded() || WasInterrupted(); };
        if (request.despeckle) {
            failedId = res::IDS_DESPECKLE_FAILED;
            result = ops::Despeckle(image, {*request.despeckle, 0}, progress).result;
            if (stopped()) return result;
        }
        if (request.fillHoles) {
            failedId = res::IDS_FILL_HOLES_FAILED;
            result = ops::FillHoles(image, {*request.fillHoles}, progress);
            if (stopped()) return result;
        }
        if (request.bSnapEdges) {
            failedId = res::IDS_SNAP_EDGES_FAILED;
            result = ops::SnapEdges(image, progress);
            if (stopped()) return result;
        }
        if (settings.method == ops::OneTouchMethod::Canny) {
            failedId = res::IDS_EDGE_DETECTION_FAILED;
            result = ops::Canny(image, settings.canny, progress);
            if (stopped()) return result;
            if (request.bThinEdges) {
                failedId = res::IDS_THINNING_FAILED;
                result = ops::Thin(image, {ops::ThinMethod::Stentiford}, progress);
                if (stopped()) return result;
            }
        } else {
            // The stroke widths and the lines' colours are measured on the ink as the thinning
            // took it: after the clean-up, before the thinning (a pixel backup; a palette's
            // colours stay in image).
            if (ops::ReadsInkBeforeThinning(settings.trace)) beforeThinning.emplace(image);
            failedId = res::IDS_THINNING_FAILED;
            result = ops::Thin(image, {static_cast<ops::ThinMethod>(settings.method)}, progress);
            if (stopped()) return result;
        }
        if (request.prune) {
            failedId = res::IDS_PRUNE_FAILED;
            result = ops::Prune(image, {*request.prune}, progress);
            if (stopped()) return result;
        }
        failedId = res::IDS_VECTORISATION_FAILED;
        const core::DibImage* ink = beforeThinning && !beforeThinning->IsEmpty() ? &*beforeThinning : nullptr;
        return ops::Vectorise(image, vectors, settings.trace, progress, ink);
    };
}

// One-touch vectorisation with the request's settings.
Tracing OneTouchTracing(const ops::OneTouchSettings& settings) {
    return [settings](core::DibImage& image, vector::CVectorData& vectors, core::ProgressSink& progress,
                      unsigned& failedId) {
        ops::OneTouchHooks hooks;
        hooks.extracted = [&failedId](ops::OneTouchMethod method, const ops::Result& extraction) {
            if (!extraction.Succeeded())
                failedId = method == ops::OneTouchMethod::Canny ? res::IDS_EDGE_DETECTION_FAILED : res::IDS_THINNING_FAILED;
        };
        hooks.tracing = [&failedId] { failedId = res::IDS_VECTORISATION_FAILED; };
        return ops::OneTouch(image, vectors, settings, progress, hooks);
    };
}

// The edge map thinned before it is traced: edge detection, Stentiford thinning and tracing
// in turn, as the desktop user would run the three commands, each stopping the chain when it
// fails (or a signal came). The picture keeps the thinned edge map.
Tracing ThinnedEdgesTracing(const ops::OneTouchSettings& settings) {
    return [settings](core::DibImage& image, vector::CVectorData& vectors, core::ProgressSink& progress,
                      unsigned& failedId) {
        failedId = res::IDS_EDGE_DETECTION_FAILED;
        ops::Result result = ops::Canny(image, settings.canny, progress);
        if (!result.Succeeded() || WasInterrupted()) return result;
        failedId = res::IDS_THINNING_FAILED;
        result = ops::Thin(image, {ops::ThinMethod::Stentiford}, progress);
        if (!result.Succeeded() || WasInterrupted()) return result;
        failedId = res::IDS_VECTORISATION_FAILED;
        return ops::Vectorise(image, vectors, settings.trace, progress);
    };
}

int RunConvert(CommandContext& ctx) {
    const Command& self = *FindCommand("convert");
    ParsedArgs parsed;
    ConvertRequest request;
    if (!ParseArguments(self, ctx.args, parsed) || !ApplyRunOptions(self, parsed) ||
        !ReadTracingOptions(self, parsed, request) || !ReadExtractionOptions(self, parsed, request) ||
        !ReadCleanOptions(self, parsed, request))
        return kExitUsage;
    if (request.oneTouch.trace.dPruneSpurs > 0 && request.oneTouch.method == ops::OneTouchMethod::Canny &&
        !IsBatch(parsed))
        NoteSpursNeedInk();
    if (IsBatch(parsed)) {
        BatchRequest batch;
        if (!ReadBatchRequest(self, parsed, batch)) return kExitUsage;
        return RunBatch(batch);
    }
    if (parsed.Has("format") || parsed.Has("jobs")) return UsageError(self, "--format and --jobs go with --out-dir");
    if (parsed.Has("skip-existing")) return UsageError(self, "--skip-existing goes with --out-dir");
    if (!CheckFiles(self, parsed)) return kExitUsage;
    if (HasCleanSteps(request)) {
        const char* chainHint = request.oneTouch.method != ops::OneTouchMethod::Canny ? kHintThinned
                                : request.bThinEdges                                 ? kHintThinEdges
                                                                                     : kHintCanny;
        return RunPipeline(parsed, request, CleanChainTracing(request), chainHint);
    }
    if (request.bThinEdges) return RunPipeline(parsed, request, ThinnedEdgesTracing(request.oneTouch), kHintThinEdges);
    const char* hint = request.oneTouch.method == ops::OneTouchMethod::Canny ? kHintCanny : kHintThinned;
    return RunPipeline(parsed, request, OneTouchTracing(request.oneTouch), hint);
}

CommandRegistrar vectorise(80, {"vectorise", TracingOptions({}), "IN.bmp OUT.{dxf,mif,di,asc,txt,arc,svg}",
                                "trace a thinned picture into polylines (smoothed and reduced unless told not to; "
                                "tolerance T in pixel widths, default 1.2) and write them by OUT's extension; "
                                "--line-widths writes no width here (the picture before thinning is not known), "
                                "nor do --layers-by-colour and --layers-by-width make layers; "
                                "--fit-arcs TOL (pixels, above 0 and up to 100) writes runs within TOL of an arc "
                                "(60 degrees or 20 pixels at least) and closed lines within TOL of a circle as true "
                                "arcs and circles in DXF and SVG, as points along them in the other formats; "
                                "--clean-junctions makes a crossing one node of four and three lines meeting one node; "
                                "--join-angle DEG (above 0, up to 180) joins lines end to end and on through a junction "
                                "into the branch turning least, below DEG degrees; --bridge-gaps G (pixels, above 0, up "
                                "to 1000) joins free ends at most G apart that run on into each other within 15 degrees "
                                "(both clean the junctions too); --prune-spurs F is ignored here with a note (no "
                                "picture before thinning to measure the stroke width on)",
                                RunVectorise});
CommandRegistrar convert(90, {"convert",
                              TracingOptions({{"method", OptionSpec::Kind::Value, "zhang-suen|stentiford|canny"},
                                              {"keep-processed", OptionSpec::Kind::Value, "IMAGE.bmp"},
                                              {"sigma", OptionSpec::Kind::Value, "S"},
                                              {"high", OptionSpec::Kind::Value, "H"},
                                              {"low", OptionSpec::Kind::Value, "L"},
                                              {"thin-edges"},
                                              {"despeckle", OptionSpec::Kind::Value, "N"},
                                              {"fill-holes", OptionSpec::Kind::Value, "A"},
                                              {"snap-edges"},
                                              {"prune", OptionSpec::Kind::Value, "L"}}, BatchOptions()),
                              "IN.bmp OUT.{dxf,mif,di,asc,txt,arc,svg} | IN.bmp... --out-dir DIR",
                              "thin (default Stentiford) or edge-detect the picture, trace it and write the vectors; "
                              "--thin-edges (with --method canny) thins the edge map by Stentiford before tracing; "
                              "--despeckle, --fill-holes and --snap-edges clean the picture up before, --prune L "
                              "removes short end branches after the thinning; "
                              "--straighten and --spline straighten or smooth every polyline and say how many on stderr; "
                              "--line-widths measures each line's stroke width on the picture before thinning and writes "
                              "it (DXF LWPOLYLINE width, SVG stroke-width, TXT Width=; not after Canny); "
                              "--fit-arcs TOL writes arcs and circles traced within TOL pixels as true ones in DXF and "
                              "SVG; "
                              "--clean-junctions makes a crossing one node of four and three lines meeting one node; "
                              "--prune-spurs F (above 0, up to 100) drops spurs shorter than F times the local stroke "
                              "width measured on the picture before thinning (ignored with a note after Canny); "
                              "--join-angle DEG (above 0, up to 180) joins lines end to end and on through a junction "
                              "into the branch turning least, below DEG degrees; --bridge-gaps G (pixels, above 0, up to "
                              "1000) joins free ends at most G apart that run on into each other within 15 degrees "
                              "(the last three clean the junctions too); "
                              "--layers-by-colour[=N] puts each line into a layer by the colour of its ink before "
                              "thinning, clustered into at most N classes (1 to 16, default 16), --layers-by-width "
                              "W1,W2,... by its stroke width (classes below W1, from W1 to W2, ..., from the last up): "
                              "DXF layers with their colour, SVG groups, MIF pen colour, TXT Layer=; not after Canny; "
                              "with --out-dir every operand is an input, written to DIR/stem.ext (--format, default dxf), "
                              "--jobs N files at a time; --skip-existing keeps an output newer than its input",
                              RunConvert});

}  // namespace

}  // namespace rastovec::cli
