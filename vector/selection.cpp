// Picking the polyline nearest to a point, and the queues of positions by feature ID.
#include "vector/selection.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace rastovec::vector {

// Measures a point against each polyline in turn for the pick, and threads array positions into
// one linked queue per feature ID. The queues share one link table indexed by array position, so a
// position sits in at most one queue. Queue turns an ID into the index that the head and tail
// tables share, and the other queue methods go through it first.
size_t FindNearestPolylineIndex(const PolylineArray& polylines, double x, double y) {
    const CPolyGeometry geometry;
    size_t result = SIZE_MAX;
    double best = 0.0;
    for (size_t i = 0; i < polylines.size(); ++i) {
        const double c = geometry.PolylineDistance(*polylines[i], GeoPoint{x, y});
        if (c == kNoHitDistance) continue;
        // The SIZE_MAX test admits the first measured distance, which the starting best of 0.0
        // would otherwise shut out.
        if (result == SIZE_MAX || c <= best) {
            best = c;
            result = i;
        }
    }
    return result;
}

int32_t FindNearestPolyline(const PolylineArray& polylines, double x, double y) {
    const size_t nearest = FindNearestPolylineIndex(polylines, x, y);
    return nearest == SIZE_MAX ? kNoHitId : polylines[nearest]->m_nID;
}

CIdQueues::CIdQueues(const PolylineArray& polylines) : m_next(polylines.size(), npos) {
    // (ID, position) for every polyline, brought into ID order; positions rise within an ID.
    std::vector<std::pair<int32_t, size_t>> order;
    order.reserve(polylines.size());
    bool sorted = true;
    for (size_t i = 0; i < polylines.size(); ++i) {
        const int32_t id = polylines[i]->m_nID;
        if (!order.empty() && id < order.back().first) sorted = false;
        order.emplace_back(id, i);
    }
    // Pairs compare by ID, then position, so array order survives within an ID: IDs 7, 3, 7 become
    // (3, 1), (7, 0), (7, 2).
    if (!sorted) std::sort(order.begin(), order.end());
    for (const auto& [id, position] : order) {
        if (!m_ids.empty() && m_ids.back() == id) {
            m_next[m_tail.back()] = position;
            m_tail.back() = position;
            continue;
        }
        m_ids.push_back(id);
        m_head.push_back(position);
        m_tail.push_back(position);
    }
}

size_t CIdQueues::Queue(int32_t id) const {
    const auto it = std::lower_bound(m_ids.begin(), m_ids.end(), id);
    // lower_bound stops at the first ID not below the one sought, so a missing ID must be ruled
    // out by comparison.
    return it != m_ids.end() && *it == id ? static_cast<size_t>(it - m_ids.begin()) : npos;
}

size_t CIdQueues::Front(int32_t id) const {
    const size_t q = Queue(id);
    return q == npos ? npos : m_head[q];
}

void CIdQueues::PopFront(int32_t id) {
    const size_t q = Queue(id);
    if (q == npos || m_head[q] == npos) return;
    // Popping the last position leaves npos as head, while the tail keeps its old value.
    m_head[q] = m_next[m_head[q]];
}

bool CIdQueues::PushBack(int32_t id, size_t position) {
    const size_t q = Queue(id);
    if (q == npos) return false;
    if (position >= m_next.size()) m_next.resize(position + 1, npos);
    m_next[position] = npos;
    // An empty queue restarts from its head, because its tail still names a popped position.
    if (m_head[q] == npos) m_head[q] = position;
    else m_next[m_tail[q]] = position;
    m_tail[q] = position;
    return true;
}

}  // namespace rastovec::vector
