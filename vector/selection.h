// Picking a polyline: the nearest one to a point, measured by the point-to-polyline distance
// of CPolyGeometry, with no distance limit. Walking a selection: the polylines of each
// feature ID in array order, as queues.
#pragma once

#include "vector/poly_geometry.h"
#include "vector/polyline.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace rastovec::vector {

// The ID of the polyline nearest to (x, y), walking the array in order; a later polyline wins
// a tie. Polylines that give no distance (fewer than two vertices) are passed over;
// kNoHitId when none gives one.
int32_t FindNearestPolyline(const PolylineArray& polylines, double x, double y);
// The array position of that polyline, for a command that changes the one line picked and not
// every line with its ID; npos (SIZE_MAX) when none gives a distance.
size_t FindNearestPolylineIndex(const PolylineArray& polylines, double x, double y);

// The array positions of each feature ID's polylines, in array order, as one queue per ID: a
// command that works through a selection takes the front of an ID's queue, pops the polylines
// it has dealt with or passes over for good, and pushes the ones it appends to the array. A
// scan of the array for every selected ID made such commands quadratic; here each step costs
// one binary search over the IDs. Built in one pass over the array (plus a sort when the IDs
// do not rise along it).
class CIdQueues {
public:
    static constexpr size_t npos = std::numeric_limits<size_t>::max();

    explicit CIdQueues(const PolylineArray& polylines);

    // The position at the front of the ID's queue; npos when the queue is empty or the array
    // had no polyline with the ID when the queues were built.
    size_t Front(int32_t id) const;
    // Takes the front position off the ID's queue (nothing when it is empty).
    void PopFront(int32_t id);
    // Puts a position past every position queued so far (a polyline just appended) at the
    // back of its ID's queue. An ID the array did not have when the queues were built has no
    // queue; the call then does nothing and returns false.
    bool PushBack(int32_t id, size_t position);

private:
    size_t Queue(int32_t id) const;  // the ID's queue number, or npos

    std::vector<int32_t> m_ids;   // every ID once, rising; the queue number is the index
    std::vector<size_t> m_head;   // by queue: the front position, npos when empty
    std::vector<size_t> m_tail;   // by queue: the back position
    std::vector<size_t> m_next;   // by array position: the next position in its queue
};

}  // namespace rastovec::vector
