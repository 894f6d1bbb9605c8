// CMainFrame and CChildFrame: the main window and the document windows as the application
// model sees them. The main frame keeps the document windows with the active one, the
// histogram window's on-flag and its two commands; a child frame holds the one view of its
// window. The desktop builds its windows from these and hears of changes through the hooks.
#pragma once

#include "app/command_router.h"
#include "app/dialog_host.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace rastovec::app {

class CRastoApp;
class CRastoDoc;
class CRastoView;

class CChildFrame : public CCmdTarget {
public:
    explicit CChildFrame(std::unique_ptr<CRastoView> view);
    ~CChildFrame() override;

    CRastoView* GetActiveView() const { return m_pView.get(); }
    CRastoDoc* GetActiveDocument() const;

protected:
    // A child frame has no commands of its own; the desktop may add some at run time.
    bool OnClassCommand(unsigned id, CommandUi* ui) override;

private:
    std::unique_ptr<CRastoView> m_pView;
};

// The product-information dialog (resource 181): no fields of its own; button 1064 opens the
// professional edition's web page.
class CProductInfoDlg : public DialogModel {
public:
    static constexpr int kVisitButton = 1064;
    explicit CProductInfoDlg(const CRastoApp& app) : m_app(app) {}
    int DialogId() const override { return 181; }
    void OnVisitProEdition();
    void OnClicked(int controlId) override {
        if (controlId == kVisitButton) OnVisitProEdition();
    }

private:
    const CRastoApp& m_app;
};

class CMainFrame : public CCmdTarget {
public:
    explicit CMainFrame(CRastoApp& app) : m_app(app) {}
    ~CMainFrame() override;
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    // --- document windows ---
    // A new window with a new view on the document; it becomes the active one and the view
    // gets its initial update.
    CChildFrame* CreateChildFrame(CRastoDoc& doc);
    // Closes a window. When it was the document's last window the document closes with it;
    // nothing is asked.
    void DestroyChildFrame(CChildFrame* frame);
    void MDIActivate(CChildFrame* frame);
    CChildFrame* MDIGetActive() const { return m_pActiveChild; }
    // Whether a window may close: when it is its document's last window, the document is
    // asked to save its changes first (CRastoDoc::SaveModified); false keeps it open.
    bool CanCloseFrame(CChildFrame* frame);
    // 57602 "&Close Image": after the questions, every window of the active document closes.
    void OnFileClose();
    void OnUpdateFileClose(CommandUi& ui);
    // The first window that shows the document, or null.
    CChildFrame* FindFrameOf(const CRastoDoc& doc) const;
    const std::vector<std::unique_ptr<CChildFrame>>& GetChildFrames() const { return m_childFrames; }

    // --- the histogram window ---
    // Switched on by command 32803; 0 after creation, while the window itself is visible.
    int32_t m_bHistogramOn = 0;
    bool IsHistogramBarVisible() const { return m_bHistogramBarVisible; }
    void ShowHistogramBar(bool show);

    // --- commands (the main frame's command table) ---
    void OnViewHistogram();                         // 32803
    void OnUpdateViewHistogram(CommandUi& ui);      // check mark = m_bHistogramOn
    void OnHelpProEdition();                        // 32832: the product-information dialog
    void OnUpdateIndicatorCoordinates(CommandUi& ui);  // the coordinate pane is always shown

    // Hooks the desktop sets to follow the windows of the model.
    std::function<void(CChildFrame&)> onChildFrameCreated;
    std::function<void(CChildFrame&)> onChildFrameDestroying;
    std::function<void(CChildFrame*)> onChildFrameActivated;
    std::function<void(bool)> onHistogramBarShown;

protected:
    bool OnClassCommand(unsigned id, CommandUi* ui) override;

private:
    CRastoApp& m_app;
    std::vector<std::unique_ptr<CChildFrame>> m_childFrames;
    CChildFrame* m_pActiveChild = nullptr;
    bool m_bHistogramBarVisible = true;
};

}  // namespace rastovec::app
