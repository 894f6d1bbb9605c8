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
#include "cli/georef_options.h"
#include "cli/options.h"
#include "cli/picture_io.h"
#include "cli/progress.h"
#include "cli/signals.h"
#include "cli/vector_output.h"
#include "core/shell.h"
#include "ops/clean_ops.h"
#include "ops/convert.h"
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

// What the options asked for: the conversion's settings (the desktop's defaults unless given;
// its trace settings serve vectorise too) and what the tool does beyond it.
struct ConvertRequest {
    const Command* self = nullptr;  // the command run, for its usage messages
    ops::ConvertSettings convert;
    std::optional<std::string> keepProcessed;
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
    const std::vector<OptionSpec> georef = GeorefOptions();
    all.insert(all.end(), georef.begin(), georef.end());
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
    request.self = &self;
    ops::TraceSettings& trace = request.convert.oneTouch.trace;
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
    ops::StraightenSettings straighten;
    if (parsed.Has("straighten")) {
        const std::string* mode = parsed.Value("straighten");
        if (mode && *mode != "forced") {
            UsageError(self, "--straighten takes no value or =forced");
            return false;
        }
        straighten.mode = mode ? ops::StraightMode::Forced : ops::StraightMode::ProgramDecides;
    }
    if (!ReadNumber<float>(self, parsed, "straight-tolerance", &straighten.fTolerance,
                           [](float v) { return v >= 0 && v <= 360; }))
        return false;
    if (parsed.Has("straighten")) request.convert.straighten = straighten;
    request.convert.bSpline = parsed.Has("spline");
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
        UsageError(self, kOutExtensions);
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

// Reads IN, converts it as asked (straightening and smoothing every polyline, asking nothing:
// straightening converts every candidate or, forced, every polyline, smoothing every polyline
// there is then, each pass saying how many it changed), keeps the processed picture when
// asked, writes. hint follows the tracer's message when the tracing stopped at a crowded
// pixel. A signal stops an editing pass at its next polyline and ends the editing there: the
// run then writes nothing.
int RunPipeline(const ParsedArgs& parsed, const ConvertRequest& request, const char* hint) {
    const std::string& in = parsed.operands[0];
    const std::string& out = parsed.operands[1];
    GeorefChoice georef;
    if (const int status = ReadGeorefOptions(*request.self, parsed, in, georef); status >= 0)
        return status;
    core::DibImage image;
    if (!OpenPicture(in, image)) return NotRead(NotWritten(out));
    vector::CVectorData vectors;
    int status = -1;
    std::optional<EditPass> pass;
    ops::ConvertHooks hooks;
    hooks.stop = [] { return WasInterrupted(); };
    hooks.traced = [&](const ops::Result& traced, unsigned failedId) {
        status = ExitAfterOperation(traced, out, failedId, hint);
        return status < 0;
    };
    hooks.editing = [&pass](unsigned commandId, size_t total) {
        pass.emplace(commandId, total);
        return pass->Hooks();
    };
    hooks.edited = [&](unsigned commandId, const ops::Result& edited) {
        pass->Finish();
        Summarise(request, edited.nCount, commandId == res::ID_VECTOR_POLY_TO_STRAIGHT ? "straightened" : "smoothed");
    };
    const ops::ConvertResult converted = [&] {
        StderrProgress progress;
        return ops::Convert(image, vectors, request.convert, progress, hooks);
    }();
    if (status >= 0) return status;
    if (converted.bEdited) EndProgressLine();
    if (request.keepProcessed) {
        if (const int status = FinishWithPicture(image, *request.keepProcessed); status != kExitOk) return status;
    }
    if (vectors.m_polylines.empty()) {
        std::fprintf(stderr, "%s\n", core::LoadResString(res::IDS_NO_VECTOR_DATA));
        return kExitFailed;
    }
    const ops::TraceSettings& trace = request.convert.oneTouch.trace;
    vectorio::VectorFileContext context = ContextOf(image, georef);
    context.bLineWidths = trace.bLineWidths;
    context.bLayers = ops::TracingMakesLayers(trace);
    if (const int written = WriteVectors(vectors.m_polylines, context, out); written != kExitOk) return written;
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
    if (request.convert.oneTouch.trace.dPruneSpurs > 0) NoteSpursNeedInk();
    request.convert.bExtract = false;  // the picture is thinned already
    return RunPipeline(parsed, request, kHintVectorise);
}

// --method, --thin-edges, --keep-processed and the Canny settings of convert.
bool ReadExtractionOptions(const Command& self, const ParsedArgs& parsed, ConvertRequest& request) {
    ops::OneTouchSettings& settings = request.convert.oneTouch;
    if (const std::string* method = parsed.Value("method")) {
        if (*method == "zhang-suen") settings.method = ops::OneTouchMethod::ZhangSuen;
        else if (*method == "stentiford") settings.method = ops::OneTouchMethod::Stentiford;
        else if (*method == "canny") settings.method = ops::OneTouchMethod::Canny;
        else {
            UsageError(self, "--method takes zhang-suen, stentiford or canny");
            return false;
        }
    }
    request.convert.oneTouch.bThinEdges = parsed.Has("thin-edges");
    if (request.convert.oneTouch.bThinEdges && settings.method != ops::OneTouchMethod::Canny) {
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
    ops::ConvertSettings& convert = request.convert;
    convert.bSnapEdges = parsed.Has("snap-edges");
    return read("despeckle", ops::DespeckleSettings::kMinSpecks, ops::DespeckleSettings::kMaxSpecks, convert.despeckle) &&
           read("fill-holes", ops::FillHolesSettings::kMinArea, ops::FillHolesSettings::kMaxArea, convert.fillHoles) &&
           read("prune", ops::PruneSettings::kMinLength, ops::PruneSettings::kMaxLength, convert.prune);
}

int RunConvert(CommandContext& ctx) {
    const Command& self = *FindCommand("convert");
    ParsedArgs parsed;
    ConvertRequest request;
    if (!ParseArguments(self, ctx.args, parsed) || !ApplyRunOptions(self, parsed) ||
        !ReadTracingOptions(self, parsed, request) || !ReadExtractionOptions(self, parsed, request) ||
        !ReadCleanOptions(self, parsed, request))
        return kExitUsage;
    const ops::ConvertSettings& convert = request.convert;
    if (convert.oneTouch.trace.dPruneSpurs > 0 && convert.oneTouch.method == ops::OneTouchMethod::Canny &&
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
    const char* hint = convert.oneTouch.method != ops::OneTouchMethod::Canny ? kHintThinned
                       : convert.oneTouch.bThinEdges                        ? kHintThinEdges
                                                                            : kHintCanny;
    return RunPipeline(parsed, request, hint);
}

CommandRegistrar vectorise(80, {"vectorise", TracingOptions({}), "IN.bmp OUT.{dxf,mif,di,asc,txt,arc,svg,gpkg,geojson,shp,fgb}",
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
                              "IN.bmp OUT.{dxf,mif,di,asc,txt,arc,svg,gpkg,geojson,shp,fgb} | IN.bmp... --out-dir DIR",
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
