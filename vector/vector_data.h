// CVectorData: the polylines of a drawing with their feature-ID counter and the two statistics
// of the tracing that made them, and the operations that keep them in step — adding with the
// next ID or a given one, removing by ID, clearing, finding by ID through an index, and the
// marks that let one command take many polylines out of the middle in a single sweep. The
// document holds one; the operations work on one without any document.
#pragma once

#include "vector/polyline.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace rastovec::vector {

class CVectorData {
public:
    CVectorData() = default;
    virtual ~CVectorData();
    CVectorData(const CVectorData&) = delete;
    CVectorData& operator=(const CVectorData&) = delete;

    // --- polylines ---
    // Next feature ID from the counter; appends; returns 1.
    int AddPolyline(const PointList& points);
    // Given ID, counter untouched; returns 1.
    int AddPolylineWithId(int32_t id, const PointList& points);
    // Appends a polyline built elsewhere (the file reader), counter untouched.
    void AppendPolyline(std::unique_ptr<CPolyline> polyline);
    // Destroys the first polyline with this ID and decrements the counter; nothing when none has it.
    void RemovePolylineById(int32_t id);
    // RemovePolylineById for each ID in turn, in one pass over the array: the k-th time an ID
    // comes, the k-th polyline with it goes (when there is one), and the counter drops once
    // for every polyline removed. Returns how many were removed.
    size_t RemovePolylinesById(const std::vector<int32_t>& ids);
    // Destroys every polyline and zeroes the counter and both statistics.
    void ClearPolylines();
    // The first polyline with this ID in array order, or null. Looked up in the ID index,
    // which the first lookup after a change builds: one thread at a time.
    CPolyline* FindPolylineById(int32_t id) const;

    // Removing polylines one at a time from anywhere in the array: taking a slot out moves every
    // later one, which over a whole drawing is quadratic. MarkPolylineRemoved only notes the
    // slot (the polyline stays in it and the caller leaves it without vertices, so it draws
    // nothing); SweepMarkedPolylines destroys every marked polyline in one pass, the others
    // keeping their order, which leaves the array exactly as removing each slot at once would
    // have. The counter is not touched. Appending keeps the marks; the removals and
    // ClearPolylines sweep first; lookups by ID pass over marked slots.
    void MarkPolylineRemoved(size_t index);
    void SweepMarkedPolylines();

    // Whether the polylines were traced, read or edited since they were last written in full.
    bool IsVectorsModified() const { return m_bVectorsModified; }
    void SetVectorsModifiedFlag(bool modified = true) { m_bVectorsModified = modified; }

    int32_t m_nLinesRemaining = 0;
    int32_t m_nLinesSaved = 0;
    int32_t m_nLastFeatureId = 0;
    // Which polylines, in which order, with which IDs changes only through the polyline
    // operations above, which keep the ID index in step; vertices may be edited in place, and
    // everyone may read the array.
    PolylineArray m_polylines;

private:
    // One entry of the ID index: a feature ID and the array position of its first polyline.
    struct IdSlot {
        int32_t nId;
        size_t nPosition;
    };
    // The index is built on the first lookup after a change that moved polylines; appending
    // keeps it (an ID past the last, or one already in it, whose first polyline stays first).
    void BuildIdIndex() const;
    void NoteAppended();
    void DropIdIndex() { m_bIdIndexValid = false; }
    // The position of the first unmarked polyline with this ID, or m_polylines.size().
    size_t FirstPositionOf(int32_t id) const;

    mutable std::vector<IdSlot> m_idIndex;  // sorted by ID, one entry per ID
    mutable bool m_bIdIndexValid = false;
    std::vector<size_t> m_markedSlots;  // MarkPolylineRemoved's slots, not yet swept

    bool m_bVectorsModified = false;
};

}  // namespace rastovec::vector
