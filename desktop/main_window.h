// MainWindow: the program's main window. Menu bars 128 and 129, the accelerator table and
// toolbar 128 are built from the resources and send numeric command ids to the model's
// router; their enabled and checked state is the router's, refreshed whenever the event loop
// goes idle and when a menu opens. The MDI area shows the model's document windows, and the
// status bar has the message and coordinate panes and the three keyboard panes. The commands
// that need Qt's dialogs, printing or windows are registered with the main frame at run time,
// so the model decides when they are enabled.
#pragma once

#include "app/command_router.h"
#include "app/frames.h"
#include "app/rasto_app.h"
#include "res/menus.h"

#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QToolBar>

#include <map>
#include <span>
#include <vector>

namespace rastovec::desktop {

class ChildWindow;
class DocumentWindowPlacer;
class HistogramWindow;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Every action that sends a command carries its id in this property.
    static constexpr const char* kCommandIdProperty = "rastovecCommandId";
    // The text a menu entry has in the menu resource, for entries whose handler may name them.
    static constexpr const char* kMenuTextProperty = "rastovecMenuText";

    explicit MainWindow(app::CRastoApp& app, QWidget* parent = nullptr);
    ~MainWindow() override;

    app::CCommandRouter& Router() { return m_router; }
    QMdiArea* MdiArea() const { return m_pMdiArea; }
    QToolBar* ToolBar() const { return m_pToolBar; }
    // The menu bar shown now: 128 without an active document window, 129 with one.
    unsigned CurrentMenuId() const { return m_nCurrentMenu; }
    // Status panes 0 (messages), 1 (coordinates), 2 ... 4 (CAPS, NUM, SCRL).
    QLabel* StatusPane(int index) const { return m_statusPanes.at(static_cast<size_t>(index)); }
    // The pane beside the coordinates that shows the active window's zoom ("2:1", "1:1",
    // "1:3"); empty without a document window.
    QLabel* ZoomPane() const { return m_pZoomPane; }
    ChildWindow* WindowOf(const app::CChildFrame* frame) const;
    ChildWindow* ActiveChildWindow() const;
    // The floating histogram window, made at start-up and living as long as this window.
    HistogramWindow* Histogram() const { return m_pHistogramWindow; }

    // Carries out a command as its menu item, button or key would.
    bool Execute(unsigned id);
    // Brings every action's enabled and checked state up to date with the router.
    void RefreshCommandStates();
    // The keyboard panes from a key event's native modifier state (X11 only; see the .cpp).
    void UpdateLockPanes(bool caps, bool num);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct MenuBar {
        unsigned id = 0;
        std::vector<QMenu*> menus;
    };
    // One File menu's recent-file entries, in place of the menu's placeholder item.
    struct RecentEntries {
        std::vector<QAction*> actions;
    };

    void BuildMenus();
    QMenu* BuildMenu(const char* title, std::span<const res::MenuItem> items);
    QAction* MakeCommandAction(unsigned id, const QString& text, QObject* parent);
    void BuildAccelerators();
    void BuildToolBar();
    void BuildStatusBar();
    void UpdateZoomPane();
    void RegisterCommands();
    void UnregisterCommands();
    void HookFrames();
    void SwitchMenu(unsigned id);
    void UpdateRecentEntries();
    void UpdateFrameTitle();
    // The Window menu's list of the open document windows, made anew as the menu opens.
    void FillWindowList(QMenu& menu);

    void OnChildFrameCreated(app::CChildFrame& frame);
    void OnChildFrameDestroying(app::CChildFrame& frame);
    void OnChildFrameActivated(app::CChildFrame* frame);

    // Commands the desktop carries out.
    void OnFileOpenImage();
    void OnAppExit();
    void OnWindowNew();
    void OnWindowCascade();
    void OnWindowArrange();
    void OnFileMru(size_t index);
    bool HasActiveChild() const;

    app::CRastoApp& m_app;
    app::CMainFrame& m_mainFrame;
    app::CCommandRouter m_router;
    QMdiArea* m_pMdiArea = nullptr;
    DocumentWindowPlacer* m_pPlacer = nullptr;  // new document windows
    QToolBar* m_pToolBar = nullptr;
    HistogramWindow* m_pHistogramWindow = nullptr;
    std::vector<QLabel*> m_statusPanes;
    QLabel* m_pZoomPane = nullptr;
    std::map<unsigned, MenuBar> m_menuBars;
    std::vector<RecentEntries> m_recentEntries;
    unsigned m_nCurrentMenu = 0;
    QString m_frameTitle;  // the title last given to this window
    std::vector<QAction*> m_commandActions;  // menu items and buttons, refreshed when idle
    std::vector<QAction*> m_windowListActions;  // the Window menu's list, with its separator
    std::vector<unsigned> m_registeredIds;
    bool m_bRefreshing = false;
    bool m_bExitConfirmed = false;
};

}  // namespace rastovec::desktop
