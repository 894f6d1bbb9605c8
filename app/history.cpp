// The undo and redo lists: states taken from the document and swapped back into it.
#include "app/history.h"

#include "app/rasto_doc.h"
#include "app/rasto_view.h"
#include "core/memory_budget.h"
#include "vector/arc_fit.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace rastovec::app {

namespace {

bool Has(StepParts parts, StepParts part) { return (static_cast<unsigned>(parts) & static_cast<unsigned>(part)) != 0; }

// What one polyline costs in a state: the object, and each vertex in its list node.
constexpr uint64_t kPolylineBytes = sizeof(vector::CPolyline) + sizeof(void*) + 32;
constexpr uint64_t kVertexBytes = sizeof(vector::Vertex) + 2 * sizeof(void*);

// The rows of `rows` that lie inside the picture; empty when none does.
RowSpan Inside(const core::DibImage& image, RowSpan rows) {
    const int32_t top = std::max(rows.top, 1);
    const int32_t end = std::min(rows.top + rows.count, image.GetHeight() + 1);
    return end > top ? RowSpan{top, end - top} : RowSpan{1, 0};
}

std::unique_ptr<vector::CPolyline> Clone(const vector::CPolyline& from) {
    auto copy = std::make_unique<vector::CPolyline>(from.m_nID, vector::PointList{});
    copy->m_nNodes = from.m_nNodes;
    copy->m_dLength = from.m_dLength;
    copy->m_dLabelX = from.m_dLabelX;
    copy->m_dLabelY = from.m_dLabelY;
    copy->m_dMinX = from.m_dMinX;
    copy->m_dMinY = from.m_dMinY;
    copy->m_dMaxX = from.m_dMaxX;
    copy->m_dMaxY = from.m_dMaxY;
    copy->m_dWidth = from.m_dWidth;
    copy->m_dZ = from.m_dZ;
    copy->m_bHasZ = from.m_bHasZ;
    copy->Vertices() = from.Vertices();
    // The true arcs fitted to the vertices go along (they are only read while the vertices
    // are the ones they were fitted to).
    if (const vector::PolylineCurves* curves = from.Curves())
        copy->SetCurves(std::make_unique<vector::PolylineCurves>(*curves));
    return copy;
}

}  // namespace

struct CHistory::State {
    StepParts parts = StepParts::Picture;
    RowSpan rows;                       // the rows held, or the whole picture
    core::DibImage picture;             // the whole picture
    std::vector<uint8_t> rowBytes;      // or only these rows, top to bottom
    std::vector<std::unique_ptr<vector::CPolyline>> polylines;
    int32_t nLastFeatureId = 0, nLinesRemaining = 0, nLinesSaved = 0;
    bool bVectorsModified = false;
    uint64_t bytes = 0;
};

struct CHistory::Step {
    unsigned commandId = 0;
    std::unique_ptr<State> state;
    uint64_t stateVersion = 0;  // the picture version the held state has
};

CHistory::CHistory() = default;
CHistory::~CHistory() = default;

void CHistory::SetLimits(size_t steps, uint64_t bytes) {
    m_nStepLimit = steps;
    m_nByteLimit = bytes;
    Trim();
}

uint64_t CHistory::StepBytes(const CRastoDoc& doc, StepParts parts, RowSpan rows) {
    uint64_t bytes = 0;
    if (Has(parts, StepParts::Picture)) {
        if (rows.IsWhole()) {
            bytes += doc.m_dibImage.HeldBytes();
        } else {
            const RowSpan inside = Inside(doc.m_dibImage, rows);
            bytes += static_cast<uint64_t>(inside.count) * static_cast<uint64_t>(doc.m_dibImage.GetStride());
        }
    }
    if (Has(parts, StepParts::Vectors))
        for (const auto& polyline : doc.m_polylines)
            bytes += kPolylineBytes + kVertexBytes * polyline->Vertices().size();
    return bytes;
}

std::unique_ptr<CHistory::State> CHistory::Capture(const CRastoDoc& doc, StepParts parts, RowSpan rows) {
    auto state = std::unique_ptr<State>(new (std::nothrow) State);
    if (!state) return nullptr;
    state->parts = parts;
    state->bytes = StepBytes(doc, parts, rows);
    // The machine is asked only for a state of some size: asking costs more than a pen
    // click's row, which a failed allocation would report anyway.
    constexpr uint64_t kAskAbove = uint64_t{1} << 20;
    if (state->bytes > kAskAbove && !core::FitsInMemory(state->bytes)) return nullptr;
    try {
        if (Has(parts, StepParts::Picture)) {
            const core::DibImage& image = doc.m_dibImage;
            if (rows.IsWhole() || image.IsEmpty()) {
                state->rows = {};
                if (!state->picture.CopyFrom(image)) return nullptr;
            } else {
                state->rows = Inside(image, rows);
                const size_t stride = static_cast<size_t>(image.GetStride());
                state->rowBytes.resize(static_cast<size_t>(state->rows.count) * stride);
                for (int32_t i = 0; i < state->rows.count; ++i)
                    std::memcpy(state->rowBytes.data() + static_cast<size_t>(i) * stride,
                                image.RowBits(state->rows.top + i), stride);
            }
        }
        if (Has(parts, StepParts::Vectors)) {
            state->polylines.reserve(doc.m_polylines.size());
            for (const auto& polyline : doc.m_polylines) state->polylines.push_back(Clone(*polyline));
            state->nLastFeatureId = doc.m_nLastFeatureId;
            state->nLinesRemaining = doc.m_nLinesRemaining;
            state->nLinesSaved = doc.m_nLinesSaved;
            state->bVectorsModified = doc.IsVectorsModified();
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return state;
}

void CHistory::Restore(CRastoDoc& doc, State& state) {
    if (Has(state.parts, StepParts::Picture)) {
        core::DibImage& image = doc.m_dibImage;
        if (state.rows.IsWhole()) {
            image = std::move(state.picture);
            doc.RebuildPalette();
        } else {
            const size_t stride = static_cast<size_t>(image.GetStride());
            for (int32_t i = 0; i < state.rows.count; ++i)
                std::memcpy(image.RowBits(state.rows.top + i), state.rowBytes.data() + static_cast<size_t>(i) * stride,
                            stride);
        }
    }
    if (Has(state.parts, StepParts::Vectors)) {
        doc.ClearPolylines();
        for (auto& polyline : state.polylines) doc.AppendPolyline(std::move(polyline));
        doc.m_nLastFeatureId = state.nLastFeatureId;
        doc.m_nLinesRemaining = state.nLinesRemaining;
        doc.m_nLinesSaved = state.nLinesSaved;
        doc.SetVectorsModifiedFlag(state.bVectorsModified);
        // A selection may name polylines the state does not have.
        for (CRastoView* view : doc.GetViews()) view->m_selectedIds.clear();
    }
}

bool CHistory::Begin(const CRastoDoc& doc, unsigned commandId, StepParts parts, RowSpan rows) {
    m_pOpen.reset();
    if (m_nStepLimit == 0 || StepBytes(doc, parts, rows) > m_nByteLimit) return false;
    std::unique_ptr<State> state = Capture(doc, parts, rows);
    if (!state) return false;
    m_pOpen = std::make_unique<Step>();
    m_pOpen->commandId = commandId;
    m_pOpen->state = std::move(state);
    m_pOpen->stateVersion = m_nVersion;
    return true;
}

bool CHistory::BeginRows(unsigned commandId, RowSpan rows, std::vector<uint8_t> before) {
    m_pOpen.reset();
    const uint64_t bytes = before.size();
    if (m_nStepLimit == 0 || bytes > m_nByteLimit || rows.IsWhole()) return false;
    auto state = std::unique_ptr<State>(new (std::nothrow) State);
    if (!state) return false;
    state->parts = StepParts::Picture;
    state->rows = rows;
    state->rowBytes = std::move(before);
    state->bytes = bytes;
    m_pOpen = std::make_unique<Step>();
    m_pOpen->commandId = commandId;
    m_pOpen->state = std::move(state);
    m_pOpen->stateVersion = m_nVersion;
    return true;
}

void CHistory::Commit(CRastoDoc& /*doc*/, StepParts parts) {
    Drop(m_redo);
    // The command sets the modified flag as it always has; the version only tells Undo and Redo
    // whether they come back to the saved picture.
    if (Has(parts, StepParts::Picture)) m_nVersion = m_nNextVersion++;
    if (!m_pOpen) {
        // A change no step holds: the states the steps hold no longer lead to this one.
        Drop(m_undo);
        return;
    }
    m_nHeldBytes += m_pOpen->state->bytes;
    m_undo.push_back(std::move(m_pOpen));
    Trim();
}

void CHistory::Abandon() { m_pOpen.reset(); }

unsigned CHistory::UndoCommand() const { return m_undo.empty() ? 0 : m_undo.back()->commandId; }
unsigned CHistory::RedoCommand() const { return m_redo.empty() ? 0 : m_redo.back()->commandId; }

bool CHistory::Swap(CRastoDoc& doc, std::deque<std::unique_ptr<Step>>& from, std::deque<std::unique_ptr<Step>>& to) {
    if (from.empty()) return false;
    Step& step = *from.back();
    std::unique_ptr<State> current = Capture(doc, step.state->parts, step.state->rows);
    if (!current) return false;
    m_nHeldBytes -= step.state->bytes;
    Restore(doc, *step.state);
    step.state = std::move(current);
    m_nHeldBytes += step.state->bytes;
    std::swap(step.stateVersion, m_nVersion);
    doc.SetModifiedFlag(!IsAtSavedPicture());
    to.push_back(std::move(from.back()));
    from.pop_back();
    Trim();
    return true;
}

bool CHistory::Undo(CRastoDoc& doc) { return Swap(doc, m_undo, m_redo); }
bool CHistory::Redo(CRastoDoc& doc) { return Swap(doc, m_redo, m_undo); }

void CHistory::Clear() {
    Drop(m_undo);
    Drop(m_redo);
    m_pOpen.reset();
}

void CHistory::Drop(std::deque<std::unique_ptr<Step>>& steps) {
    for (const auto& step : steps) m_nHeldBytes -= step->state->bytes;
    steps.clear();
}

void CHistory::Trim() {
    // The oldest undo steps go first, then the redo steps furthest away.
    const auto over = [this] { return m_undo.size() + m_redo.size() > m_nStepLimit || m_nHeldBytes > m_nByteLimit; };
    while (over() && !m_undo.empty()) {
        m_nHeldBytes -= m_undo.front()->state->bytes;
        m_undo.pop_front();
    }
    while (over() && !m_redo.empty()) {
        m_nHeldBytes -= m_redo.front()->state->bytes;
        m_redo.pop_front();
    }
}

}  // namespace rastovec::app
