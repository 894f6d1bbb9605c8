// CVectorData: the polyline operations and the ID index.
#include "vector/vector_data.h"

#include <algorithm>
#include <utility>

namespace rastovec::vector {

// Keeps an owning array of polylines in step with a feature-ID counter, a list of slots marked for
// removal and a sorted index from each ID to its first array position. Appending tries to extend
// the index in place, while an operation that shifts positions or marks a slot just invalidates
// it, and the next lookup rebuilds it. Removals by ID sweep pending marks first, because a mark is
// a plain array position that goes stale once elements move.
CVectorData::~CVectorData() { ClearPolylines(); }

// The counter is raised before use, so the first polyline after ClearPolylines gets ID 1.
int CVectorData::AddPolyline(const PointList& points) {
    ++m_nLastFeatureId;
    m_polylines.push_back(std::make_unique<CPolyline>(m_nLastFeatureId, points));
    // Must follow the push: NoteAppended reads the ID and position of the last element.
    NoteAppended();
    m_bVectorsModified = true;
    return 1;
}

int CVectorData::AddPolylineWithId(int32_t id, const PointList& points) {
    m_polylines.push_back(std::make_unique<CPolyline>(id, points));
    NoteAppended();
    m_bVectorsModified = true;
    return 1;
}

void CVectorData::AppendPolyline(std::unique_ptr<CPolyline> polyline) {
    // A null is dropped here because the index code dereferences every unmarked slot.
    if (!polyline) return;
    m_polylines.push_back(std::move(polyline));
    NoteAppended();
    m_bVectorsModified = true;
}

void CVectorData::RemovePolylineById(int32_t id) {
    SweepMarkedPolylines();
    const size_t position = FirstPositionOf(id);
    if (position == m_polylines.size()) return;
    m_polylines.erase(m_polylines.begin() + static_cast<std::ptrdiff_t>(position));
    DropIdIndex();  // every later polyline moved down one place
    --m_nLastFeatureId;
    m_bVectorsModified = true;
}

// Works by quota: ids {5, 2, 5} become (2, 1) and (5, 2), so an array with IDs 5, 2, 5, 5, 8 keeps
// its last 5 and the 8, and the counter drops by 3.
size_t CVectorData::RemovePolylinesById(const std::vector<int32_t>& ids) {
    SweepMarkedPolylines();
    if (ids.empty() || m_polylines.empty()) return 0;
    // How many times each ID is asked for: that many of its first polylines go.
    std::vector<int32_t> asked = ids;
    std::sort(asked.begin(), asked.end());
    std::vector<std::pair<int32_t, size_t>> quota;  // sorted by ID
    for (size_t i = 0; i < asked.size();) {
        size_t j = i;
        while (j < asked.size() && asked[j] == asked[i]) ++j;
        quota.emplace_back(asked[i], j - i);
        i = j;
    }
    size_t kept = 0;
    for (size_t i = 0; i < m_polylines.size(); ++i) {
        const int32_t id = m_polylines[i]->m_nID;
        auto it = std::lower_bound(quota.begin(), quota.end(), id, [](const auto& q, int32_t v) { return q.first < v; });
        if (it != quota.end() && it->first == id && it->second > 0) {
            --it->second;
            m_polylines[i].reset();
            continue;
        }
        // Survivors close up over the emptied slots in their old order; the resize below cuts off
        // the null tail.
        if (kept != i) m_polylines[kept] = std::move(m_polylines[i]);
        ++kept;
    }
    const size_t removed = m_polylines.size() - kept;
    m_polylines.resize(kept);
    // With no match nothing has moved, so the index and the modified flag stay as they were.
    if (removed == 0) return 0;
    DropIdIndex();
    m_nLastFeatureId -= static_cast<int32_t>(removed);
    m_bVectorsModified = true;
    return removed;
}

void CVectorData::ClearPolylines() {
    // Marks are discarded without a sweep, since every polyline goes anyway; kept, they would hit
    // polylines added later.
    m_markedSlots.clear();
    if (!m_polylines.empty()) m_bVectorsModified = true;
    m_polylines.clear();
    DropIdIndex();
    m_nLastFeatureId = 0;
    m_nLinesRemaining = 0;
    m_nLinesSaved = 0;
}

CPolyline* CVectorData::FindPolylineById(int32_t id) const {
    const size_t position = FirstPositionOf(id);
    return position < m_polylines.size() ? m_polylines[position].get() : nullptr;
}

void CVectorData::MarkPolylineRemoved(size_t index) {
    if (index >= m_polylines.size()) return;
    m_markedSlots.push_back(index);
    DropIdIndex();  // the slot may hold the first polyline of its ID
}

void CVectorData::SweepMarkedPolylines() {
    if (m_markedSlots.empty()) return;
    // One flag per slot makes a slot marked twice count once.
    std::vector<char> marked(m_polylines.size(), 0);
    for (const size_t slot : m_markedSlots)
        if (slot < marked.size()) marked[slot] = 1;
    m_markedSlots.clear();
    size_t kept = 0;
    for (size_t i = 0; i < m_polylines.size(); ++i) {
        if (marked[i]) {
            m_polylines[i].reset();
            continue;
        }
        if (kept != i) m_polylines[kept] = std::move(m_polylines[i]);
        ++kept;
    }
    m_polylines.resize(kept);
    DropIdIndex();
    m_bVectorsModified = true;
}

// ---- the ID index ---------------------------------------------------------------------------

void CVectorData::BuildIdIndex() const {
    std::vector<char> marked;
    if (!m_markedSlots.empty()) {
        marked.assign(m_polylines.size(), 0);
        for (const size_t slot : m_markedSlots)
            if (slot < marked.size()) marked[slot] = 1;
    }
    m_idIndex.clear();
    m_idIndex.reserve(m_polylines.size());
    bool sorted = true;
    for (size_t i = 0; i < m_polylines.size(); ++i) {
        if (!marked.empty() && marked[i]) continue;
        const int32_t id = m_polylines[i]->m_nID;
        // Equality also clears the flag, so duplicates reach the sort and unique below: IDs 1, 2,
        // 2 leave 2 at position 1.
        if (!m_idIndex.empty() && id <= m_idIndex.back().nId) sorted = false;
        m_idIndex.push_back({id, i});
    }
    // Traced and read polylines come in rising ID order, which needs no sort. Otherwise the
    // sort by (ID, position) brings each ID's first polyline to the front of its run.
    if (!sorted) {
        std::sort(m_idIndex.begin(), m_idIndex.end(), [](const IdSlot& a, const IdSlot& b) {
            return a.nId != b.nId ? a.nId < b.nId : a.nPosition < b.nPosition;
        });
        const auto last = std::unique(m_idIndex.begin(), m_idIndex.end(),
                                      [](const IdSlot& a, const IdSlot& b) { return a.nId == b.nId; });
        m_idIndex.erase(last, m_idIndex.end());
    }
    m_bIdIndexValid = true;
}

// With IDs 1, 3, 7 indexed, appending 9 adds an entry, 3 changes nothing, and 5 lands on 7 in the
// search and drops the index.
void CVectorData::NoteAppended() {
    if (!m_bIdIndexValid) return;
    const size_t position = m_polylines.size() - 1;
    const int32_t id = m_polylines[position]->m_nID;
    if (m_idIndex.empty() || id > m_idIndex.back().nId) {
        m_idIndex.push_back({id, position});
        return;
    }
    // An ID already indexed keeps its first polyline; a new one inside the range is sorted
    // in at the next lookup.
    const auto it = std::lower_bound(m_idIndex.begin(), m_idIndex.end(), id,
                                     [](const IdSlot& s, int32_t v) { return s.nId < v; });
    if (it == m_idIndex.end() || it->nId != id) DropIdIndex();
}

// Not found is reported as the array size, which callers must test before using the position. This
// const lookup may rebuild the mutable index.
size_t CVectorData::FirstPositionOf(int32_t id) const {
    if (!m_bIdIndexValid) BuildIdIndex();
    const auto it = std::lower_bound(m_idIndex.begin(), m_idIndex.end(), id,
                                     [](const IdSlot& s, int32_t v) { return s.nId < v; });
    return it != m_idIndex.end() && it->nId == id ? it->nPosition : m_polylines.size();
}

}  // namespace rastovec::vector
