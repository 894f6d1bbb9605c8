// The operations on polylines.
#include "ops/line_ops.h"

#include "core/parallel.h"
#include "res/string_ids.h"
#include "skeleton/ink_rows.h"
#include "vector/arc_fit.h"
#include "vector/ink_mask.h"
#include "vector/line_network.h"
#include "vector/line_layer.h"
#include "vector/line_output.h"
#include "vector/poly_geometry.h"
#include "vector/selection.h"
#include "vector/straighten.h"
#include "vector/stroke_width.h"
#include "vector/vectoriser.h"
#include "vectorio/arc_reader.h"

#include <new>
#include <optional>
#include <utility>

namespace rastovec::ops {

namespace {

// Puts every polyline into the layer of its classes, as the settings ask (none: no change).
void AssignLayers(vector::PolylineArray& polylines, const TraceSettings& settings, const skeleton::CInkRows* ink) {
    const vector::LayerRequest request{settings.nColourLayers, settings.widthLayers, settings.colourRange};
    if (request.IsEmpty() || polylines.empty()) return;
    // Each line's colour along its vertices, the lines on the worker threads; without the
    // picture's colours no line has one.
    std::vector<vector::LineColour> colours(request.nColourClasses > 0 ? polylines.size() : 0);
    if (ink && !colours.empty()) {
        const vector::InkColourFn colourAt = [ink](int32_t x, int32_t y) { return ink->InkColourAt(x, y); };
        core::ParallelFor(0, static_cast<int64_t>(polylines.size()), 256, [&](int64_t from, int64_t to) {
            for (int64_t i = from; i < to; ++i)
                colours[static_cast<size_t>(i)] = vector::MeasureLineColour(*polylines[static_cast<size_t>(i)], colourAt);
        });
    }
    vector::AssignLayers(polylines, request, colours);
}

}  // namespace

bool ReadsInkBeforeThinning(const TraceSettings& settings) {
    return settings.bLineWidths || settings.bCleanJunctions || settings.dPruneSpurs > 0 || settings.dJoinAngle > 0 ||
           settings.dBridgeGaps > 0 || settings.nColourLayers > 0 || !settings.widthLayers.empty();
}

Result Vectorise(const core::DibImage& image, vector::CVectorData& vectors, const TraceSettings& settings,
                 core::ProgressSink& progress) {
    return Vectorise(image, vectors, settings, progress, nullptr);
}

Result Vectorise(const core::DibImage& image, vector::CVectorData& vectors, const TraceSettings& settings,
                 core::ProgressSink& progress, const core::DibImage* ink) {
    vectors.ClearPolylines();
    // The distance map of the ink before thinning, when widths are asked for and that ink is a
    // picture of the same size the thinning could read (a pixel backup of a palette picture
    // read with the picture's colour table); without it every width stays 0.
    vector::NetworkOptions network;
    network.bCleanJunctions = settings.bCleanJunctions;
    network.dPruneSpurs = settings.dPruneSpurs;
    network.dJoinAngle = settings.dJoinAngle;
    network.dBridgeGaps = settings.dBridgeGaps;
    // Width classes need the widths too; colour classes read the same picture's colours. The
    // network measures its nodes on the same distances; without widths asked for it reads them
    // off a bit mask of the ink, a sixty-fourth of the map's work and an eighth of its memory.
    const bool measureWidths = settings.bLineWidths || !settings.widthLayers.empty();
    vector::CStrokeWidths widths;
    vector::CInkMask inkMask;
    std::optional<skeleton::CInkRows> rows;
    if (ink) {
        rows.emplace(*ink, image);
        if (!rows->IsReadable() || rows->Width() != image.GetWidth() || rows->Height() != image.GetHeight())
            rows.reset();
    }
    if (rows) {
        const auto read = [&rows](int32_t y, uint8_t* cells) { rows->Read(y, cells); };
        if (measureWidths) widths.Build(rows->Width(), rows->Height(), read);
        else if (network.Any()) inkMask.Build(rows->Width(), rows->Height(), read);
    }
    const vector::LineOutputOptions options{settings.bSmooth, settings.bReduce, settings.dTolerance,
                                            settings.dArcTolerance};
    vector::CLineOutput output([options] { return options; }, vectors.m_nLinesRemaining, vectors.m_nLinesSaved,
                               [&vectors](const vector::PointList& points) { return vectors.AddPolyline(points); });
    if (settings.dArcTolerance > 0.0)
        output.SetCurvesSink([&vectors](std::unique_ptr<vector::PolylineCurves> curves) {
            vectors.m_polylines.back()->SetCurves(std::move(curves));
        });
    const size_t since = progress.Reported().size();
    // With the network the lines are held until the scan is done, then go to line output.
    vector::CLineNetwork held = measureWidths ? vector::CLineNetwork(network, &widths)
                                              : vector::CLineNetwork(network, &inkMask);
    vector::CVectoriser tracer(network.Any() ? static_cast<vector::TracedLineSink&>(held) : output, progress);
    bool traced = tracer.Vectorise(image) != 0;
    if (network.Any() && traced) {
        try {
            held.Finish(output);
        } catch (const std::bad_alloc&) {
            progress.Report(core::MessageOf(res::IDS_OUT_OF_STORAGE_NEW_IMAGE));
            traced = false;
        }
    }
    Result result = Finished(progress, since, traced);
    result.bCrowded = tracer.StoppedAtCrowdedPixel();
    if (!traced) vectors.ClearPolylines();  // no partial result stays
    // Each polyline's width along its vertices, the polylines on the worker threads once the
    // tracing (one thread) is done. A polyline whose scratch cannot be had keeps 0.
    if (!widths.IsEmpty()) {
        const vector::PolylineArray& lines = vectors.m_polylines;
        core::ParallelFor(0, static_cast<int64_t>(lines.size()), 256, [&](int64_t from, int64_t to) {
            for (int64_t i = from; i < to; ++i) {
                try {
                    lines[static_cast<size_t>(i)]->m_dWidth = widths.MeasurePolyline(*lines[static_cast<size_t>(i)]);
                } catch (const std::bad_alloc&) {
                }
            }
        });
    }
    // Without the memory for the lines' colours no line gets a layer; the tracing stands.
    if (traced) {
        try {
            AssignLayers(vectors.m_polylines, settings, rows ? &*rows : nullptr);
        } catch (const std::bad_alloc&) {
            for (const auto& polyline : vectors.m_polylines) polyline->m_pLayer.reset();
        }
    }
    result.nCount = static_cast<int64_t>(vectors.m_polylines.size());
    return result;
}

namespace {

// One run of straightening over the selection. Each selected ID takes the front of its queue
// of array positions, so nothing scans the array. A converted polyline is only marked in its
// slot (left without vertices, it draws nothing) and the straight line goes on the end of the
// array and of its ID's queue; the marked slots leave the array in one sweep when the run
// ends, which leaves the array as taking each slot out at once would have. The array keeps its
// length through the run (each conversion takes one polyline out and puts one in), so every
// polyline the queues hold lies within the positions the run looks at.
class StraightenRun {
public:
    StraightenRun(vector::CVectorData& vectors, const StraightenSettings& settings, const EditHooks& hooks)
        : m_vectors(vectors), m_queues(vectors.m_polylines), m_settings(settings), m_hooks(hooks) {}
    ~StraightenRun() { m_vectors.SweepMarkedPolylines(); }
    StraightenRun(const StraightenRun&) = delete;
    StraightenRun& operator=(const StraightenRun&) = delete;

    // One selected ID: the first of its polylines that has vertices (forced) or the first
    // candidate, confirmed first (the program decides). What is passed over stays passed
    // over: a polyline without vertices never gains any, and a non-candidate never changes
    // while the run goes on. False when the confirmation said Stop.
    bool Step(int32_t id) {
        const bool forced = m_settings.mode == StraightMode::Forced;
        for (size_t position; (position = m_queues.Front(id)) != vector::CIdQueues::npos;) {
            if (position >= m_vectors.m_polylines.size()) {  // the array was emptied meanwhile
                m_queues.PopFront(id);
                continue;
            }
            const vector::CPolyline& polyline = *m_vectors.m_polylines[position];
            // A polyline without vertices has no ends to join; it is passed over.
            if (polyline.Vertices().empty() ||
                (!forced && !vector::IsStraightCandidate(polyline, m_settings.fTolerance))) {
                m_queues.PopFront(id);
                continue;
            }
            if (!forced && m_hooks.confirm) {
                const Answer answer = m_hooks.confirm(id);
                if (answer != Answer::Yes) return answer == Answer::No;
            }
            m_queues.PopFront(id);
            ConvertAt(position);
            return true;
        }
        return true;
    }
    int64_t Converted() const { return m_nConverted; }

private:
    // Replaces the polyline at array position `index` by its straight line, appended at the
    // end with the same ID.
    void ConvertAt(size_t index) {
        vector::CPolyline& old = *m_vectors.m_polylines[index];
        if (m_hooks.before) m_hooks.before(old);
        const int32_t id = old.m_nID;
        // The straight line keeps the stroke's width, layer and elevation.
        const vector::LineAttributes attributes = vector::AttributesOf(old);
        vector::ConvertToStraight(old, [this, &attributes](int32_t newId, const vector::PointList& points) {
            const int added = m_vectors.AddPolylineWithId(newId, points);
            if (added) vector::SetAttributes(*m_vectors.m_polylines.back(), attributes);
            m_queues.PushBack(newId, m_vectors.m_polylines.size() - 1);
            return added;
        });
        m_vectors.MarkPolylineRemoved(index);
        ++m_nConverted;
        if (m_hooks.after) m_hooks.after(id);
    }

    vector::CVectorData& m_vectors;
    vector::CIdQueues m_queues;
    const StraightenSettings& m_settings;
    const EditHooks& m_hooks;
    int64_t m_nConverted = 0;
};

Result Edited(int64_t count, bool stopped) {
    Result result;
    result.nCount = count;
    if (stopped) result.outcome = Outcome::Cancelled;
    return result;
}

}  // namespace

Result Straighten(vector::CVectorData& vectors, const std::vector<int32_t>& ids, const StraightenSettings& settings,
                  const EditHooks& hooks) {
    // The loop runs over a copy: hooks may hand control to the desktop, which may change the
    // selection meanwhile.
    const std::vector<int32_t> selected = ids;
    int64_t converted = 0;
    bool stopped = false;
    {
        StraightenRun run(vectors, settings, hooks);
        for (const int32_t id : selected) {
            if ((hooks.stop && hooks.stop()) || !run.Step(id)) {
                stopped = true;
                break;
            }
        }
        converted = run.Converted();
    }
    return Edited(converted, stopped);
}

Result Spline(vector::CVectorData& vectors, const std::vector<int32_t>& ids, const EditHooks& hooks) {
    const vector::CPolyGeometry geometry;
    const std::vector<int32_t> selected = ids;
    int64_t smoothed = 0;
    for (const int32_t id : selected) {
        if (hooks.stop && hooks.stop()) return Edited(smoothed, true);
        vector::CPolyline* polyline = vectors.FindPolylineById(id);
        if (!polyline) continue;
        if (hooks.before) hooks.before(*polyline);
        geometry.BezierSmooth(*polyline);
        vectors.SetVectorsModifiedFlag();  // changed in place, past the polyline operations
        ++smoothed;
        if (hooks.after) hooks.after(id);
    }
    return Edited(smoothed, false);
}

int32_t PickPolyline(const vector::CVectorData& vectors, double x, double y) {
    return vector::FindNearestPolyline(vectors.m_polylines, x, y);
}

std::vector<int32_t> AllIds(const vector::CVectorData& vectors) {
    std::vector<int32_t> ids;
    ids.reserve(vectors.m_polylines.size());
    for (const auto& polyline : vectors.m_polylines) ids.push_back(polyline->m_nID);
    return ids;
}

Result DeleteSelected(vector::CVectorData& vectors, const std::vector<int32_t>& ids) {
    Result result;
    result.nCount = static_cast<int64_t>(vectors.RemovePolylinesById(ids));
    return result;
}

Result ReadArc(const std::string& path, vector::CVectorData& vectors, const ArcReadSettings& settings,
               core::MessageSink& messages, vectorio::ArcReadReport* report) {
    vectorio::ArcReadReport local;
    if (!report) report = &local;
    // Read into an array of its own, so that the polylines change only once the whole file
    // has proved good. A file that is no ARC file brings no polylines, so it replaces none.
    struct Recorder final : core::MessageSink {
        core::MessageSink& inner;
        core::Message last;
        explicit Recorder(core::MessageSink& to) : inner(to) {}
        void Report(const core::Message& message) override {
            last = message;
            inner.Report(message);
        }
    } recorder(messages);
    vector::PolylineArray read;
    if (vectorio::ReadVectorFile(path, read, recorder, report) != 1) {
        core::Message why = recorder.last;
        if (why.Empty() && (report->status == vectorio::ArcReadStatus::Malformed ||
                            report->status == vectorio::ArcReadStatus::OutOfRange)) {
            why.id = res::IDS_ERROR_OPENING_VECTOR_FILE;
            why.x = static_cast<int32_t>(report->nLine);
            why.reason = report->error;
        }
        why.path = path;
        return Failure(std::move(why));
    }
    if (settings.bReplace && report->status == vectorio::ArcReadStatus::Read) vectors.ClearPolylines();
    Result result;
    result.nCount = static_cast<int64_t>(read.size());
    for (auto& polyline : read) vectors.AppendPolyline(std::move(polyline));
    return result;
}

Result WriteVectors(const std::string& path, const vector::PolylineArray& polylines,
                    const vectorio::VectorFileContext& context, core::ProgressSink& progress,
                    const vectorio::VectorWriteOptions& options, vectorio::VectorWriteReport* report) {
    vectorio::VectorWriteReport local;
    if (!report) report = &local;
    if (polylines.empty()) {
        *report = {};
        return Failure(res::IDS_NO_VECTOR_DATA);
    }
    const size_t since = progress.Reported().size();
    const bool written = vectorio::WriteVectorFile(path, polylines, context, progress, options, report) == 1;
    if (report->status == vectorio::VectorWriteStatus::Cancelled) {
        Result result;
        result.outcome = Outcome::Cancelled;
        return result;
    }
    Result result = Finished(progress, since, written);
    if (!written && result.message.Empty()) {
        result.message.id = res::IDS_ERROR_SAVING_VECTOR_FILE;
        result.message.reason = report->error;
    }
    result.message.path = path;
    if (written) result.nCount = static_cast<int64_t>(polylines.size());
    return result;
}

vectorio::VectorFileContext ContextOf(const core::DibImage& image) {
    vectorio::VectorFileContext context;
    if (!image.IsEmpty()) {
        context.dWidth = static_cast<double>(image.GetWidth());
        context.dHeight = static_cast<double>(image.GetHeight());
    }
    return context;
}

}  // namespace rastovec::ops
