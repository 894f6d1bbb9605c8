// The operations on polylines: tracing a thinned picture, straightening and smoothing
// selected polylines, picking and deleting, reading ARC files and writing every vector format.
// They work on a vector::CVectorData (the polylines with their counter and statistics); the
// long ones report to a progress sink, the editing ones to hooks the caller may leave empty.
#pragma once

#include "core/dib_image.h"
#include "core/progress_sink.h"
#include "ops/result.h"
#include "vector/line_layer.h"
#include "vector/poly_geometry.h"
#include "vector/vector_data.h"
#include "vectorio/arc_reader.h"
#include "vectorio/vector_file_writer.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rastovec::ops {

// What line output does with every traced line.
struct TraceSettings {
    bool bSmooth = true;
    bool bReduce = true;
    double dTolerance = 1.2;  // reduction: the largest displacement, in pixel widths
    // Each polyline's stroke width measured on the picture before thinning, when the tracing
    // is given that picture (vector::CPolyline::m_dWidth); and written where the format has a
    // place for it (vectorio::VectorFileContext::bLineWidths).
    bool bLineWidths = false;
    // Arcs and circles: runs of a traced line within this many pixels of an arc (at least 60
    // degrees or 20 pixels long), and closed lines within it of a circle, are kept as such
    // beside the polyline's vertices (CPolyline::Curves) for the formats that write true arcs.
    // 0 fits none.
    double dArcTolerance = 0.0;
    // The lines' network (vector::CLineNetwork), each off by default: junctions a short piece
    // apart made one node (implied by the three after it); spurs shorter than dPruneSpurs times
    // the local stroke width dropped (read on the picture before thinning: without it none
    // is); lines continued end to end and through junctions turning less than dJoinAngle
    // degrees; free ends at most dBridgeGaps pixels apart joined when they run on into each other.
    bool bCleanJunctions = false;
    double dPruneSpurs = 0.0;
    double dJoinAngle = 0.0;
    double dBridgeGaps = 0.0;
    // Layers: each polyline put into the layer of its ink's colour class (at most this many
    // classes, 0 for none; the colours read on the picture before thinning along the centre
    // line) and of its stroke width's class (bounded by these ascending widths in pixels, none
    // for no width classes; the widths are measured for it as bLineWidths measures them).
    int32_t nColourLayers = 0;
    std::vector<double> widthLayers{};
    // With colour classes: the lines whose colour this range holds are a class of their own.
    std::optional<vector::ColourRange> colourRange{};
};

// Clears the polylines and traces the picture's one-pixel lines into new ones, smoothed and
// reduced as the settings say (vector::CVectoriser with line output). Done with nCount = the
// polylines made (also after a Cancel: the lines complete by then stay). Failed, with no
// polyline left, for a picture without pixels (no message), a crowded pixel (bCrowded, its
// message with its place; the display stays open for the caller to close after saying so), or
// no memory ("Out of storage in new image.").
Result Vectorise(const core::DibImage& image, vector::CVectorData& vectors, const TraceSettings& settings,
                 core::ProgressSink& progress);
// The same with the picture before thinning, ink (may be null): with settings.bLineWidths every
// polyline gets the stroke width of its line measured on the ink of that picture (the thinning
// engines' ink test; vector::CStrokeWidths), and with layers asked for it gets the layer of
// its classes (vector::AssignLayers; a line whose colour or width cannot be had keeps none,
// and so does every line when the memory for their colours cannot be had). ink may be a pixel
// backup of image taken before the thinning (a palette picture's colours then come from
// image's colour table). Widths stay 0 without it, for an ink picture of
// another size or one the thinning could not read, and when the memory for its distance map
// (a byte a pixel) cannot be had; the tracing goes on as without widths. The same distances
// measure the junctions and spurs of the lines' network.
Result Vectorise(const core::DibImage& image, vector::CVectorData& vectors, const TraceSettings& settings,
                 core::ProgressSink& progress, const core::DibImage* ink);

// Whether tracing with these settings reads the picture before thinning (widths, width or
// colour layers, the lines' network); without, a caller need not keep that picture.
bool ReadsInkBeforeThinning(const TraceSettings& settings);

// How straightening chooses its polylines.
enum class StraightMode : int16_t {
    Forced = 1,          // every selected polyline with vertices becomes a straight line
    ProgramDecides = 2,  // only candidates (mean bearing within the tolerance), each confirmed
};
struct StraightenSettings {
    StraightMode mode = StraightMode::ProgramDecides;
    float fTolerance = 30.0f;  // degrees, 0 ... 360
};

// A candidate's confirmation: Yes converts it, No passes it over, Stop ends the run.
enum class Answer { Yes, No, Stop };

// What an editing run tells its caller, each optional.
struct EditHooks {
    // Asked before every selected ID: true ends the run there (a signal, a closed window).
    std::function<bool()> stop;
    // Asked for every candidate when the program decides; none means Yes to all.
    std::function<Answer(int32_t id)> confirm;
    // Told just before a polyline changes (its bounds are still the old ones) and just after.
    std::function<void(const vector::CPolyline& polyline)> before;
    std::function<void(int32_t id)> after;
};

// Replaces selected polylines by straight lines from their first to their last vertex, with
// the same ID, appended at the end of the array (the old one leaves its slot). Each selected
// ID takes its first polyline that qualifies. Done with nCount = the polylines converted;
// Cancelled when a hook stopped it (what was converted stays).
Result Straighten(vector::CVectorData& vectors, const std::vector<int32_t>& ids, const StraightenSettings& settings,
                  const EditHooks& hooks = {});

// Smooths the first polyline of each selected ID by the Bezier rule, in place. Done with
// nCount = the polylines smoothed; Cancelled when a hook stopped it.
Result Spline(vector::CVectorData& vectors, const std::vector<int32_t>& ids, const EditHooks& hooks = {});

// The ID of the polyline nearest to (x, y) (vector::FindNearestPolyline); vector::kNoHitId
// when there is none.
int32_t PickPolyline(const vector::CVectorData& vectors, double x, double y);
// Every polyline's ID in array order.
std::vector<int32_t> AllIds(const vector::CVectorData& vectors);
// Removes the selected polylines (for each ID given, its next polyline) and lowers the counter
// by as many. Done with nCount = the polylines removed.
Result DeleteSelected(vector::CVectorData& vectors, const std::vector<int32_t>& ids);

// Reads an ARC file and appends its polylines (vectorio::ReadVectorFile): with bReplace the
// old ones go first, but only once the whole file proved good. Done with nCount = the
// polylines read (0 for a file that is no ARC file); Failed, the polylines as they were, with
// "File extension not sepecified", "Unable to open file for Loading:" (path, reason), or a
// malformed line (IDS_ERROR_OPENING_VECTOR_FILE with the line in `x` and the reason).
struct ArcReadSettings {
    bool bReplace = false;
};
Result ReadArc(const std::string& path, vector::CVectorData& vectors, const ArcReadSettings& settings,
               core::MessageSink& messages, vectorio::ArcReadReport* report = nullptr);

// Writes the polylines to path in the format its extension names, or options.formatExtension
// (vectorio::WriteVectorFile). Done (nCount = the polylines written), Cancelled, or Failed:
// "No vector data found." for no polylines, "File extension not sepecified", "Unable to open
// file for saving:" (path, reason), or IDS_ERROR_SAVING_VECTOR_FILE with the system's reason.
Result WriteVectors(const std::string& path, const vector::PolylineArray& polylines,
                    const vectorio::VectorFileContext& context, core::ProgressSink& progress,
                    const vectorio::VectorWriteOptions& options = {}, vectorio::VectorWriteReport* report = nullptr);

// The context of a picture: its size (none for an empty one).
vectorio::VectorFileContext ContextOf(const core::DibImage& image);

}  // namespace rastovec::ops
