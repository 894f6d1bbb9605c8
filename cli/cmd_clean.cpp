// rastovec-cli commands of picture clean-up: negative, brightness, contrast, despeckle,
// fill-holes, snap-edges and prune, by the clean-up operations the desktop's commands run. The
// output keeps the input's depth and colour table. The commands that count (despeckle,
// fill-holes, snap-edges, prune) say what they did in one line on stderr unless --quiet.
#include "cli/options.h"
#include "cli/picture_io.h"
#include "cli/progress.h"
#include "core/shell.h"
#include "ops/clean_ops.h"
#include "res/string_ids.h"

#include <charconv>
#include <cstdint>
#include <string>

namespace rastovec::cli {

namespace {

// Turns a command line into one clean-up operation on one picture. The registrars at the end bind
// a command name and its options to a run function, which parses the arguments, checks numbers and
// operands, and hands RunPictureCommand a callback that calls the operation. Bad arguments end
// with kExitUsage before RunPictureCommand is reached. The counting commands carry their totals
// out of the callback through captured locals and report them only after kExitOk. The name a run
// function looks up has to equal the name in its registrar.
constexpr const char* kInOut = "IN.bmp OUT.bmp";
constexpr const char* kFiles = "an input and an output file";

// Reads the integer option --name into *value, from `lowest` to `highest`; false after a usage
// message when it is malformed, out of range, or missing and required.
bool ReadInteger(const Command& self, const ParsedArgs& parsed, const char* name, int64_t lowest, int64_t highest,
                 bool required, int64_t* value) {
    const std::string* text = parsed.Value(name);
    // Built before the checks because both failure messages use it. With name "value", lowest -100
    // and highest 100 it reads "--value takes a whole number from -100 to 100".
    const std::string range = std::string("--") + name + " takes a whole number from " + std::to_string(lowest) +
                              " to " + std::to_string(highest);
    // An absent optional option counts as success and leaves *value untouched, so the caller's
    // initial value stands as the default. An absent required one prints the range and fails.
    if (!text) {
        if (required) UsageError(self, range);
        return !required;
    }
    int64_t number = 0;
    // from_chars skips no blanks and takes no plus sign, so " 5" and "+5" are refused, while "-5"
    // parses and goes on to the range test.
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), number);
    // The end test refuses trailing characters: "12x" parses as 12 but stops at the x. A number
    // too big for int64_t comes back as an error code, so it is refused here too and never wraps
    // into the range.
    if (text->empty() || error != std::errc() || end != text->data() + text->size() || number < lowest ||
        number > highest) {
        UsageError(self, range + ", not '" + *text + "'");
        return false;
    }
    *value = number;
    return true;
}

// The order matters: ParseArguments fills parsed, which ApplyRunOptions then reads. When parsing
// fails, the run options are not applied.
bool ParseCommon(const Command& self, CommandContext& ctx, ParsedArgs& parsed) {
    return ParseArguments(self, ctx.args, parsed) && ApplyRunOptions(self, parsed);
}

// The done text of a counting command, unless the run is quiet.
void SayDone(const ParsedArgs& parsed, unsigned formatId, long long first, long long second = 0) {
    if (parsed.Has("quiet")) return;
    const char* format = core::LoadResString(formatId);
    // A command with a single count leaves second at 0, and FormatText still receives both values.
    // Without a format text nothing is printed, and the exit status stays as it was.
    if (format) PrintLine(core::FormatText(format, first, second));
}

int RunNegative(CommandContext& ctx) {
    const Command& self = *FindCommand("negative");
    ParsedArgs parsed;
    // CheckOperands has to pass before operands[0] and operands[1] are indexed below.
    if (!ParseCommon(self, ctx, parsed) || !CheckOperands(self, parsed, 2, kFiles)) return kExitUsage;
    return RunPictureCommand(parsed.operands[0], parsed.operands[1], res::IDS_NEGATIVE_FAILED,
                             [](core::DibImage& image, core::ProgressSink& progress) { return ops::Negative(image, progress); });
}

// Shared body of brightness and contrast, which differ only in the operation and its failure text.
// The name must be a registered one, because the result of FindCommand is dereferenced unchecked.
int RunLevel(CommandContext& ctx, const char* name, bool brightness) {
    const Command& self = *FindCommand(name);
    ParsedArgs parsed;
    int64_t value = 0;
    if (!ParseCommon(self, ctx, parsed) ||
        !ReadInteger(self, parsed, "value", ops::LevelSettings::kMin, ops::LevelSettings::kMax, true, &value) ||
        !CheckOperands(self, parsed, 2, kFiles))
        return kExitUsage;
    // The narrowing to int comes after ReadInteger has held the value between kMin and kMax.
    const ops::LevelSettings settings{static_cast<int>(value)};
    return RunPictureCommand(parsed.operands[0], parsed.operands[1],
                             brightness ? res::IDS_BRIGHTNESS_FAILED : res::IDS_CONTRAST_FAILED,
                             [settings, brightness](core::DibImage& image, core::ProgressSink& progress) {
                                 return brightness ? ops::Brightness(image, settings, progress)
                                                   : ops::Contrast(image, settings, progress);
                             });
}

int RunBrightness(CommandContext& ctx) { return RunLevel(ctx, "brightness", true); }
int RunContrast(CommandContext& ctx) { return RunLevel(ctx, "contrast", false); }

int RunDespeckle(CommandContext& ctx) {
    const Command& self = *FindCommand("despeckle");
    ParsedArgs parsed;
    ops::DespeckleSettings settings;
    // ReadInteger writes straight into settings. Without --holes, nHoles keeps the default that
    // DespeckleSettings gives it, whereas --specks must be present.
    if (!ParseCommon(self, ctx, parsed) ||
        !ReadInteger(self, parsed, "specks", ops::DespeckleSettings::kMinSpecks, ops::DespeckleSettings::kMaxSpecks, true,
                     &settings.nSpecks) ||
        !ReadInteger(self, parsed, "holes", ops::DespeckleSettings::kMinHoles, ops::DespeckleSettings::kMaxHoles, false,
                     &settings.nHoles) ||
        !CheckOperands(self, parsed, 2, kFiles))
        return kExitUsage;
    // Declared outside the callback, which captures them by reference, so that the counts are
    // still there once RunPictureCommand has returned.
    int64_t specks = 0, holes = 0;
    const int status = RunPictureCommand(parsed.operands[0], parsed.operands[1], res::IDS_DESPECKLE_FAILED,
                                         [&](core::DibImage& image, core::ProgressSink& progress) {
                                             // Despeckle returns a pair of outcomes: the speck
                                             // count sits in the nested result and the hole count
                                             // beside it. Only the nested result goes back to
                                             // RunPictureCommand.
                                             const ops::DespeckleResult done = ops::Despeckle(image, settings, progress);
                                             specks = done.result.nCount;
                                             holes = done.nHoles;
                                             return done.result;
                                         });
    // After a failure the counts may be zero or belong to a picture that was not finished, so the
    // done line is left out.
    if (status == kExitOk) SayDone(parsed, res::IDS_DESPECKLE_DONE_FMT, specks, holes);
    return status;
}

int RunFillHoles(CommandContext& ctx) {
    const Command& self = *FindCommand("fill-holes");
    ParsedArgs parsed;
    ops::FillHolesSettings settings;
    if (!ParseCommon(self, ctx, parsed) ||
        !ReadInteger(self, parsed, "area", ops::FillHolesSettings::kMinArea, ops::FillHolesSettings::kMaxArea, true,
                     &settings.nArea) ||
        !CheckOperands(self, parsed, 2, kFiles))
        return kExitUsage;
    int64_t filled = 0;
    const int status = RunPictureCommand(parsed.operands[0], parsed.operands[1], res::IDS_FILL_HOLES_FAILED,
                                         [&](core::DibImage& image, core::ProgressSink& progress) {
                                             // The count is copied before the result is handed
                                             // back, since RunPictureCommand returns only an exit
                                             // status.
                                             const ops::Result done = ops::FillHoles(image, settings, progress);
                                             filled = done.nCount;
                                             return done;
                                         });
    if (status == kExitOk) SayDone(parsed, res::IDS_FILL_HOLES_DONE_FMT, filled);
    return status;
}

int RunSnapEdges(CommandContext& ctx) {
    const Command& self = *FindCommand("snap-edges");
    ParsedArgs parsed;
    // No number to read here, so parsing and the operand check are the whole preparation.
    if (!ParseCommon(self, ctx, parsed) || !CheckOperands(self, parsed, 2, kFiles)) return kExitUsage;
    int64_t changed = 0;
    const int status = RunPictureCommand(parsed.operands[0], parsed.operands[1], res::IDS_SNAP_EDGES_FAILED,
                                         [&](core::DibImage& image, core::ProgressSink& progress) {
                                             const ops::Result done = ops::SnapEdges(image, progress);
                                             changed = done.nCount;
                                             return done;
                                         });
    if (status == kExitOk) SayDone(parsed, res::IDS_SNAP_EDGES_DONE_FMT, changed);
    return status;
}

int RunPrune(CommandContext& ctx) {
    const Command& self = *FindCommand("prune");
    ParsedArgs parsed;
    ops::PruneSettings settings;
    // The checks run left to right and stop at the first failure, so a bad --length is reported
    // before a wrong number of operands.
    if (!ParseCommon(self, ctx, parsed) ||
        !ReadInteger(self, parsed, "length", ops::PruneSettings::kMinLength, ops::PruneSettings::kMaxLength, true,
                     &settings.nLength) ||
        !CheckOperands(self, parsed, 2, kFiles))
        return kExitUsage;
    int64_t removed = 0;
    const int status = RunPictureCommand(parsed.operands[0], parsed.operands[1], res::IDS_PRUNE_FAILED,
                                         [&](core::DibImage& image, core::ProgressSink& progress) {
                                             const ops::Result done = ops::Prune(image, settings, progress);
                                             removed = done.nCount;
                                             return done;
                                         });
    if (status == kExitOk) SayDone(parsed, res::IDS_PRUNE_DONE_FMT, removed);
    return status;
}

// The first number is the order key that sorts the commands in the help list, so 51 to 56 keep
// these together, with prune further down at 65.
CommandRegistrar negative(51, {"negative", RunOptions(), kInOut,
                               "invert every colour (palette pictures: their colour table)", RunNegative});
// By this rule V = 20 adds 20 * 255 / 100 = 51 to a channel, and V = -100 takes away 255, which
// leaves black.
CommandRegistrar brightness(52, {"brightness", RunOptions({{"value", OptionSpec::Kind::Value, "V", true}}), kInOut,
                                 "add V * 255 / 100 to every channel, V from -100 to 100 (palette pictures: their "
                                 "colour table)",
                                 RunBrightness});
// With V = 50 the factor is 1.5, so a channel at 148, 20 above the middle, moves to 158. V = -100
// gives the factor 0 and brings every channel to 128.
CommandRegistrar contrast(53, {"contrast", RunOptions({{"value", OptionSpec::Kind::Value, "V", true}}), kInOut,
                               "scale every channel's distance from 128 by (100 + V) / 100, V from -100 to 100 "
                               "(palette pictures: their colour table)",
                               RunContrast});
// The trailing true on specks matches the required argument in RunDespeckle, and holes goes
// without it there and here. Change both places together.
CommandRegistrar despeckle(54, {"despeckle",
                                RunOptions({{"specks", OptionSpec::Kind::Value, "N", true},
                                            {"holes", OptionSpec::Kind::Value, "M"}}),
                                kInOut,
                                "remove ink specks (8-connected) of at most N pixels, and fill holes in the ink "
                                "(4-connected) of at most M pixels",
                                RunDespeckle});
CommandRegistrar fillHoles(55, {"fill-holes", RunOptions({{"area", OptionSpec::Kind::Value, "A", true}}), kInOut,
                                "fill with ink every background region of at most A pixels that does not touch the "
                                "border",
                                RunFillHoles});
CommandRegistrar snapEdges(56, {"snap-edges", RunOptions(), kInOut,
                                "smooth the ink's edges in one pass: close notches, remove bumps, keep one-pixel lines",
                                RunSnapEdges});
// Takes the same option name, "length", that RunPrune passes to ReadInteger; the two strings must
// stay equal for the value to be found.
CommandRegistrar prune(65, {"prune", RunOptions({{"length", OptionSpec::Kind::Value, "L", true}}), kInOut,
                            "remove the end branches of a thinned picture shorter than L pixels, repeatedly",
                            RunPrune});

}  // namespace

}  // namespace rastovec::cli
