// Line output: every line the tracer completes is smoothed (single-pixel zig-zags pulled
// halfway back), reduced (points within a tolerance of a straight chord dropped), counted in
// the two vectorisation statistics and handed to whoever keeps the polylines.
#pragma once

#include "vector/arc_fit.h"
#include "vector/polyline.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace rastovec::vector {

// A point of a line being written (pixel units, x = column, y = row, y down).
struct LinePoint {
    double x = 0.0;
    double y = 0.0;
};

// Signed perpendicular distance of b from the line through a and c: positive on the side the
// normal (-dy, dx) points to. When a and c coincide it is the plain distance |b - a|.
double SignedDistance(const LinePoint& a, const LinePoint& b, const LinePoint& c);

// Moves p to signed distance d from the line a -> c, keeping its projection on that line.
// When a and c coincide, p moves along the ray from a through p to distance |d| from a (to a
// itself when |d| is below 0.000001, or when p already sits on a and has no ray).
void MovePointToDistance(double d, const LinePoint& a, LinePoint& p, const LinePoint& c);

// Moves every lone spike (an interior point whose deviation from the chord of its neighbours
// has the opposite sign of both neighbouring deviations) to half its deviation. Decisions and
// chords all come from the points as they were before smoothing. Fewer than 4 points: no change.
void SmoothLine(PointBuffer& points);

// Removes the points that lie within `tolerance` of a chord (and whose mean offset stays within
// a third of it), keeping both end points and the order; returns the number removed.
int32_t ReduceLine(PointBuffer& points, double tolerance);

// The settings line output reads for every line.
struct LineOutputOptions {
    bool bSmooth = true;
    bool bReduce = true;
    double dTolerance = 1.2;  // pixel widths
    // Arcs and circles fitted within this many pixels (FitArcs) when above 0; 0 fits none.
    double dArcTolerance = 0.0;
};

// Where written lines go: returns non-zero when the polyline was added.
using AddPolylineFn = std::function<int(const PointList&)>;

// Where the arcs fitted to the polyline just added go.
using AddCurvesFn = std::function<void(std::unique_ptr<PolylineCurves>)>;

// Smooths and reduces one traced line as the options say, raises the statistics (segments that
// remain, points reduction removed) and adds the result through addPolyline. Returns 1.
// With an arc tolerance and addCurves, arcs are fitted to the smoothed points before the
// reduction, which then works on each piece alone so that the ends of every arc stay
// vertices; a line with an arc or circle hands its pieces (in the order of the polyline's
// vertices) to addCurves once addPolyline has added it. A line without one is reduced and
// added exactly as without the tolerance.
int WriteLine(PointBuffer& points, const LineOutputOptions& options, int32_t& nLinesRemaining,
              int32_t& nLinesSaved, const AddPolylineFn& addPolyline, const AddCurvesFn& addCurves = {});

// WriteLine in two halves: the work on the line's own points (smoothing, arcs, reduction), which
// lines may go through at once on different threads, and the adding, in the lines' order.
struct PreparedLine {
    std::vector<CurvePiece> pieces;  // the fitted arcs, none when the line has none
    int32_t nSaved = 0;              // the points reduction removed
};
PreparedLine PrepareLine(PointBuffer& points, const LineOutputOptions& options, bool bFitArcs);
void AddPreparedLine(const PointBuffer& points, const PreparedLine& prepared, const LineOutputOptions& options,
                     int32_t& nLinesRemaining, int32_t& nLinesSaved, const AddPolylineFn& addPolyline,
                     const AddCurvesFn& addCurves);

// What the tracer hands every completed line to. The points are the tracer's own buffer: a sink
// may change them in place, and must not keep them after it returns.
class TracedLineSink {
public:
    virtual ~TracedLineSink() = default;
    virtual void WriteLine(PointBuffer& points) = 0;
    // Many lines at once, as WriteLine would take them one after the other.
    virtual void WriteLines(std::vector<PointBuffer>& lines) {
        for (PointBuffer& line : lines) WriteLine(line);
    }
};

// The sink of a vectorisation run: line output with settings read at every line, statistics
// and polylines kept by the caller (the document).
class CLineOutput : public TracedLineSink {
public:
    CLineOutput(std::function<LineOutputOptions()> options, int32_t& nLinesRemaining, int32_t& nLinesSaved,
                AddPolylineFn addPolyline)
        : m_options(std::move(options)),
          m_pLinesRemaining(&nLinesRemaining),
          m_pLinesSaved(&nLinesSaved),
          m_addPolyline(std::move(addPolyline)) {}

    void WriteLine(PointBuffer& points) override {
        vector::WriteLine(points, m_options(), *m_pLinesRemaining, *m_pLinesSaved, m_addPolyline, m_addCurves);
    }
    // The lines' own work on the worker threads (the settings read once for all of them), then
    // each added in turn: the same polylines, arcs and statistics as WriteLine line by line.
    void WriteLines(std::vector<PointBuffer>& lines) override;
    // Where the fitted arcs of each polyline added go (none: no arcs are fitted).
    void SetCurvesSink(AddCurvesFn addCurves) { m_addCurves = std::move(addCurves); }

private:
    std::function<LineOutputOptions()> m_options;
    int32_t* m_pLinesRemaining;
    int32_t* m_pLinesSaved;
    AddPolylineFn m_addPolyline;
    AddCurvesFn m_addCurves;
};

}  // namespace rastovec::vector
