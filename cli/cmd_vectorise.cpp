// rastovec-cli vectorise: traces a picture that is already thinned into polylines, with the
// document's line output (smoothing and reduction as the options say), and writes a plain text
// listing of them: one polyline per line, "ID COUNT x,y x,y ...", vertices from the first to
// the last. Tracer warnings go to stderr; Ctrl-C is the Cancel button and leaves no file.
#include "app/rasto_app.h"
#include "app/rasto_doc.h"
#include "app/rasto_view.h"
#include "cli/cli_common.h"
#include "core/binary_file.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace rastovec::cli {

namespace {

// Forwards everything to the batch platform; a message box (a tracer warning, the
// crowded-pixel stop) first ends the progress bar's line, so the message starts on a line of
// its own and the bar goes on below it.
class BarLinePlatform : public core::Platform {
public:
    explicit BarLinePlatform(core::HeadlessPlatform& inner) : m_inner(inner) {}

    core::MessageBoxAnswer MessageBox(std::string_view text, core::MessageBoxKind kind) override {
        EndProgressLine();
        return m_inner.MessageBox(text, kind);
    }
    bool HasStatusBar() const override { return m_inner.HasStatusBar(); }
    void SetStatusText(core::StatusPane pane, std::string_view text) override { m_inner.SetStatusText(pane, text); }
    void BeginWaitCursor() override { m_inner.BeginWaitCursor(); }
    void EndWaitCursor() override { m_inner.EndWaitCursor(); }
    bool OpenUrl(std::u16string_view address) override { return m_inner.OpenUrl(address); }
    std::unique_ptr<core::ProgressWindow> CreateProgressWindow(core::ProgressWindowOwner& owner) override {
        return m_inner.CreateProgressWindow(owner);
    }
    void PumpMessages() override { m_inner.PumpMessages(); }
    int64_t Now() override { return m_inner.Now(); }

private:
    core::HeadlessPlatform& m_inner;
};

// A tolerance in pixel widths: a finite number, 0 or more.
bool ParseTolerance(const std::string& text, double* value) {
    double parsed = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return false;
    if (!std::isfinite(parsed) || parsed < 0.0) return false;
    *value = parsed;
    return true;
}

std::string FormatNumber(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// The listing of every polyline, through a temporary file that replaces OUT only when complete.
bool WriteListing(const std::string& path, const app::CRastoDoc& doc) {
    std::string text;
    for (const auto& polyline : doc.m_polylines) {
        text += std::to_string(polyline->m_nID) + ' ' + std::to_string(polyline->Vertices().size());
        for (const vector::Vertex& v : polyline->Vertices()) text += ' ' + FormatNumber(v.x) + ',' + FormatNumber(v.y);
        text += '\n';
    }
    core::SafeSaveFile file;
    if (!file.Open(path) || !file.Write(text.data(), text.size()) || !file.Commit()) {
        std::fprintf(stderr, "rastovec-cli vectorise: cannot write %s: %s\n", path.c_str(),
                     file.LastError().empty() ? "write failed" : file.LastError().c_str());
        return false;
    }
    return true;
}

int RunVectorise(CommandContext& ctx) {
    const Command& self = *FindCommand("vectorise");
    if (!TakeCommonOptions(self, ctx)) return kExitUsage;
    app::CRastoApp& settings = *app::AfxGetApp();
    std::string value;
    bool bad = false;
    if (TakeOption(ctx.args, "tolerance", value, &bad) &&
        !ParseTolerance(value, &settings.m_dReductionTolerance))
        return UsageError(self, "--tolerance takes a number of pixel widths, 0 or more");
    if (bad) return UsageError(self, "--tolerance needs a value");
    if (TakeFlag(ctx.args, "no-smooth")) settings.m_bSmoothPolylines = 0;
    if (TakeFlag(ctx.args, "no-reduce")) settings.m_bReducePolylines = 0;
    if (ctx.args.size() != 2 || ctx.args[0].starts_with("-") || ctx.args[1].starts_with("-"))
        return UsageError(self, "expects an input picture and an output file");

    app::CRastoDoc doc;
    if (!LoadPicture(ctx.args[0], doc.m_dibImage)) return kExitUsage;
    BarLinePlatform platform(ctx.platform);
    int result = 0;
    {
        core::ScopedPlatform installed(platform);
        InstallInterruptAsCancel(ctx.platform);
        app::CRastoView view(doc);
        view.OnVectorise();
        result = view.m_nLastResult;
        EndProgressLine();
    }
    if (WasInterrupted()) return kExitInterrupted;
    if (!result) {
        std::fprintf(stderr, "%s\n", ctx.platform.StatusText(core::StatusPane::Message).c_str());
        return kExitFailed;
    }
    if (!WriteListing(ctx.args[1], doc)) return kExitFailed;
    std::printf("polylines: %zu\n", doc.m_polylines.size());
    std::printf("lines remaining: %d\n", doc.m_nLinesRemaining);
    std::printf("lines saved: %d\n", doc.m_nLinesSaved);
    return kExitOk;
}

CommandRegistrar vectorise(80, {"vectorise", "IN.bmp OUT.txt [--no-smooth] [--no-reduce] [--tolerance T]",
                                "trace a thinned picture into polylines (smoothed and reduced unless told not to; "
                                "tolerance T in pixel widths, default 1.2) and write a plain listing, one polyline "
                                "per line: ID, vertex count, then x,y pairs (not yet one of the vector file formats)",
                                RunVectorise});

}  // namespace

}  // namespace rastovec::cli
