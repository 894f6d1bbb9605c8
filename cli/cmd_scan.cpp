// rastovec-cli scan: one page from a scanner through SANE into a picture file, by the scanner
// operation the desktop's Import runs; --list prints the scanners SANE finds.
#include "cli/options.h"
#include "cli/picture_io.h"
#include "cli/progress.h"
#include "cli/signals.h"
#include "ops/scan_ops.h"
#include "res/string_ids.h"

#include <charconv>
#include <cstdio>
#include <string>

namespace rastovec::cli {

namespace {

// One scanner a line: name, vendor, model and type, tab-separated, as SANE tells them.
int ListScanners() {
    std::vector<devices::ScannerDevice> devices;
    const ops::Result listed = ops::ListScanners(devices);
    // On failure the general message goes out first, then the reason on a line of its own when the
    // operation gave one.
    if (!listed.Succeeded()) {
        PrintLine(listed.message.Text());
        if (!listed.message.reason.empty()) PrintLine("rastovec-cli scan: " + listed.message.reason);
        return kExitFailed;
    }
    // When SANE finds no scanner this loop prints nothing and the command still ends with exit
    // code 0.
    for (const devices::ScannerDevice& d : devices)
        std::printf("%s\t%s\t%s\t%s\n", d.name.c_str(), d.vendor.c_str(), d.model.c_str(), d.type.c_str());
    // Output to a pipe or file is buffered, so a full disk may show up first at this flush; it
    // then gives exit code 1.
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
}

// Settles all options and the operand before the scanner is used, so a usage mistake costs no
// scan.
int RunScan(CommandContext& ctx) {
    const Command& self = *FindCommand("scan");
    ParsedArgs parsed;
    if (!ParseArguments(self, ctx.args, parsed) || !ApplyRunOptions(self, parsed)) return kExitUsage;
    if (parsed.Has("list")) {
        if (parsed.Has("device") || parsed.Has("resolution") || parsed.Has("mode") || !parsed.operands.empty())
            return UsageError(self, "--list takes no device, settings or output file");
        return ListScanners();
    }
    // The required mark in the registration below changes just the usage line, so a missing
    // --device has to be caught here, after --list has had its turn.
    const std::string* device = parsed.Value("device");
    if (!device) return UsageError(self, "--device NAME is required (rastovec-cli scan --list names the scanners)");
    devices::ScanSettings settings;
    if (const std::string* dpi = parsed.Value("resolution")) {
        const char* end = dpi->data() + dpi->size();
        // The whole text must be consumed: "300" passes, "300dpi" stops at the d and leaves ptr
        // short of end, and an empty or too large value sets ec.
        const auto [ptr, ec] = std::from_chars(dpi->data(), end, settings.resolution);
        if (ec != std::errc() || ptr != end || settings.resolution <= 0)
            return UsageError(self, "--resolution takes a whole number of dots per inch above 0");
    }
    if (const std::string* mode = parsed.Value("mode")) {
        // An unknown keyword gives a mode that tests false; without --mode the setting keeps its
        // default.
        settings.mode = devices::ModeFromKeyword(*mode);
        if (!settings.mode) return UsageError(self, "--mode takes color, gray or lineart");
    }
    if (!CheckOperands(self, parsed, 1, "one output file")) return kExitUsage;
    const std::string& out = parsed.operands[0];

    StderrProgress progress;
    core::DibImage image;
    const ops::Result scanned = ops::Scan(*device, settings, image, progress);
    // Cancelling is handled before ExitAfterOperation because two different causes end here and
    // they need different exit codes.
    if (scanned.outcome == ops::Outcome::Cancelled) {
        // Stopped by a signal, or by the device itself (its own Cancel button): no page either way.
        EndProgressLine();
        if (WasInterrupted()) return ReportInterrupted(NotWritten(out));
        PrintLine(scanned.message.Text());
        return kExitFailed;
    }
    // A status of 0 or more is an exit code to return at once; a negative one means the page is
    // there and can be written.
    if (const int status = ExitAfterOperation(scanned, out, res::IDS_SCANNER_FAILED); status >= 0) return status;
    return FinishWithPicture(image, out);
}

// This static object registers the command before main looks it up, which RunScan relies on when
// it dereferences FindCommand("scan"). The 110 is the sort key for --help.
CommandRegistrar scan(110, {"scan",
                            RunOptions({{"device", OptionSpec::Kind::Value, "NAME", true},
                                        {"resolution", OptionSpec::Kind::Value, "DPI"},
                                        {"mode", OptionSpec::Kind::Value, "color|gray|lineart"},
                                        {"list", OptionSpec::Kind::Flag}}),
                            "OUT",
                            "scan a page into OUT (BMP, or PNG or TIFF by its extension); --list prints the scanners",
                            RunScan});

}  // namespace

}  // namespace rastovec::cli
