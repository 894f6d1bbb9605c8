// CMainFrame and CChildFrame: document windows, the histogram window's command and the
// product-information dialog.
#include "app/frames.h"

#include "app/command_ids.h"
#include "app/rasto_app.h"
#include "app/rasto_doc.h"
#include "app/rasto_view.h"
#include "core/shell.h"

#include <algorithm>
#include <array>

namespace rastovec::app {

// ---- CChildFrame ----------------------------------------------------------------------

CChildFrame::CChildFrame(std::unique_ptr<CRastoView> view) : m_pView(std::move(view)) {}

// Defined here because the header only forward-declares CRastoView, and deleting the owned view
// through its unique_ptr needs the complete type.
CChildFrame::~CChildFrame() = default;

CRastoDoc* CChildFrame::GetActiveDocument() const { return m_pView ? &m_pView->GetDocument() : nullptr; }

bool CChildFrame::OnClassCommand(unsigned /*id*/, CommandUi* /*ui*/) { return false; }

// ---- CProductInfoDlg ------------------------------------------------------------------

void CProductInfoDlg::OnVisitProEdition() { core::OpenWebPage(m_app.ProEditionUrl); }

// ---- CMainFrame: document windows -----------------------------------------------------

CMainFrame::~CMainFrame() {
    // m_pActiveChild owns nothing, so it is cleared before the frames go and never points at a
    // destroyed one. No hook runs and no document is closed on this path.
    m_pActiveChild = nullptr;
    m_childFrames.clear();
}

CChildFrame* CMainFrame::CreateChildFrame(CRastoDoc& doc) {
    auto view = std::make_unique<CRastoView>(doc);
    CRastoView* created = view.get();
    m_childFrames.push_back(std::make_unique<CChildFrame>(std::move(view)));
    CChildFrame* frame = m_childFrames.back().get();
    // The view's first update comes before the window is shown and placed, so that what the
    // window then does to the view (a zoom that fits the picture) is not undone.
    created->OnInitialUpdate();
    if (onChildFrameCreated) onChildFrameCreated(*frame);
    MDIActivate(frame);
    return frame;
}

void CMainFrame::DestroyChildFrame(CChildFrame* frame) {
    // Only the address is compared, so null or a frame that is not in the list ends the call
    // before anything is dereferenced.
    auto it = std::find_if(m_childFrames.begin(), m_childFrames.end(),
                           [frame](const auto& owned) { return owned.get() == frame; });
    if (it == m_childFrames.end()) return;
    if (onChildFrameDestroying) onChildFrameDestroying(*frame);
    // Read while the view still exists: after closing.reset() the frame pointer is dangling and
    // the document can no longer be reached through it.
    CRastoDoc* doc = frame->GetActiveDocument();
    // Ownership moves to a local so that the list is already without this frame when the
    // activation hook runs, while the object itself is still alive. It also means
    // m_childFrames.back() below cannot be the closing window.
    std::unique_ptr<CChildFrame> closing = std::move(*it);
    m_childFrames.erase(it);
    if (m_pActiveChild == frame) {
        // The most recently opened of the remaining windows becomes active.
        // With none left the desktop still hears that no window is active (its menu changes).
        m_pActiveChild = nullptr;
        if (!m_childFrames.empty()) MDIActivate(m_childFrames.back().get());
        else if (onChildFrameActivated) onChildFrameActivated(nullptr);
    }
    closing.reset();  // the view leaves its document's list here
    // This test must follow the reset, or the closing view would still be counted. With two
    // windows on a document, closing the first leaves one view and the document stays; closing the
    // second empties the list and closes it.
    if (doc && doc->GetViews().empty()) m_app.CloseDocument(doc);
}

void CMainFrame::MDIActivate(CChildFrame* frame) {
    // Activating the window that is already active does not call the hook again.
    if (frame == m_pActiveChild) return;
    m_pActiveChild = frame;
    if (onChildFrameActivated) onChildFrameActivated(frame);
}

bool CMainFrame::CanCloseFrame(CChildFrame* frame) {
    CRastoDoc* doc = frame ? frame->GetActiveDocument() : nullptr;
    if (!doc) return true;
    // Counts the windows on this document, the one being closed included. With two, the answer is
    // true and nothing is asked; with one, SaveModified decides. A frame without a document may
    // close at once.
    const auto windows = std::count_if(m_childFrames.begin(), m_childFrames.end(),
                                       [doc](const auto& owned) { return owned->GetActiveDocument() == doc; });
    return windows > 1 || doc->SaveModified();
}

void CMainFrame::OnFileClose() {
    CRastoDoc* doc = m_pActiveChild ? m_pActiveChild->GetActiveDocument() : nullptr;
    // One question covers all the document's windows, so it is asked before the first of them
    // closes; a refusal leaves every window open.
    if (!doc || !doc->SaveModified()) return;
    // The last window's going closes the document itself.
    while (CChildFrame* frame = FindFrameOf(*doc)) DestroyChildFrame(frame);
}

void CMainFrame::OnUpdateFileClose(CommandUi& ui) { ui.bEnabled = m_pActiveChild != nullptr; }

// Documents are matched by address, not by path. Frames are stored in order of creation, so the
// oldest window of a document shown several times is returned.
CChildFrame* CMainFrame::FindFrameOf(const CRastoDoc& doc) const {
    for (const auto& frame : m_childFrames)
        if (frame->GetActiveDocument() == &doc) return frame.get();
    return nullptr;
}

// ---- CMainFrame: histogram window and commands ----------------------------------------

void CMainFrame::ShowHistogramBar(bool show) {
    // Visibility is kept apart from m_bHistogramOn, which this method leaves alone. The hook is
    // called even when the state does not change.
    m_bHistogramBarVisible = show;
    if (onHistogramBarShown) onHistogramBarShown(show);
}

void CMainFrame::OnViewHistogram() {
    // The flag starts at 0 with the window visible, so with a document open the first use sets it
    // to 1 and recounts, and the second sets it to 0 and hides the window.
    m_bHistogramOn = !m_bHistogramOn;
    CRastoDoc* doc = m_pActiveChild ? m_pActiveChild->GetActiveDocument() : nullptr;
    if (!doc) return;  // the flag stays inverted
    if (m_bHistogramOn) {
        doc->UpdateHistograms();  // recounts and repaints the window
        ShowHistogramBar(true);
    } else {
        ShowHistogramBar(false);
    }
}

void CMainFrame::OnUpdateViewHistogram(CommandUi& ui) {
    ui.bChecked = m_bHistogramOn != 0;
    // Catches up when the flag is on but the window is hidden, as after the command ran with no
    // document and turned 0 into 1. Testing the visibility keeps the hook from being called on
    // every update.
    if (m_bHistogramOn && !m_bHistogramBarVisible) ShowHistogramBar(true);
}

void CMainFrame::OnHelpProEdition() {
    CProductInfoDlg dialog(m_app);
    GetDialogHost().DoModal(dialog);
}

void CMainFrame::OnUpdateIndicatorCoordinates(CommandUi& ui) { ui.bEnabled = true; }

namespace {
using Entry = CommandEntry<CMainFrame>;
using F = CMainFrame;
constexpr std::array kMainFrameCommands{
    Entry{res::ID_VIEW_HISTOGRAM, &F::OnViewHistogram, &F::OnUpdateViewHistogram},
    Entry{res::ID_HELP_PRO_EDITION, &F::OnHelpProEdition, nullptr},
    Entry{res::ID_FILE_CLOSE_IMAGE, &F::OnFileClose, &F::OnUpdateFileClose},
    Entry{ID_INDICATOR_COORDINATES, nullptr, &F::OnUpdateIndicatorCoordinates},
};
}  // namespace

bool CMainFrame::OnClassCommand(unsigned id, CommandUi* ui) {
    return DispatchCommandTable<CMainFrame>(*this, kMainFrameCommands, id, ui);
}

}  // namespace rastovec::app
