// rastovec.Lines: the sequence of (N, 2) arrays, its parallel attributes, editing, selection
// and writing, each over the line operations.
#include "lines.h"

#include "calls.h"
#include "core/binary_file.h"
#include "ops/line_ops.h"
#include "vector/line_layer.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace rastovec::python {

namespace {

// Negative indexes count from the end: with 5 polylines, -1 becomes 4, while -6 becomes -1 and is
// refused. The IndexError matters beyond bad calls. The class binds no __iter__, so a Python for
// loop asks for 0, 1, 2 and so on and ends at that error. The reference is mutable even from a
// const Lines, because the unique_ptr does not pass constness on.
vector::CPolyline& At(const Lines& lines, py::ssize_t index) {
    const auto count = static_cast<py::ssize_t>(lines.data->m_polylines.size());
    if (index < 0) index += count;
    if (index < 0 || index >= count) throw py::index_error("polyline index out of range");
    return *lines.data->m_polylines[static_cast<size_t>(index)];
}

// The vertices of a polyline, first to last, as an (N, 2) array of x (column) and y (row).
py::array_t<double> PointsOf(const vector::CPolyline& polyline) {
    const auto& vertices = polyline.Vertices();
    // The array is newly allocated and filled by copying, so writing to it in Python leaves the
    // polyline as it was. A new array is contiguous and row by row, which lets a single pointer
    // write x0, y0, x1, y1 in turn. A polyline without vertices gives shape (0, 2).
    py::array_t<double> points({static_cast<py::ssize_t>(vertices.size()), py::ssize_t{2}});
    double* out = points.mutable_data();
    for (const vector::Vertex& v : vertices) {
        *out++ = v.x;
        *out++ = v.y;
    }
    return points;
}

// None stands for every polyline, whereas an empty list stays empty and chooses none. The cast
// reads Python objects, so this must run with the GIL held, and the editing methods call it before
// they release it.
std::vector<int32_t> IdsArgument(const Lines& lines, const py::object& ids) {
    if (ids.is_none()) return ops::AllIds(*lines.data);
    return ids.cast<std::vector<int32_t>>();
}

// The upper-case extension with its dot of the format asked for (format=) or named by the
// path; ValueError for one that is no vector format.
std::string FormatExtension(const std::string& path, const std::optional<std::string>& format, const char* what) {
    std::string extension;
    if (format) {
        // A given format wins over the path's extension. One leading dot is dropped before the dot
        // is put back, so "dxf" and ".dxf" both become ".DXF".
        extension = "." + vectorio::UpperAscii(format->starts_with(".") ? format->substr(1) : *format);
    } else if (const auto named = vectorio::ExtensionOf(path)) {
        extension = vectorio::UpperAscii(*named);
    }
    // This check is what turns an unknown format into a ValueError before any writing starts. The
    // message quotes the format when one was given, else the whole path.
    if (!vectorio::FindVectorFormat(extension))
        throw py::value_error(std::string(what) + ": the format must be dxf, mif, di, asc, txt, arc or svg, not '" +
                              (format ? *format : path) + "'");
    return extension;
}

// The file's text, as the vector file of that format would hold it (CR LF line ends).
std::string TextOf(const Lines& lines, const std::string& upperExtension) {
    core::MemoryFile file;
    // No callable is passed, yet the sink still has a use: its polls run Python's signal handlers,
    // so Ctrl-C can stop a long write.
    CallProgress progress{py::none()};
    vectorio::VectorWriteStatus status;
    {
        py::gil_scoped_release unlocked;
        status = vectorio::WriteVectorRecords(file, upperExtension, lines.data->m_polylines, lines.context, progress);
    }
    // Tested after the block above has ended, because raising needs the GIL back, and before the
    // status, so that an interrupt surfaces as a cancel and not as a general rastovec.Error.
    if (progress.Cancelled()) progress.RaiseCancelled();
    if (status != vectorio::VectorWriteStatus::Written) RaiseError("the vector text could not be made");
    return std::string(file.Bytes().begin(), file.Bytes().end());
}

// Builds an independent Lines from positions in the sequence, not feature IDs, in the order given.
// The polylines are cloned, so straightening or smoothing the selection leaves the source's
// vertices alone. The positions are not range-checked here; the caller must take them from the
// same Lines.
Lines SelectionOf(const Lines& lines, const std::vector<size_t>& positions) {
    Lines chosen;
    chosen.context = lines.context;
    chosen.data->m_nLastFeatureId = lines.data->m_nLastFeatureId;
    // The counts describe the tracing, not the selection: choosing 2 polylines from a tracing with
    // 100 lines remaining still reports 100.
    chosen.data->m_nLinesRemaining = lines.data->m_nLinesRemaining;
    chosen.data->m_nLinesSaved = lines.data->m_nLinesSaved;
    for (size_t p : positions) chosen.data->AppendPolyline(vector::ClonePolyline(*lines.data->m_polylines[p]));
    return chosen;
}

}  // namespace

// Each method is a small lambda over the polyline list. The readers build new Python objects on
// every access. The longer operations read their Python arguments first, release the GIL only
// around the C++ work, and take it back before raising or returning.
void BindLines(py::module_& module) {
    py::class_<Lines>(module, "Lines", R"doc(
The polylines of a tracing: a sequence of float64 arrays of shape (N, 2), one per polyline,
each row an (x, y) vertex in pixel coordinates of the picture traced (x the column growing to
the right, y the row growing downward, as numpy indexes the array: pixel [y, x]), in the order
the tracer made them. Parallel to the sequence: ids (each polyline's feature ID) and widths
(stroke widths in pixels, only when they were measured: line_widths=True; else None), layers
(each polyline's layer name or None, only when the tracing made layers; else None) and z
(elevations, None when no polyline has one).
)doc")
        .def("__len__", [](const Lines& lines) { return lines.data->m_polylines.size(); })
        .def("__getitem__", [](const Lines& lines, py::ssize_t index) { return PointsOf(At(lines, index)); },
             py::arg("index"), "The vertices of one polyline as an (N, 2) float64 array of x, y.")
        .def("__repr__",
             [](const Lines& lines) {
                 // The size is held as doubles, and the cast drops the fraction, so a width of
                 // 640.0 prints as 640 and not as 640.000000.
                 return "<rastovec.Lines: " + std::to_string(lines.data->m_polylines.size()) + " polylines, " +
                        std::to_string(static_cast<long long>(lines.context.dWidth)) + " x " +
                        std::to_string(static_cast<long long>(lines.context.dHeight)) + " pixels>";
             })
        .def_property_readonly(
            "ids",
            [](const Lines& lines) {
                py::array_t<int32_t> ids(static_cast<py::ssize_t>(lines.data->m_polylines.size()));
                int32_t* out = ids.mutable_data();
                for (const auto& p : lines.data->m_polylines) *out++ = p->m_nID;
                return ids;
            },
            "Each polyline's feature ID (int32 array).")
        .def_property_readonly(
            "widths",
            [](const Lines& lines) -> py::object {
                // The context's flag decides, not the values: a tracing that measured widths gives
                // an array even when every entry is 0.
                if (!lines.context.bLineWidths) return py::none();
                py::array_t<double> widths(static_cast<py::ssize_t>(lines.data->m_polylines.size()));
                double* out = widths.mutable_data();
                for (const auto& p : lines.data->m_polylines) *out++ = p->m_dWidth;
                return widths;
            },
            "Each polyline's stroke width in pixels (float64 array, 0 where none was measured), "
            "or None when the tracing measured no widths.")
        .def_property_readonly(
            "layers",
            [](const Lines& lines) -> py::object {
                if (!lines.context.bLayers) return py::none();
                py::list names;
                for (const auto& p : lines.data->m_polylines) {
                    // A polyline without a layer still adds an entry, which keeps names[i] in step
                    // with polyline i.
                    if (p->m_pLayer) names.append(py::str(p->m_pLayer->name));
                    else names.append(py::none());
                }
                return names;
            },
            "Each polyline's layer name (a list of str, None for a line in no layer), or None when the "
            "tracing made no layers (layers_by_colour, layers_by_width).")
        .def_property_readonly(
            "z",
            [](const Lines& lines) -> py::object {
                const auto& all = lines.data->m_polylines;
                // none_of is true for an empty list, so a Lines without polylines gives None here
                // and not an empty array.
                if (std::none_of(all.begin(), all.end(), [](const auto& p) { return p->m_bHasZ; })) return py::none();
                py::array_t<double> z(static_cast<py::ssize_t>(all.size()));
                double* out = z.mutable_data();
                // NaN fills the gaps so that positions still match: of three polylines where only
                // the second has elevation 12.5, the result is nan, 12.5, nan.
                for (const auto& p : all) *out++ = p->m_bHasZ ? p->m_dZ : std::numeric_limits<double>::quiet_NaN();
                return z;
            },
            "Each polyline's elevation (float64 array, NaN where it has none), or None when none has one "
            "(a tracing gives none).")
        .def_property_readonly(
            "size", [](const Lines& lines) { return py::make_tuple(lines.context.dWidth, lines.context.dHeight); },
            "The (width, height) in pixels of the picture the lines were traced on.")
        .def_property_readonly(
            "lines_remaining", [](const Lines& lines) { return lines.data->m_nLinesRemaining; },
            "The tracing's count of lines left after reduction.")
        .def_property_readonly(
            "lines_saved", [](const Lines& lines) { return lines.data->m_nLinesSaved; },
            "The tracing's count of lines that reduction removed.")
        .def(
            "straighten",
            [](Lines& lines, bool forced, float tolerance, const py::object& ids) {
                // Written as a negated range so that NaN is refused too, since every comparison
                // with NaN is false. The check applies even when forced is set.
                if (!(tolerance >= 0 && tolerance <= 360))
                    throw py::value_error("straighten: tolerance must be from 0 to 360 degrees");
                const std::vector<int32_t> chosen = IdsArgument(lines, ids);
                ops::StraightenSettings settings;
                settings.mode = forced ? ops::StraightMode::Forced : ops::StraightMode::ProgramDecides;
                settings.fTolerance = tolerance;
                CallProgress progress{py::none()};
                ops::EditHooks hooks;
                // The hook holds a reference to progress, so progress has to outlive it; being
                // declared first, it is destroyed last. The operation may ask often, as
                // CheckCancel takes the GIL only when a poll is due.
                hooks.stop = [&progress] { return progress.CheckCancel(); };
                ops::Result result;
                {
                    py::gil_scoped_release unlocked;
                    result = ops::Straighten(*lines.data, chosen, settings, hooks);
                }
                if (progress.Cancelled()) progress.RaiseCancelled();
                return result.nCount;
            },
            py::arg("forced") = false, py::arg("tolerance") = 30.0f, py::arg("ids") = py::none(),
            "Replaces polylines by straight lines from their first to their last vertex, in place: every "
            "polyline of ids (default all) whose mean bearing is within tolerance degrees, or each of them "
            "when forced. Returns how many were straightened.")
        .def(
            "spline",
            [](Lines& lines, const py::object& ids) {
                const std::vector<int32_t> chosen = IdsArgument(lines, ids);
                CallProgress progress{py::none()};
                ops::EditHooks hooks;
                // Through this hook Ctrl-C can stop the smoothing, although the method offers no
                // progress argument.
                hooks.stop = [&progress] { return progress.CheckCancel(); };
                ops::Result result;
                {
                    py::gil_scoped_release unlocked;
                    result = ops::Spline(*lines.data, chosen, hooks);
                }
                if (progress.Cancelled()) progress.RaiseCancelled();
                return result.nCount;
            },
            py::arg("ids") = py::none(),
            "Smooths the polylines of ids (default all) by the Bezier rule, in place. Returns how many.")
        .def(
            "select",
            [](const Lines& lines, const py::object& ids, const py::object& near) {
                std::vector<size_t> positions;
                const auto& all = lines.data->m_polylines;
                // near takes precedence: when both are given, ids is ignored.
                if (!near.is_none()) {
                    const auto point = near.cast<std::pair<double, double>>();
                    // The pick answers with an ID, so the loop looks up its position. It stops at
                    // the first match, which keeps the selection to one polyline even if an ID
                    // occurs twice; with no match the selection is empty.
                    const int32_t id = ops::PickPolyline(*lines.data, point.first, point.second);
                    for (size_t p = 0; p < all.size(); ++p)
                        if (all[p]->m_nID == id) {
                            positions.push_back(p);
                            break;
                        }
                } else if (!ids.is_none()) {
                    const std::vector<int32_t> wanted = ids.cast<std::vector<int32_t>>();
                    // The set drops repeats, and walking the source keeps its order: for polylines
                    // 3, 5, 7 and ids=[7, 3, 7] the positions are 0 and 2. IDs that match no
                    // polyline are passed over without an error.
                    const std::set<int32_t> set(wanted.begin(), wanted.end());
                    for (size_t p = 0; p < all.size(); ++p)
                        if (set.count(all[p]->m_nID)) positions.push_back(p);
                } else {
                    for (size_t p = 0; p < all.size(); ++p) positions.push_back(p);
                }
                return SelectionOf(lines, positions);
            },
            py::arg("ids") = py::none(), py::kw_only(), py::arg("near") = py::none(),
            "A new Lines holding copies of the polylines whose IDs are in ids, in their order here; with "
            "near=(x, y), the one polyline nearest to that point (none when there are no polylines); with "
            "neither, a copy of all.")
        .def(
            "save",
            [](const Lines& lines, const py::object& path, std::optional<std::string> format) {
                // os.fspath lets the caller pass a str or a path object such as pathlib.Path, and
                // raises TypeError for things that are not paths, such as a number.
                const std::string name = py::str(py::module_::import("os").attr("fspath")(path)).cast<std::string>();
                vectorio::VectorWriteOptions options;
                options.bKeepPartialOnCancel = false;  // a cancel leaves the target as it was
                // Only an explicit format is put into the options. Without one the call serves
                // just for its ValueError on an unknown extension, and the returned value is
                // dropped.
                if (format) options.formatExtension = FormatExtension(name, format, "save");
                else FormatExtension(name, std::nullopt, "save");
                CallProgress progress{py::none()};
                vectorio::VectorWriteReport report;
                ops::Result written;
                {
                    py::gil_scoped_release unlocked;
                    written = ops::WriteVectors(name, lines.data->m_polylines, lines.context, progress, options, &report);
                }
                // Either sign of a cancel counts, the sink's flag or the writer's own status. With
                // no kept exception in the sink, RaiseCancelled raises a plain rastovec.Cancelled.
                if (progress.Cancelled() || report.status == vectorio::VectorWriteStatus::Cancelled)
                    progress.RaiseCancelled();
                if (written.outcome != ops::Outcome::Done) {
                    std::string text = written.message.Text();
                    // The writer's own error is added on a second line with the path, unless the
                    // message already contains it, so the caller does not read the same reason
                    // twice.
                    if (!report.error.empty() && text.find(report.error) == std::string::npos)
                        text += "\n" + name + ": " + report.error;
                    RaiseError(text);
                }
                return written.nCount;
            },
            py::arg("path"), py::arg("format") = py::none(),
            "Writes the polylines to path in the format its extension names (.dxf, .mif, .di, .asc, .txt, "
            ".arc, .svg), or format= (\"dxf\", ...), exactly as rastovec-cli writes them; the file is replaced "
            "only once complete. Returns how many polylines were written; rastovec.Error when nothing could "
            "be written (no polylines, a folder that cannot be written).")
        .def(
            "to_svg", [](const Lines& lines) { return TextOf(lines, ".SVG"); },
            "The SVG file's text, as save() would write it.")
        .def(
            "to_dxf", [](const Lines& lines) { return TextOf(lines, ".DXF"); },
            "The DXF file's text, as save() would write it (CR LF line ends).")
        .def(
            "to_shapely",
            [](const Lines& lines) {
                // Imported at the call and not when the module loads, so only this method depends
                // on shapely.
                const py::module_ geometry = py::module_::import("shapely.geometry");
                py::list shapes;
                for (const auto& p : lines.data->m_polylines) {
                    const py::array_t<double> points = PointsOf(*p);
                    // A LineString needs at least two points, so a single vertex becomes a Point
                    // made from row 0, and a polyline without vertices becomes an empty
                    // LineString. Each polyline thus adds exactly one shape, and the list stays
                    // parallel.
                    if (points.shape(0) >= 2) shapes.append(geometry.attr("LineString")(points));
                    else if (points.shape(0) == 1) shapes.append(geometry.attr("Point")(points[py::int_(0)]));
                    else shapes.append(geometry.attr("LineString")());
                }
                return shapes;
            },
            "A list parallel to the sequence of shapely geometries: a LineString for each polyline (a Point "
            "for one of a single vertex). Needs shapely (ImportError without it).");
}

}  // namespace rastovec::python
