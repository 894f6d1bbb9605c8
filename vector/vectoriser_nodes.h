// The tracer's line pieces: TraceNode, one vertex of a line under construction, and the pool
// the nodes come from. A written line gives its nodes back at once, so the pool only ever
// holds as many nodes as the lines still open at one time need.
//
// Node kinds, by their links:
//   open end          front == null        the growing end, waiting in a slot
//   terminated, type 1 front == itself     an end reached by the scan
//   terminated, type 2 back == itself      the first node of a line started by the scan
//   interior          neither link points to the node itself
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace rastovec::vector {

struct TraceNode {
    TraceNode* back = nullptr;
    TraceNode* front = nullptr;
    int32_t row = 0;  // 0-based image row of the vertex
    int32_t col = 0;  // 0-based image column of the vertex
};

inline bool IsTypeOneEnd(const TraceNode* node) { return node->front == node; }
inline bool IsTypeTwoEnd(const TraceNode* node) { return node->back == node; }
inline bool IsTerminated(const TraceNode* node) { return IsTypeOneEnd(node) || IsTypeTwoEnd(node); }

// Nodes in chunks with a free list. Memory of released nodes stays with the pool until Clear,
// so a link that still points at a released node never reaches freed memory.
class NodePool {
public:
    NodePool() = default;
    NodePool(const NodePool&) = delete;
    NodePool& operator=(const NodePool&) = delete;

    // A node at (row, col) with both links null.
    TraceNode* New(int32_t row, int32_t col) {
        if (!m_pFree) Grow();
        TraceNode* node = m_pFree;
        m_pFree = node->front;
        *node = TraceNode{nullptr, nullptr, row, col};
        ++m_nLive;
        return node;
    }
    // Gives a node back; a node already given back is left alone.
    void Release(TraceNode* node) {
        if (!node || node->row == kReleasedRow) return;
        node->row = kReleasedRow;
        node->back = nullptr;
        node->front = m_pFree;
        m_pFree = node;
        --m_nLive;
    }
    static bool IsReleased(const TraceNode* node) { return node->row == kReleasedRow; }
    // Forgets every node, released or not (the end of a run).
    void Clear() {
        m_chunks.clear();
        m_pFree = nullptr;
        m_nLive = 0;
        m_nCapacity = 0;
    }
    size_t Live() const { return m_nLive; }
    size_t Capacity() const { return m_nCapacity; }

private:
    static constexpr int32_t kReleasedRow = INT32_MIN;
    static constexpr size_t kChunkNodes = 1024;

    void Grow() {
        auto chunk = std::make_unique<TraceNode[]>(kChunkNodes);
        for (size_t i = 0; i < kChunkNodes; ++i) {
            chunk[i].row = kReleasedRow;
            chunk[i].front = i + 1 < kChunkNodes ? &chunk[i + 1] : m_pFree;
        }
        m_pFree = &chunk[0];
        m_chunks.push_back(std::move(chunk));
        m_nCapacity += kChunkNodes;
    }

    std::vector<std::unique_ptr<TraceNode[]>> m_chunks;
    TraceNode* m_pFree = nullptr;
    size_t m_nLive = 0;
    size_t m_nCapacity = 0;
};

}  // namespace rastovec::vector
