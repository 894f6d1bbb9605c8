// rastovec-cli commands of image enhancement: grey, threshold and histogram. They run the view's
// commands on a headless document and view, so the batch tool does exactly what the desktop does.
#include "app/dialog_host.h"
#include "app/rasto_doc.h"
#include "app/rasto_view.h"
#include "app/data_exchange.h"
#include "app/threshold_dlg.h"
#include "cli/cli_common.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

namespace rastovec::cli {

namespace {

// Whether TakeCommonOptions will draw the progress bar (decided from the same flags, looked at
// before it takes them out).
bool IsFileArgument(const std::string& arg) { return !arg.empty() && !arg.starts_with("-"); }

// "R,G,B": exactly three integers from 0 to 255, each as the dialog's edit boxes take it.
bool ParseColourTriple(const std::string& text, std::string (&parts)[3]) {
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t comma = text.find(',', start);
        const bool last = i == 2;
        if (last != (comma == std::string::npos)) return false;
        const size_t end = last ? text.size() : comma;
        parts[i] = text.substr(start, end - start);
        double value = 0;
        if (app::ReadField(parts[i], app::FieldRule{app::FieldKind::Byte}, &value) != 0) return false;
        start = end + 1;
    }
    return true;
}

int RunGrey(CommandContext& ctx) {
    const Command& self = *FindCommand("grey");
    if (!TakeCommonOptions(self, ctx)) return kExitUsage;
    if (ctx.args.size() != 2 || !IsFileArgument(ctx.args[0]) || !IsFileArgument(ctx.args[1]))
        return UsageError(self, "expects an input and an output file");
    return RunPictureCommand(ctx, ctx.args[0], ctx.args[1], [](app::CRastoView& v) { v.OnImageGreyScale(); });
}

// Takes --lower or --upper; false after a usage message when it is missing or malformed.
bool TakeBound(const Command& self, CommandContext& ctx, const char* name, std::string (&parts)[3]) {
    std::string value;
    bool bad = false;
    const bool given = TakeOption(ctx.args, name, value, &bad);
    if (!given || bad || !ParseColourTriple(value, parts)) {
        UsageError(self, std::string("--") + name + " takes R,G,B with three integers from 0 to 255");
        return false;
    }
    return true;
}

int RunThreshold(CommandContext& ctx) {
    const Command& self = *FindCommand("threshold");
    if (!TakeCommonOptions(self, ctx)) return kExitUsage;
    std::string lower[3], upper[3];
    if (!TakeBound(self, ctx, "lower", lower) || !TakeBound(self, ctx, "upper", upper)) return kExitUsage;
    if (ctx.args.size() != 2 || !IsFileArgument(ctx.args[0]) || !IsFileArgument(ctx.args[1]))
        return UsageError(self, "expects an input and an output file");

    // The bounds go in through the threshold dialog, typed into its six boxes and confirmed.
    app::ScriptedDialogHost host;
    host.Queue([&](app::DialogModel& model) {
        auto* dlg = dynamic_cast<app::CThresholdDlg*>(&model);
        if (!dlg) return app::IDCANCEL;
        const int ids[6] = {app::kIdcLowerRed, app::kIdcLowerGreen, app::kIdcLowerBlue,
                            app::kIdcUpperRed, app::kIdcUpperGreen, app::kIdcUpperBlue};
        for (int i = 0; i < 3; ++i) {
            dlg->SetItemText(ids[i], lower[i]);
            dlg->SetItemText(ids[3 + i], upper[i]);
        }
        return dlg->OnOK() ? app::IDOK : app::IDCANCEL;
    });
    app::SetDialogHost(&host);
    const int result = RunPictureCommand(ctx, ctx.args[0], ctx.args[1],
                                         [](app::CRastoView& v) { v.OnImageThreshold(); });
    app::SetDialogHost(nullptr);
    return result;
}

int RunHistogram(CommandContext& ctx) {
    const Command& self = *FindCommand("histogram");
    if (!TakeCommonOptions(self, ctx)) return kExitUsage;
    if (ctx.args.size() != 1 || !IsFileArgument(ctx.args[0])) return UsageError(self, "expects one BMP file");
    app::CRastoDoc doc;
    if (!LoadPicture(ctx.args[0], doc.m_dibImage)) return kExitUsage;
    doc.UpdateHistograms();
    for (const auto& channel : doc.m_histogram) {
        for (size_t v = 0; v < channel.size(); ++v) std::printf(v ? " %d" : "%d", channel[v]);
        std::printf("\n");
    }
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
}

CommandRegistrar grey(30, {"grey", "IN.bmp OUT.bmp", "convert a picture of 8 or 24 bits to grey scale", RunGrey});
CommandRegistrar threshold(40, {"threshold", "--lower R,G,B --upper R,G,B IN.bmp OUT.bmp",
                                "turn white every colour outside the range (palette pictures: their colour table)",
                                RunThreshold});
CommandRegistrar histogram(50, {"histogram", "IN.bmp",
                                "print the red, green and blue histograms: three lines of 256 counts", RunHistogram});

}  // namespace

}  // namespace rastovec::cli
