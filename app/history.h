// CHistory: the undo and redo lists of one document. Each step is one command that changed the
// picture, the polylines or both, and holds what it takes to bring the other state back: the
// whole picture (or only the rows a pen stroke touched) and every polyline with the counters.
// Undoing a step swaps the document's state with the one it holds, so the same step redoes it.
#pragma once

#include "core/dib_image.h"
#include "vector/polyline.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace rastovec::app {

class CRastoDoc;

// What a command changes.
enum class StepParts : unsigned { Picture = 1, Vectors = 2, Both = 3 };

// Rows of the picture, 1-based from the top: [top, top + count). An empty span is the whole
// picture.
struct RowSpan {
    int32_t top = 0;
    int32_t count = 0;
    bool IsWhole() const { return count <= 0; }
};

class CHistory {
public:
    // The history keeps at most this many steps and at most this many bytes of them; the oldest
    // steps go first.
    static constexpr size_t kDefaultSteps = 50;
    static constexpr uint64_t kDefaultBytes = uint64_t{1} << 30;

    CHistory();
    ~CHistory();
    CHistory(const CHistory&) = delete;
    CHistory& operator=(const CHistory&) = delete;

    void SetLimits(size_t steps, uint64_t bytes);
    size_t StepLimit() const { return m_nStepLimit; }
    uint64_t ByteLimit() const { return m_nByteLimit; }

    // The bytes a step of these parts would hold for the document as it is now.
    static uint64_t StepBytes(const CRastoDoc& doc, StepParts parts, RowSpan rows = {});

    // Before a command changes the document: takes the state the step brings back. False, with
    // nothing taken, when the step does not fit the limits or memory cannot be had.
    bool Begin(const CRastoDoc& doc, unsigned commandId, StepParts parts, RowSpan rows = {});
    // After a change of some rows only (a brush stroke): a step holding those rows as they
    // were, `before` their bytes top to bottom. False, nothing taken, when it does not fit.
    bool BeginRows(unsigned commandId, RowSpan rows, std::vector<uint8_t> before);
    // The command changed the document's `parts`: the step goes on the undo list and the redo
    // list is emptied. Without a step begun, the change cannot be undone and both lists are
    // emptied. The command itself sets the document's modified flag.
    void Commit(CRastoDoc& doc, StepParts parts);
    // The command left the document as it was: the step begun is dropped.
    void Abandon();
    bool IsOpen() const { return m_pOpen != nullptr; }

    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    // The command whose step Undo or Redo would take back or do again (0 when none).
    unsigned UndoCommand() const;
    unsigned RedoCommand() const;
    // Brings the state before the last step back (or the state after the last undone one).
    // False when there is none or memory for the swap cannot be had (nothing changes then).
    bool Undo(CRastoDoc& doc);
    bool Redo(CRastoDoc& doc);

    // Forgets every step (a picture read anew).
    void Clear();
    // The picture as it is now is the one in the file: undoing or redoing back to it clears the
    // modified flag, anything else sets it.
    void MarkSaved() { m_nSavedVersion = m_nVersion; }
    // No version of the picture is in a file (a scan not saved yet): every state is modified.
    void MarkNeverSaved() { m_nSavedVersion = UINT64_MAX; }
    bool IsAtSavedPicture() const { return m_nVersion == m_nSavedVersion; }

    // The whole picture the newest thinning step holds (Zhang-Suen, Stentiford, the custom and
    // the best thinning chains: the picture as it was before them) when since then only the
    // polylines changed or Prune took end branches off; null otherwise. The tracing measures
    // stroke widths and line colours on it. Valid until the history next changes.
    const core::DibImage* PictureBeforeThinning() const;

    size_t UndoSteps() const { return m_undo.size(); }
    size_t RedoSteps() const { return m_redo.size(); }
    uint64_t HeldBytes() const { return m_nHeldBytes; }

private:
    struct State;
    struct Step;
    // Takes the document's parts into a state; null when memory cannot be had.
    static std::unique_ptr<State> Capture(const CRastoDoc& doc, StepParts parts, RowSpan rows);
    static void Restore(CRastoDoc& doc, State& state);
    bool Swap(CRastoDoc& doc, std::deque<std::unique_ptr<Step>>& from, std::deque<std::unique_ptr<Step>>& to);
    void Trim();
    void Drop(std::deque<std::unique_ptr<Step>>& steps);

    std::deque<std::unique_ptr<Step>> m_undo;  // oldest first
    std::deque<std::unique_ptr<Step>> m_redo;  // the next to redo last
    std::unique_ptr<Step> m_pOpen;
    size_t m_nStepLimit = kDefaultSteps;
    uint64_t m_nByteLimit = kDefaultBytes;
    uint64_t m_nHeldBytes = 0;
    // Each change of the picture gives it a new version; the saved one is the file's.
    uint64_t m_nVersion = 0;
    uint64_t m_nNextVersion = 1;
    uint64_t m_nSavedVersion = 0;
};

}  // namespace rastovec::app
