// rastovec-cli vectorise and convert: the batch converter. `vectorise` traces a picture as it
// is (already thinned); `convert` runs the one-touch pipeline (thinning or edge detection, then
// tracing). Both can straighten or smooth every polyline afterwards and write the polylines in
// the vector format OUT's extension names. Tracer warnings go to stderr; Ctrl-C is the Cancel
// button and leaves OUT as it was.
#include "app/rasto_app.h"
#include "app/rasto_doc.h"
#include "app/rasto_view.h"
#include "cli/cli_common.h"
#include "core/shell.h"
#include "res/string_ids.h"

#include <charconv>
#include <cmath>
#include <cstdio>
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
};

// Takes a "--name VALUE" number option into *target; false after a usage message.
template <class T>
bool TakeNumber(const Command& self, CommandContext& ctx, const char* name, T* target, bool (*valid)(T)) {
    std::string value;
    bool bad = false;
    if (TakeOption(ctx.args, name, value, &bad)) {
        T parsed{};
        if (!ParseNumber(value, &parsed) || !valid(parsed)) {
            UsageError(self, std::string("--") + name + ": bad value '" + value + "'");
            return false;
        }
        *target = parsed;
    } else if (bad) {
        UsageError(self, std::string("--") + name + " needs a value");
        return false;
    }
    return true;
}

// The options both commands share: line output and the editing passes.
bool TakeTracingOptions(const Command& self, CommandContext& ctx, EditRequest& edits) {
    app::CRastoApp& settings = *app::AfxGetApp();
    if (!TakeNumber<double>(self, ctx, "tolerance", &settings.m_dReductionTolerance, [](double v) { return v >= 0; }))
        return false;
    if (TakeFlag(ctx.args, "no-smooth")) settings.m_bSmoothPolylines = 0;
    if (TakeFlag(ctx.args, "no-reduce")) settings.m_bReducePolylines = 0;
    if (TakeFlag(ctx.args, "straighten")) {
        edits.bStraighten = true;
        settings.m_nStraightMode = 2;
    }
    if (TakeFlag(ctx.args, "straighten=forced")) {
        edits.bStraighten = true;
        settings.m_nStraightMode = 1;
    }
    if (!TakeNumber<float>(self, ctx, "straight-tolerance", &settings.m_fStraightTolerance,
                           [](float v) { return v >= 0 && v <= 360; }))
        return false;
    edits.bSpline = TakeFlag(ctx.args, "spline");
    return true;
}

bool CheckFiles(const Command& self, CommandContext& ctx) {
    if (ctx.args.size() != 2 || ctx.args[0].starts_with("-") || ctx.args[1].starts_with("-")) {
        UsageError(self, "expects an input picture and an output file");
        return false;
    }
    if (!HasVectorFormatExtension(ctx.args[1])) {
        UsageError(self, "OUT must end in .dxf, .mif, .di, .asc, .txt or .arc");
        return false;
    }
    return true;
}

// Loads, runs the tracing command, edits, writes. The questions of the editing commands are
// answered Yes by the batch platform.
int RunPipeline(CommandContext& ctx, const EditRequest& edits, void (app::CRastoView::*command)()) {
    const std::string& in = ctx.args[0];
    const std::string& out = ctx.args[1];
    app::CRastoDoc doc;
    if (!LoadPicture(in, doc.m_dibImage)) return kExitUsage;
    InstallInterruptAsCancel(ctx.platform);
    app::CRastoView view(doc);
    (view.*command)();
    EndProgressLine();
    if (WasInterrupted()) {
        std::fprintf(stderr, "rastovec-cli: interrupted; %s left as it was\n", out.c_str());
        return kExitInterrupted;
    }
    if (!view.m_nLastResult) {
        std::fprintf(stderr, "%s\n", ctx.platform.StatusText(core::StatusPane::Message).c_str());
        return kExitFailed;
    }
    if (edits.bStraighten || edits.bSpline) {
        if (edits.bStraighten) {
            view.OnSelectAll();
            view.OnPolyToStraight();
        }
        if (edits.bSpline) {
            view.OnSelectAll();
            view.OnSplineSmooth();
        }
        view.OnClearSelect();
    }
    if (edits.keepProcessed && !SavePicture(*edits.keepProcessed, doc.m_dibImage)) return kExitFailed;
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
    EditRequest edits;
    if (!TakeCommonOptions(self, ctx) || !TakeTracingOptions(self, ctx, edits) || !CheckFiles(self, ctx))
        return kExitUsage;
    return RunPipeline(ctx, edits, &app::CRastoView::OnVectorise);
}

int RunConvert(CommandContext& ctx) {
    const Command& self = *FindCommand("convert");
    app::CRastoApp& settings = *app::AfxGetApp();
    EditRequest edits;
    if (!TakeCommonOptions(self, ctx) || !TakeTracingOptions(self, ctx, edits)) return kExitUsage;
    std::string value;
    bool bad = false;
    if (TakeOption(ctx.args, "method", value, &bad)) {
        if (value == "zhang-suen") settings.m_nOneTouchMethod = 0;
        else if (value == "stentiford") settings.m_nOneTouchMethod = 1;
        else if (value == "canny") settings.m_nOneTouchMethod = 2;
        else return UsageError(self, "--method takes zhang-suen, stentiford or canny");
    } else if (bad) {
        return UsageError(self, "--method needs a value");
    }
    if (TakeOption(ctx.args, "keep-processed", value, &bad)) {
        edits.keepProcessed = value;
        settings.m_bRetainOriginal = 0;  // the document keeps the processed picture
    } else if (bad) {
        return UsageError(self, "--keep-processed needs a file name");
    }
    if (!TakeNumber<float>(self, ctx, "sigma", &settings.m_fCannySigma, [](float v) { return v > 0 && v <= 100; }) ||
        !TakeNumber<int32_t>(self, ctx, "high", &settings.m_nCannyHigh, [](int32_t v) { return v >= 0 && v <= 255; }) ||
        !TakeNumber<int32_t>(self, ctx, "low", &settings.m_nCannyLow, [](int32_t v) { return v >= 0 && v <= 255; }))
        return kExitUsage;
    if (!CheckFiles(self, ctx)) return kExitUsage;
    return RunPipeline(ctx, edits, &app::CRastoView::OnVectorOneTouch);
}

CommandRegistrar vectorise(80, {"vectorise", "IN.bmp OUT.{dxf,mif,di,asc,txt,arc} [--no-smooth] [--no-reduce] [--tolerance T] "
                                "[--straighten[=forced]] [--straight-tolerance DEG] [--spline]",
                                "trace a thinned picture into polylines (smoothed and reduced unless told not to; "
                                "tolerance T in pixel widths, default 1.2) and write them by OUT's extension",
                                RunVectorise});
CommandRegistrar convert(90, {"convert",
                              "IN.bmp OUT.{dxf,...} [--method zhang-suen|stentiford|canny] [--keep-processed IMAGE.bmp] "
                              "[--sigma S] [--high H] [--low L] and the options of vectorise",
                              "thin (default Stentiford) or edge-detect the picture, trace it and write the vectors; "
                              "--straighten and --spline select every polyline and run those commands",
                              RunConvert});

}  // namespace

}  // namespace rastovec::cli
