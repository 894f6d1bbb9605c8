// rastovec._rastovec: the Python module over the operations. Arrays in, arrays or polylines
// out; each call works with the GIL released, on the worker threads threads= asks for, and
// polls progress= and Python's signals through its progress sink.
#include "arrays.h"
#include "calls.h"
#include "lines.h"

#include "core/memory_budget.h"
#include "core/parallel.h"
#include "core/shell.h"
#include "ops/clean_ops.h"
#include "ops/convert.h"
#include "ops/extract_ops.h"
#include "ops/line_ops.h"
#include "ops/onetouch.h"
#include "ops/picture_ops.h"
#include "res/string_ids.h"
#include "vector/line_layer.h"

#include <pybind11/stl.h>

#include <cstdio>
#include <optional>
#include <string>
#include <tuple>

namespace rastovec::python {

namespace {

// os.fspath takes a str or an object with __fspath__ and raises TypeError for anything else, so a
// number passed as a path is refused instead of being turned into a file name by py::str.
std::string PathArgument(const py::object& path) {
    return py::str(py::module_::import("os").attr("fspath")(path)).cast<std::string>();
}

// Tells a file name from an array when an argument may be either, as in convert. A str has no
// __fspath__, so it is tested for by itself; a pathlib.Path passes by the second test.
bool IsPath(const py::object& object) {
    return py::isinstance<py::str>(object) || py::hasattr(object, "__fspath__");
}

// The text of a read's or save's message, and the file's name with the system's reason after
// it when the message does not say it already.
std::string FileMessage(const core::Message& message, const std::string& path) {
    std::string text = message.Text();
    // The reason goes on a second line, with the path before it. "Cannot open" with path a.bmp and
    // reason "No such file" gives "Cannot open", then "a.bmp: No such file". A text that already
    // contains the reason is left as it is, so nothing is said twice.
    if (!message.reason.empty() && text.find(message.reason) == std::string::npos)
        text += "\n" + path + ": " + message.reason;
    return text;
}

void Warn(const std::vector<std::string>& warnings) {
    // PyErr_WarnEx returns non-zero when the user's warning filter turns the warning into an
    // exception. That exception is then pending and has to be thrown on as error_already_set; the
    // warnings after it are not issued. The caller must hold the GIL.
    for (const std::string& warning : warnings)
        if (PyErr_WarnEx(PyExc_UserWarning, warning.c_str(), 1) != 0) throw py::error_already_set();
}

// Reads a picture file as the batch tool does; rastovec.Error with the desktop's message.
core::DibImage ReadFile(const std::string& path) {
    core::DibImage image;
    ops::PictureInfo info;
    ops::Result read;
    {
        // The inner block ends the release before anything below runs: RaiseError and Warn work on
        // Python state and need the GIL back. ReadPicture gets C++ values alone, so it can do
        // without it.
        py::gil_scoped_release unlocked;
        read = ops::ReadPicture(path, image, &info);
    }
    // Failure is judged by the image being empty, not by the result's outcome. A message that
    // comes together with pixels therefore does not stop the read. An empty image without a
    // message still raises, with a text made here from the path.
    if (image.IsEmpty()) {
        if (read.message.Empty()) RaiseError(path + ": the picture could not be read");
        RaiseError(FileMessage(read.message, path));
    }
    // Issued after the failure check, so a failed read raises its error without warnings before
    // it. This line can itself raise, and the picture is then not returned, when the user's filter
    // makes warnings errors.
    Warn(info.warnings);
    return image;
}

// An argument array checked and made a picture (when it has pixels), without the GIL.
struct Argument {
    // A Python reference, so an Argument must be created, moved and destroyed with the GIL held.
    // Keep Argument variables outside the blocks that release it.
    py::object keep;
    ArrayView view;
    // Stays empty when the array has no pixels. When convert reads a file, this is filled from the
    // file and view carries just the width and height.
    core::DibImage image;
};
// Turns an argument array into a picture in three steps: CheckArray fills the view,
// CheckPictureFits judges it, and PictureOf builds the image without the GIL. The operations then
// work on image, while view keeps the shape for empty results and comparisons.
Argument PictureArgument(const py::handle& object, const char* what, PlaneMeaning meaning,
                         const std::optional<int>& threads) {
    Argument argument;
    argument.view = CheckArray(object, what, argument.keep);
    // An array without pixels is not an error here. It comes back with an empty image, so callers
    // that run an operation test view.Empty() first and return an empty result of their own.
    if (argument.view.Empty()) return argument;
    CheckPictureFits(argument.view, meaning);
    {
        // Declared before the ThreadsScope, so it is destroyed after it: the call's thread count
        // is given up first, and then the GIL is taken again. The thread setting covers this block
        // and no more, which is why Run sets it anew for the operation.
        py::gil_scoped_release unlocked;
        ThreadsScope scope(threads);
        argument.image = PictureOf(argument.view, meaning);
    }
    // The view is known to have pixels at this point, so an empty image means that PictureOf could
    // not make one. It is reported as MemoryError: PyErr_SetString sets the exception, and
    // error_already_set picks it up and carries it through the C++ frames.
    if (argument.image.IsEmpty()) {
        PyErr_SetString(PyExc_MemoryError, core::LoadResString(res::IDS_NOT_ENOUGH_MEMORY_FOR_COMMAND));
        throw py::error_already_set();
    }
    return argument;
}

// Runs work without the GIL on the call's threads, then raises a cancel or failure.
template <class Work>
ops::Result Run(CallProgress& progress, const std::optional<int>& threads, unsigned failedId, Work work) {
    // Declared outside the block because the checks below read it after the GIL is back. The work
    // leaves its output in objects its lambda captured by reference, so a caller reads them once
    // Run has returned without throwing.
    ops::Result result;
    {
        // The work runs with the GIL released, so a lambda passed here must not touch Python
        // objects directly. Reports and polls for a cancel go through the CallProgress it
        // captures.
        py::gil_scoped_release unlocked;
        ThreadsScope scope(threads);
        result = work();
    }
    // Tested before success, so that a cancelled call raises Cancelled and not a general failure.
    // Either sign is enough: the sink has noted a cancel, or the operation itself reports one.
    if (progress.Cancelled() || result.outcome == ops::Outcome::Cancelled) progress.RaiseCancelled();
    if (!result.Succeeded()) RaiseFailure(result, failedId);
    return result;
}

// Packs a bound into one number with red in the low byte, then green, then blue. A single grey
// level 200 becomes 0xC8C8C8, and (255, 128, 0) becomes 0x0080FF, which is 255 + 128 * 256 =
// 33023.
uint32_t BoundArgument(const py::object& bound, const char* name) {
    int red, green, blue;
    if (py::isinstance<py::int_>(bound)) {
        red = green = blue = bound.cast<int>();
    } else {
        // Any Python sequence of exactly three integers will do, a list as well as a tuple.
        // Another length or element type fails in the cast, before the range check below.
        std::tie(red, green, blue) = bound.cast<std::tuple<int, int, int>>();
    }
    // Each channel must fit in its byte before the packing. A value of 256 in red would otherwise
    // set the lowest bit of green, and a negative one would fill the channels above it.
    for (int c : {red, green, blue})
        if (c < 0 || c > 255)
            throw py::value_error(std::string("threshold: ") + name + " takes a grey level or (red, green, blue), each 0 to 255");
    return uint32_t(red) | (uint32_t(green) << 8) | (uint32_t(blue) << 16);
}

// Names match exactly, in lower case. convert also calls this and casts the result to
// OneTouchMethod, so the two enumerations must keep equal values for these two methods.
ops::ThinMethod ThinMethodArgument(const std::string& method) {
    if (method == "stentiford") return ops::ThinMethod::Stentiford;
    if (method == "zhang-suen") return ops::ThinMethod::ZhangSuen;
    throw py::value_error("method must be 'stentiford' or 'zhang-suen', not '" + method + "'");
}

ops::CannySettings CannyArguments(float sigma, int high, int low) {
    // Written as a negated range so that NaN is refused too: each comparison with NaN is false,
    // and the negation makes that an error. A plain "sigma <= 0 || sigma > 100" would let it
    // through.
    if (!(sigma > 0 && sigma <= 100)) throw py::value_error("sigma must be above 0 and at most 100");
    // The order of the two is not checked. A high below low is passed on, since the canny
    // documentation gives that case a meaning of its own.
    if (high < 0 || high > 255 || low < 0 || low > 255) throw py::value_error("high and low must be from 0 to 255");
    ops::CannySettings canny;
    canny.fSigma = sigma;
    canny.nHigh = high;
    canny.nLow = low;
    return canny;
}

// The tracing's options of the lines' network and of layers, as keyword arguments: the batch
// tool's --clean-junctions, --prune-spurs, --join-angle, --bridge-gaps, --layers-by-colour and
// --layers-by-width with their ranges (0 or None for none).
struct NetworkArguments {
    // Both trace and convert fill this struct by position, in braces. The order of the fields must
    // stay that of their argument lists: the three doubles in a row could be swapped without the
    // compiler noticing.
    bool cleanJunctions = false;
    double pruneSpurs = 0, joinAngle = 0, bridgeGaps = 0;
    py::object layersByColour = py::none(), layersByWidth = py::none();
};

// A number option whose 0 means none, else above 0 and at most highest.
double OptionalRange(double value, const char* name, double highest, const char* unit) {
    // For a highest of 100, the values 0, 0.5 and 100 pass, while -1, 100.5 and NaN raise; NaN
    // fails every comparison and the negation catches it. The limit is cast to int for the message
    // because std::to_string of a double would print 100.000000.
    if (!(value == 0 || (value > 0 && value <= highest)))
        throw py::value_error(std::string(name) + " must be 0 (none) or above 0 and at most " +
                              std::to_string(static_cast<int>(highest)) + unit);
    return value;
}

// Checks and gathers the options that trace and convert share, so both accept the same values. It
// reads Python objects and raises Python errors, so it must run with the GIL held.
ops::TraceSettings TraceArguments(double tolerance, bool smooth, bool reduce, bool lineWidths, double fitArcs,
                                  const NetworkArguments& network) {
    // The negated form refuses NaN as well as negative numbers. There is no upper limit.
    if (!(tolerance >= 0)) throw py::value_error("tolerance must be 0 or more");
    ops::TraceSettings trace;
    trace.dTolerance = tolerance;
    trace.bSmooth = smooth;
    trace.bReduce = reduce;
    trace.bLineWidths = lineWidths;
    trace.dArcTolerance = OptionalRange(fitArcs, "fit_arcs", 100, " pixels");
    trace.bCleanJunctions = network.cleanJunctions;
    trace.dPruneSpurs = OptionalRange(network.pruneSpurs, "prune_spurs", 100, " stroke widths");
    trace.dJoinAngle = OptionalRange(network.joinAngle, "join_angle", 180, " degrees");
    trace.dBridgeGaps = OptionalRange(network.bridgeGaps, "bridge_gaps", 1000, " pixels");
    const py::object& colours = network.layersByColour;
    // The bool test has to come before the integer cast, because a Python bool is an int: True
    // would otherwise be read as one colour class. True asks for kMaxColourClasses, and False
    // leaves the setting at its default, as None does.
    if (py::isinstance<py::bool_>(colours)) {
        if (colours.cast<bool>()) trace.nColourLayers = vector::kMaxColourClasses;
    } else if (!colours.is_none()) {
        // Read as 64 bits and checked before it is narrowed to int32_t, so a large number meets
        // the range error instead of wrapping into a valid one. A 0 is refused here, although
        // False is accepted.
        const int64_t classes = colours.cast<int64_t>();
        if (classes < 1 || classes > vector::kMaxColourClasses)
            throw py::value_error("layers_by_colour takes True or a number of colour classes from 1 to " +
                                  std::to_string(vector::kMaxColourClasses));
        trace.nColourLayers = static_cast<int32_t>(classes);
    }
    const py::object& widths = network.layersByWidth;
    if (!widths.is_none()) {
        // Both forms are brought to one comma-separated text, so ParseWidthBounds is the single
        // judge of order and range. The list [2, 5.5] becomes "2,5.5", the same as the string a
        // caller could have given.
        std::string text;
        if (py::isinstance<py::str>(widths)) {
            text = widths.cast<std::string>();
        } else {
            for (const double bound : widths.cast<std::vector<double>>()) {
                if (!text.empty()) text += ",";
                // Exactly the double given: 17 significant digits read back as the same number.
                char digits[32];
                // The longest result, with a sign, 17 digits, a point and an exponent such as
                // e-308, has 24 characters, so 32 bytes hold it with its terminator.
                std::snprintf(digits, sizeof digits, "%.17g", bound);
                text += digits;
            }
        }
        // The second test refuses an empty result even if the parser accepts the text. An empty
        // list is therefore an error, and None is the way to ask for no width layers.
        if (!vector::ParseWidthBounds(text, trace.widthLayers) || trace.widthLayers.empty())
            throw py::value_error("layers_by_width takes ascending stroke widths in pixels (above 0, up to 1000)");
    }
    return trace;
}

// None gives nullopt, which is kept apart from every number, so a step left out cannot be confused
// with a step given a small value. Both limits are included, and a float such as 2.5 already fails
// in the cast.
std::optional<int64_t> StepArgument(const py::object& value, const char* name, int64_t lowest, int64_t highest) {
    if (value.is_none()) return std::nullopt;
    const int64_t number = value.cast<int64_t>();
    if (number < lowest || number > highest)
        throw py::value_error(std::string(name) + " takes a whole number from " + std::to_string(lowest) + " to " +
                              std::to_string(highest));
    return number;
}

// Prepares the Lines that trace and convert fill. The size and the two flags are set before any
// tracing, so an array without pixels can return this object as it is and still describe its
// picture.
Lines EmptyLines(const ArrayView& view, const ops::TraceSettings& trace) {
    Lines lines;
    lines.context.dWidth = static_cast<double>(view.width);
    lines.context.dHeight = static_cast<double>(view.height);
    lines.context.bLineWidths = trace.bLineWidths;
    lines.context.bLayers = ops::TracingMakesLayers(trace);
    return lines;
}

// Appended to the documentation of both trace and convert. The limits named here repeat those
// TraceArguments checks (100, 180, 1000 and kMaxColourClasses), so a change to one needs the
// other.
constexpr const char* kNetworkDoc =
    "clean_junctions: a crossing made one node of four lines, three lines meeting one node; "
    "prune_spurs=F: spurs shorter than F times the local stroke width dropped (above 0, up to 100; measured "
    "on the picture before thinning); join_angle=DEG: lines joined end to end and on through a junction into "
    "the branch turning least, below DEG degrees (up to 180); bridge_gaps=G: free ends at most G pixels apart "
    "that run on into each other within 15 degrees joined (up to 1000); layers_by_colour=N (or True for 16): "
    "each line put into a layer by the colour of its ink before thinning, clustered into at most N classes "
    "(1 to 16); layers_by_width=[W1, W2, ...] (or \"W1,W2\"): by its stroke width, ascending bounds in pixels. ";

// The functions below join this to their own text in a temporary std::string. Passing its c_str()
// works because the temporary lives until the end of the m.def statement and pybind11 copies the
// documentation during that call.
constexpr const char* kThreadsDoc =
    "threads: worker threads for this call (default: as set, every core unless changed); "
    "progress: a callable(fraction, stage) called about every 10 ms while the call works, whose "
    "False return cancels (as a KeyboardInterrupt does) with rastovec.Cancelled.";

}  // namespace

}  // namespace rastovec::python

PYBIND11_MODULE(_rastovec, m) {
    using namespace rastovec;
    using namespace rastovec::python;
    m.doc() = "Rastovec's raster-to-vector operations on numpy arrays (see the rastovec package).";

    // PyErr_NewExceptionWithDoc returns a new reference, so it is stolen and not borrowed;
    // borrowing would add a count that nobody releases.
    ModuleExceptions().error = py::reinterpret_steal<py::object>(
        PyErr_NewExceptionWithDoc("rastovec.Error", "An operation failed; the text is the message the desktop shows.",
                                  PyExc_Exception, nullptr));
    // Derived from Exception beside Error, not from it, so "except rastovec.Error" does not catch
    // a cancelled call.
    ModuleExceptions().cancelled = py::reinterpret_steal<py::object>(PyErr_NewExceptionWithDoc(
        "rastovec.Cancelled", "The call was cancelled by its progress callable or a KeyboardInterrupt.",
        PyExc_Exception, nullptr));
    // The attribute takes a reference of its own. ModuleExceptions keeps another, so the C++ side
    // can still raise the class if a script rebinds or deletes the name in the module.
    m.attr("Error") = ModuleExceptions().error;
    m.attr("Cancelled") = ModuleExceptions().cancelled;

    // Done before the functions that return a Lines are defined. pybind11 writes a type's Python
    // name into a function's signature if the class is registered by then, and the C++ name
    // otherwise.
    BindLines(m);

    m.def(
        "read",
        [](const py::object& path, const py::object& threads) {
            // Checked before the file is touched, so a bad thread count raises at once. The count
            // goes to PictureArray, not to the reading of the file.
            const auto count = ThreadsArgument(threads);
            const core::DibImage image = ReadFile(PathArgument(path));
            return PictureArray(image, count);
        },
        py::arg("path"), py::kw_only(), py::arg("threads") = py::none(),
        "Reads a BMP, PNG or TIFF picture: an H x W uint8 array of grey levels for a picture whose colours "
        "are all grey (1-bit black and white as 0 and 255), else H x W x 3 uint8 RGB. rastovec.Error with "
        "the desktop's message when it cannot be read.");

    m.def(
        "write_bmp",
        [](const py::object& path, const py::object& array, const py::object& threads) {
            const auto count = ThreadsArgument(threads);
            const std::string name = PathArgument(path);
            Argument picture = PictureArgument(array, "write_bmp", PlaneMeaning::Picture, count);
            ops::Result saved;
            {
                // The path is already a std::string and the picture a C++ object, so saving needs
                // no GIL. No ThreadsScope is set here: threads= applies to building the picture
                // from the array above.
                py::gil_scoped_release unlocked;
                saved = ops::SavePicture(name, picture.image);
            }
            if (!saved.Succeeded()) RaiseError(FileMessage(saved.message, name));
        },
        py::arg("path"), py::arg("array"), py::kw_only(), py::arg("threads") = py::none(),
        "Writes a picture array as a BMP file (PNG or TIFF when the name ends in .png, .tif or .tiff): bool "
        "as black ink on white (1 bit), H x W uint8 as grey levels (8 bits), H x W x 3 uint8 as RGB "
        "(24 bits).");

    m.def(
        "grey",
        [](const py::object& rgb, const py::object& threads, const py::object& callable) {
            const auto count = ThreadsArgument(threads);
            Argument picture = PictureArgument(rgb, "grey", PlaneMeaning::Picture, count);
            // An array without pixels gives no image to run on, so the result is made from the
            // view's shape: an input of 0 x 5 x 3 gives a 0 x 5 uint8 array. The progress callable
            // is not used in that case.
            if (picture.view.Empty())
                return py::array(py::dtype::of<uint8_t>(), std::vector<py::ssize_t>{picture.view.height, picture.view.width});
            CallProgress progress(callable);
            // Grey changes picture.image in place, and the line below reads the levels from that
            // same object. The other picture operations hand back their results in this way too.
            Run(progress, count, 0, [&] { return ops::Grey(picture.image, progress); });
            return PictureArray(picture.image, count, true);
        },
        py::arg("rgb"), py::kw_only(), py::arg("threads") = py::none(), py::arg("progress") = py::none(),
        (std::string("The grey levels (H x W uint8) of an H x W x 3 RGB picture (or an H x W grey one), "
                     "(0.299 red + 0.587 green + 0.114 blue) truncated. ") + kThreadsDoc).c_str());

    m.def(
        "threshold",
        [](const py::object& image, const py::object& lower, const py::object& upper, const py::object& threads,
           const py::object& callable) {
            const auto count = ThreadsArgument(threads);
            // The bounds are converted before the picture is built, so a bad one raises without
            // the cost of a conversion.
            ops::ThresholdSettings settings{BoundArgument(lower, "lower"), BoundArgument(upper, "upper")};
            Argument picture = PictureArgument(image, "threshold", PlaneMeaning::Picture, count);
            // The flag follows the kind of result: false here, where a picture comes back, and
            // true in thin and canny, which return ink arrays.
            if (picture.view.Empty()) return EmptyLike(picture.view, false);
            CallProgress progress(callable);
            Run(progress, count, 0, [&] { return ops::Threshold(picture.image, settings, progress); });
            return PictureArray(picture.image, count);
        },
        py::arg("image"), py::arg("lower"), py::arg("upper"), py::kw_only(), py::arg("threads") = py::none(),
        py::arg("progress") = py::none(),
        (std::string("Thresholding by colour range: every pixel outside [lower, upper] becomes white. Bounds are "
                     "grey levels or (red, green, blue) triples; a colour picture's pixels compare as "
                     "red + 256 green + 65536 blue, a palette's entries channel by channel. Returns the picture "
                     "as read() would (H x W grey levels or H x W x 3 RGB). ") + kThreadsDoc).c_str());

    m.def(
        "thin",
        [](const py::object& ink, const std::string& method, const py::object& threads, const py::object& callable) {
            const auto count = ThreadsArgument(threads);
            const ops::ThinSettings settings{ThinMethodArgument(method)};
            // Read as ink, where the question for a pixel is whether it is set. canny, grey and
            // threshold ask for PlaneMeaning::Picture instead, because they work on the levels
            // themselves.
            Argument picture = PictureArgument(ink, "thin", PlaneMeaning::Ink, count);
            if (picture.view.Empty()) return EmptyLike(picture.view, true);
            CallProgress progress(callable);
            Run(progress, count, res::IDS_THINNING_FAILED, [&] { return ops::Thin(picture.image, settings, progress); });
            return InkArray(picture.image, count);
        },
        py::arg("ink"), py::arg("method") = "stentiford", py::kw_only(), py::arg("threads") = py::none(),
        py::arg("progress") = py::none(),
        (std::string("Thins the ink (a 2-D bool or uint8 array, non-zero is ink; or H x W x 3 RGB, ink where a "
                     "channel is below 170) to centre lines one pixel wide: a bool array, True on the lines. "
                     "method: 'stentiford' or 'zhang-suen'. ") + kThreadsDoc).c_str());

    m.def(
        "canny",
        [](const py::object& image, float sigma, int high, int low, const py::object& threads,
           const py::object& callable) {
            const auto count = ThreadsArgument(threads);
            const ops::CannySettings settings = CannyArguments(sigma, high, low);
            Argument picture = PictureArgument(image, "canny", PlaneMeaning::Picture, count);
            if (picture.view.Empty()) return EmptyLike(picture.view, true);
            CallProgress progress(callable);
            Run(progress, count, res::IDS_EDGE_DETECTION_FAILED,
                [&] { return ops::Canny(picture.image, settings, progress); });
            return InkArray(picture.image, count);
        },
        py::arg("image"), py::kw_only(), py::arg("sigma") = 4.0f, py::arg("high") = 5, py::arg("low") = 3,
        py::arg("threads") = py::none(), py::arg("progress") = py::none(),
        (std::string("Canny edge detection of a picture (H x W uint8 grey levels, H x W x 3 RGB, or bool ink drawn "
                     "black on white): a bool array, True on the edges. sigma: the Gaussian's standard deviation "
                     "in pixels; high, low: hysteresis thresholds 0 to 255 (high below low: estimated from the "
                     "picture). ") + kThreadsDoc).c_str());

    m.def(
        "trace",
        [](const py::object& skeleton, double tolerance, bool smooth, bool reduce, bool lineWidths, double fitArcs,
           bool cleanJunctions, double pruneSpurs, double joinAngle, double bridgeGaps, const py::object& layersByColour,
           const py::object& layersByWidth, const py::object& ink, const py::object& threads,
           const py::object& callable) {
            const auto count = ThreadsArgument(threads);
            const ops::TraceSettings settings =
                TraceArguments(tolerance, smooth, reduce, lineWidths, fitArcs,
                               {cleanJunctions, pruneSpurs, joinAngle, bridgeGaps, layersByColour, layersByWidth});
            Argument picture = PictureArgument(skeleton, "trace", PlaneMeaning::Ink, count);
            Lines lines = EmptyLines(picture.view, settings);
            // Lives in the function's scope and not in the if block, because inkPicture below
            // points into it while the tracing runs.
            std::optional<Argument> before;
            if (!ink.is_none()) {
                before = PictureArgument(ink, "trace", PlaneMeaning::Ink, count);
                // Height and width alone are compared, so an RGB ink array may go with a 2-D
                // skeleton. The check comes before the return for an empty skeleton, so a mismatch
                // raises there too.
                if (before->view.height != picture.view.height || before->view.width != picture.view.width)
                    throw py::value_error("trace: ink must have the skeleton's height and width");
            }
            if (picture.view.Empty()) return lines;
            CallProgress progress(callable);
            // Null tells Vectorise that there is no ink picture; that is so when ink= was left out
            // or its array has no pixels.
            const core::DibImage* inkPicture = before && !before->image.IsEmpty() ? &before->image : nullptr;
            Run(progress, count, res::IDS_VECTORISATION_FAILED,
                [&] { return ops::Vectorise(picture.image, *lines.data, settings, progress, inkPicture); });
            return lines;
        },
        py::arg("skeleton"), py::arg("tolerance") = 1.2, py::arg("smooth") = true, py::arg("reduce") = true,
        py::kw_only(), py::arg("line_widths") = false, py::arg("fit_arcs") = 0.0,
        py::arg("clean_junctions") = false, py::arg("prune_spurs") = 0.0, py::arg("join_angle") = 0.0,
        py::arg("bridge_gaps") = 0.0, py::arg("layers_by_colour") = py::none(), py::arg("layers_by_width") = py::none(),
        py::arg("ink") = py::none(),
        py::arg("threads") = py::none(), py::arg("progress") = py::none(),
        (std::string("Traces one-pixel lines (a 2-D bool or uint8 array, non-zero is a line pixel, as thin() "
                     "gives) into polylines: a Lines, each polyline an (N, 2) float64 array of x, y pixel "
                     "coordinates. tolerance: reduction's largest displacement in pixel widths; smooth, reduce: "
                     "the tracer's smoothing and reduction; line_widths with ink= (the array before thinning): "
                     "each polyline's stroke width measured; fit_arcs: arcs and circles within that many pixels "
                     "kept as such (0: none); the lines' network and layers as convert() takes them, measured on "
                     "ink=. rastovec.Error with the tracer's message at a crowded pixel. ") +
         kNetworkDoc + kThreadsDoc).c_str());

    m.def(
        "convert",
        [](const py::object& image, const std::string& method, double tolerance, bool smooth, bool reduce,
           bool lineWidths, double fitArcs, bool cleanJunctions, double pruneSpurs, double joinAngle, double bridgeGaps,
           const py::object& layersByColour, const py::object& layersByWidth, float sigma, int high, int low,
           bool thinEdges, const py::object& despeckle,
           const py::object& fillHoles, bool snapEdges, const py::object& prune, const py::object& straighten,
           float straightTolerance, bool spline, const py::object& threads, const py::object& callable) {
            const auto count = ThreadsArgument(threads);
            ops::ConvertSettings request;
            // A reference into request, so what is set through it is what Convert receives.
            ops::OneTouchSettings& settings = request.oneTouch;
            // Canny is taken here because ThinMethodArgument knows just the two thinning methods
            // and raises for any other name.
            if (method == "canny") settings.method = ops::OneTouchMethod::Canny;
            else settings.method = static_cast<ops::OneTouchMethod>(ThinMethodArgument(method));
            settings.trace =
                TraceArguments(tolerance, smooth, reduce, lineWidths, fitArcs,
                               {cleanJunctions, pruneSpurs, joinAngle, bridgeGaps, layersByColour, layersByWidth});
            // Checked for every method, so a sigma out of range raises even when the picture is to
            // be thinned.
            settings.canny = CannyArguments(sigma, high, low);
            settings.bThinEdges = thinEdges;
            // Nothing reads the picture after the conversion: a copy of it to give back would
            // only cost memory.
            settings.bRetainOriginal = false;
            // Refused instead of ignored, so a caller does not believe the option had an effect.
            if (thinEdges && settings.method != ops::OneTouchMethod::Canny)
                throw py::value_error("thin_edges goes with method='canny' (the other methods thin the picture already)");
            request.despeckle = StepArgument(despeckle, "despeckle", ops::DespeckleSettings::kMinSpecks,
                                             ops::DespeckleSettings::kMaxSpecks);
            request.fillHoles = StepArgument(fillHoles, "fill_holes", ops::FillHolesSettings::kMinArea,
                                             ops::FillHolesSettings::kMaxArea);
            request.prune = StepArgument(prune, "prune", ops::PruneSettings::kMinLength, ops::PruneSettings::kMaxLength);
            request.bSnapEdges = snapEdges;
            // straight_tolerance is checked and used just when straighten is given; without it,
            // request.straighten stays unset and the tolerance has no effect.
            if (!straighten.is_none()) {
                const std::string mode = straighten.cast<std::string>();
                if (mode != "program" && mode != "forced")
                    throw py::value_error("straighten must be None, 'program' or 'forced', not '" + mode + "'");
                if (!(straightTolerance >= 0 && straightTolerance <= 360))
                    throw py::value_error("straight_tolerance must be from 0 to 360 degrees");
                ops::StraightenSettings straight;
                straight.mode = mode == "forced" ? ops::StraightMode::Forced : ops::StraightMode::ProgramDecides;
                straight.fTolerance = straightTolerance;
                request.straighten = straight;
            }
            request.bSpline = spline;

            Argument picture;
            // A file name must be recognised before the argument is treated as an array. The view
            // then gets the size of the picture read, so the code below can treat both kinds of
            // input alike.
            if (IsPath(image)) {
                picture.image = ReadFile(PathArgument(image));
                picture.view.width = picture.image.GetWidth();
                picture.view.height = picture.image.GetHeight();
            } else {
                picture = PictureArgument(image, "convert", PlaneMeaning::Ink, count);
            }
            Lines lines = EmptyLines(picture.view, settings.trace);
            if (picture.view.Empty()) return lines;
            CallProgress progress(callable);
            ops::ConvertHooks hooks;
            // The hooks hold progress by reference, so it must be declared before them and outlive
            // the conversion. They are used while the GIL is released and therefore go through
            // progress without touching Python objects themselves.
            hooks.stop = [&progress] { return progress.Cancelled(); };
            hooks.editing = [&progress](unsigned, size_t) {
                ops::EditHooks edit;
                edit.stop = [&progress] { return progress.CheckCancel(); };
                return edit;
            };
            ops::ConvertResult converted;
            {
                // Run is not used because the message id for a failure is part of what Convert
                // returns, whereas Run needs it beforehand. The steps are the same: release, set
                // the threads, work, then raise a cancel before a failure.
                py::gil_scoped_release unlocked;
                ThreadsScope scope(count);
                converted = ops::Convert(picture.image, *lines.data, request, progress, hooks);
            }
            const ops::Result& result = converted.result;
            if (progress.Cancelled() || result.outcome == ops::Outcome::Cancelled) progress.RaiseCancelled();
            if (!result.Succeeded()) RaiseFailure(result, converted.failedId);
            // Replaces the whole context that EmptyLines had filled, its two flags included. They
            // are therefore set again below, or the Lines would lose what the settings say about
            // widths and layers.
            lines.context = ops::ContextOf(picture.image);
            lines.context.bLineWidths = settings.trace.bLineWidths;
            lines.context.bLayers = ops::TracingMakesLayers(settings.trace);
            return lines;
        },
        py::arg("image"), py::arg("method") = "stentiford", py::kw_only(), py::arg("tolerance") = 1.2,
        py::arg("smooth") = true, py::arg("reduce") = true, py::arg("line_widths") = false, py::arg("fit_arcs") = 0.0,
        py::arg("clean_junctions") = false, py::arg("prune_spurs") = 0.0, py::arg("join_angle") = 0.0,
        py::arg("bridge_gaps") = 0.0, py::arg("layers_by_colour") = py::none(), py::arg("layers_by_width") = py::none(),
        py::arg("sigma") = 4.0f, py::arg("high") = 5, py::arg("low") = 3, py::arg("thin_edges") = false,
        py::arg("despeckle") = py::none(), py::arg("fill_holes") = py::none(), py::arg("snap_edges") = false,
        py::arg("prune") = py::none(), py::arg("straighten") = py::none(), py::arg("straight_tolerance") = 30.0f,
        py::arg("spline") = false, py::arg("threads") = py::none(), py::arg("progress") = py::none(),
        (std::string("Converts a picture into polylines exactly as `rastovec-cli convert` does: thinning "
                     "('stentiford' or 'zhang-suen') or Canny edge detection ('canny'; thin_edges thins the edge "
                     "map first), then tracing; despeckle=N, fill_holes=A, snap_edges and prune=L add the "
                     "clean-up steps; straighten ('program' or 'forced') and spline edit every polyline after. "
                     "image: a file name (read as the batch tool reads it), a 2-D bool or uint8 array "
                     "(non-zero is ink), or H x W x 3 uint8 RGB. Returns a Lines (x, y pixel coordinates). ") +
         kNetworkDoc + kThreadsDoc).c_str());

    m.def(
        "_worker_threads", [] { return core::WorkerThreads(); },
        "Test hook: the worker-thread count as it stands (the one a call with threads= sets for itself).");
    // None arrives as an empty optional through pybind11/stl.h. The argument has no default, so a
    // test must pass None explicitly to go back to the machine's budget.
    m.def(
        "_set_memory_budget",
        [](std::optional<uint64_t> bytes) { core::SetMemoryBudgetForTesting(bytes); }, py::arg("bytes"),
        "Test hook: a fixed memory budget in bytes instead of the machine's (None: the machine's).");
}
