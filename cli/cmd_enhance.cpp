// rastovec-cli commands of image enhancement: grey, threshold and histogram. They run the view's
// commands on a headless document and view, so the batch tool does exactly what the desktop does.
#include "app/dialog_host.h"
#include "app/rasto_doc.h"
#include "app/rasto_view.h"
#include "app/data_exchange.h"
#include "app/threshold_dlg.h"
#include "cli/options.h"
#include "cli/picture_io.h"
#include "cli/signals.h"

#include <cstdio>
#include <string>

namespace rastovec::cli {

namespace {

// "R,G,B": exactly three integers from 0 to 255, each as the dialog's edit boxes take it.
bool ParseColourTriple(const std::string& text, std::string (&parts)[3]) {
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t comma = text.find(',', start);
        const bool last = i == 2;
        // A comma must be missing on the third part and only there: "1,2" fails at i == 1, where
        // none is left, and "1,2,3,4" fails at i == 2, where one still follows.
        if (last != (comma == std::string::npos)) return false;
        const size_t end = last ? text.size() : comma;
        // The text is kept rather than the number, because RunThreshold types it into the dialog's
        // boxes. A later failure leaves the parts already stored.
        parts[i] = text.substr(start, end - start);
        double value = 0;
        // The parsed number is dropped; only the result counts, and 0 means the field was
        // accepted.
        if (app::ReadField(parts[i], app::FieldRule{app::FieldKind::Byte}, &value) != 0) return false;
        start = end + 1;
    }
    return true;
}

// The lookup is dereferenced unchecked, so the name here must match the one registered at the end
// of the file. Parsing comes first in the chain because the later checks read what it fills in,
// and the first failure ends the chain.
int RunGrey(CommandContext& ctx) {
    const Command& self = *FindCommand("grey");
    ParsedArgs parsed;
    if (!ParseArguments(self, ctx.args, parsed) || !ApplyRunOptions(self, parsed, ctx.platform) ||
        !CheckOperands(self, parsed, 2, "an input and an output file"))
        return kExitUsage;
    return RunPictureCommand(ctx, parsed.operands[0], parsed.operands[1], [](app::CRastoView& v) { v.OnImageGreyScale(); });
}

// Reads --lower or --upper; false after a usage message when it is missing or malformed.
bool ReadBound(const Command& self, const ParsedArgs& parsed, const char* name, std::string (&parts)[3]) {
    // Value() gives null for an option that was not given. Marking it required only changes the
    // usage line, so a missing bound is caught here.
    const std::string* value = parsed.Value(name);
    if (!value || !ParseColourTriple(*value, parts)) {
        UsageError(self, std::string("--") + name + " takes R,G,B with three integers from 0 to 255");
        return false;
    }
    return true;
}

int RunThreshold(CommandContext& ctx) {
    const Command& self = *FindCommand("threshold");
    ParsedArgs parsed;
    if (!ParseArguments(self, ctx.args, parsed) || !ApplyRunOptions(self, parsed, ctx.platform)) return kExitUsage;
    std::string lower[3], upper[3];
    if (!ReadBound(self, parsed, "lower", lower) || !ReadBound(self, parsed, "upper", upper)) return kExitUsage;
    if (!CheckOperands(self, parsed, 2, "an input and an output file")) return kExitUsage;

    // The bounds go in through the threshold dialog, typed into its six boxes and confirmed.
    app::ScriptedDialogHost host;
    // The lambda holds lower and upper by reference, so both must outlive the run below.
    host.Queue([&](app::DialogModel& model) {
        auto* dlg = dynamic_cast<app::CThresholdDlg*>(&model);
        // Any dialog other than the threshold one is cancelled, so the bounds never land in the
        // wrong boxes.
        if (!dlg) return app::IDCANCEL;
        // Lower ids fill places 0 to 2 and upper ids 3 to 5 in the same colour order: i == 1 sets
        // lower green from ids[1] and upper green from ids[4].
        const int ids[6] = {app::kIdcLowerRed, app::kIdcLowerGreen, app::kIdcLowerBlue,
                            app::kIdcUpperRed, app::kIdcUpperGreen, app::kIdcUpperBlue};
        for (int i = 0; i < 3; ++i) {
            dlg->SetItemText(ids[i], lower[i]);
            dlg->SetItemText(ids[3 + i], upper[i]);
        }
        // When the dialog refuses the values, the answer becomes a cancel.
        return dlg->OnOK() ? app::IDOK : app::IDCANCEL;
    });
    app::SetDialogHost(&host);
    const int result = RunPictureCommand(ctx, parsed.operands[0], parsed.operands[1],
                                         [](app::CRastoView& v) { v.OnImageThreshold(); });
    // The installed host is a local of this function, so it must be taken out before returning or
    // the pointer would dangle.
    app::SetDialogHost(nullptr);
    return result;
}

// There is no output picture, so this opens the document itself instead of going through
// RunPictureCommand.
int RunHistogram(CommandContext& ctx) {
    const Command& self = *FindCommand("histogram");
    ParsedArgs parsed;
    if (!ParseArguments(self, ctx.args, parsed) || !ApplyRunOptions(self, parsed, ctx.platform) ||
        !CheckOperands(self, parsed, 1, "one BMP file"))
        return kExitUsage;
    app::CRastoDoc doc;
    if (!OpenPicture(doc, parsed.operands[0])) return kExitUsage;
    doc.UpdateHistograms();
    // Checked after the counting and before the first line, so a signal that came by then leaves
    // stdout empty rather than cut short.
    if (WasInterrupted()) return ReportInterrupted("nothing printed");
    for (const auto& channel : doc.m_histogram) {
        // The blank goes before each count except the first, so counts 5, 0 and 7 print as "5 0 7"
        // with none trailing.
        for (size_t v = 0; v < channel.size(); ++v) std::printf(v ? " %d" : "%d", channel[v]);
        std::printf("\n");
    }
    // Output may still sit in the buffer, so a full disk can show up only at this flush.
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
}

CommandRegistrar grey(30, {"grey", RunOptions(), "IN.bmp OUT.bmp", "convert a picture of 8 or 24 bits to grey scale",
                           RunGrey});
CommandRegistrar threshold(40, {"threshold",
                                RunOptions({{"lower", OptionSpec::Kind::Value, "R,G,B", true},
                                            {"upper", OptionSpec::Kind::Value, "R,G,B", true}}),
                                "IN.bmp OUT.bmp",
                                "turn white every colour outside the range (palette pictures: their colour table)",
                                RunThreshold});
CommandRegistrar histogram(50, {"histogram", RunOptions(), "IN.bmp",
                                "print the red, green and blue histograms: three lines of 256 counts", RunHistogram});

}  // namespace

}  // namespace rastovec::cli
