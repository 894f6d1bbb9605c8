// MainWindow: menus, accelerators, toolbar and status bar from the resources; the document
// windows of the model in the MDI area.
#include "desktop/main_window.h"

#include "app/rasto_doc.h"
#include "app/rasto_view.h"
#include "core/number_text.h"
#include "desktop/artwork.h"
#include "desktop/child_window.h"
#include "desktop/histogram_window.h"
#include "desktop/view_widget.h"
#include "desktop/window_placement.h"
#include "res/accelerators.h"
#include "res/resource_ids.h"
#include "res/string_ids.h"
#include "res/string_table.h"
#include "res/toolbar.h"

#include <QAbstractEventDispatcher>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QShortcut>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <optional>

namespace rastovec::desktop {

namespace {

QString ResText(unsigned id) {
    const char* text = res::LoadString(id);
    return text ? QString::fromUtf8(text) : QString();
}

// A command's prompt is "status-bar text\ntool tip".
QString PromptStatus(unsigned id) { return ResText(id).section(QLatin1Char('\n'), 0, 0); }
QString PromptToolTip(unsigned id) { return ResText(id).section(QLatin1Char('\n'), 1, 1); }

QKeySequence ToKeySequence(const res::Accelerator& accelerator) {
    const auto key = static_cast<uint16_t>(accelerator.key);
    int qtKey = 0;
    if (key >= 'A' && key <= 'Z') qtKey = Qt::Key_A + (key - 'A');
    else if (key >= '0' && key <= '9') qtKey = Qt::Key_0 + (key - '0');
    else if (key >= static_cast<uint16_t>(res::Key::F1) && key <= static_cast<uint16_t>(res::Key::F12))
        qtKey = Qt::Key_F1 + (key - static_cast<uint16_t>(res::Key::F1));
    else if (accelerator.key == res::Key::Backspace) qtKey = Qt::Key_Backspace;
    else if (accelerator.key == res::Key::Insert) qtKey = Qt::Key_Insert;
    else if (accelerator.key == res::Key::Delete) qtKey = Qt::Key_Delete;
    int modifiers = 0;
    if (res::HasModifier(accelerator.modifiers, res::KeyModifiers::Shift)) modifiers |= Qt::SHIFT;
    if (res::HasModifier(accelerator.modifiers, res::KeyModifiers::Ctrl)) modifiers |= Qt::CTRL;
    if (res::HasModifier(accelerator.modifiers, res::KeyModifiers::Alt)) modifiers |= Qt::ALT;
    return QKeySequence(qtKey | modifiers);
}

// The keyboard panes: Qt cannot ask for the lock keys' state, but on X11 every key event
// carries the modifier mask the server sent, where Lock (0x02) is Caps Lock and Mod2 (0x10)
// is Num Lock on every common keymap. The mask is the state before the key, so the lock key
// itself flips its bit. Scroll Lock has no bit in the mask, so SCRL is never shown; other
// windowing systems tell nothing and the panes stay empty.
class LockKeyWatcher : public QObject {
public:
    explicit LockKeyWatcher(MainWindow& window) : QObject(&window), m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
            QGuiApplication::platformName() == QLatin1String("xcb")) {
            const auto* key = static_cast<QKeyEvent*>(event);
            bool caps = (key->nativeModifiers() & 0x02) != 0;
            bool num = (key->nativeModifiers() & 0x10) != 0;
            if (event->type() == QEvent::KeyPress && key->key() == Qt::Key_CapsLock) caps = !caps;
            if (event->type() == QEvent::KeyPress && key->key() == Qt::Key_NumLock) num = !num;
            m_window.UpdateLockPanes(caps, num);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    MainWindow& m_window;
};

}  // namespace

MainWindow::MainWindow(app::CRastoApp& app, QWidget* parent)
    : QMainWindow(parent), m_app(app), m_mainFrame(*app.GetMainFrame()), m_router(app) {
    setWindowTitle(ResText(res::IDS_MAIN_WINDOW_TITLE));
    setWindowIcon(ApplicationIcon());
    m_pMdiArea = new QMdiArea(this);
    setCentralWidget(m_pMdiArea);
    m_pPlacer = new DocumentWindowPlacer(*m_pMdiArea);
    setAcceptDrops(true);
    BuildMenus();
    BuildAccelerators();
    BuildToolBar();
    BuildStatusBar();
    m_pHistogramWindow = CreateHistogramWindow(m_mainFrame, *this);
    RegisterCommands();
    HookFrames();
    SwitchMenu(m_mainFrame.MDIGetActive() ? res::IDR_RASTOTYPE : res::IDR_MAINFRAME);
    connect(m_pMdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        // Qt reports no active window while the main window itself is inactive; the model's
        // active window stays what it was.
        if (auto* child = qobject_cast<ChildWindow*>(window); child && child->Frame())
            m_mainFrame.MDIActivate(child->Frame());
    });
    // The idle update: every time the event loop has handled its events and is about to wait.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &MainWindow::RefreshCommandStates);
    qApp->installEventFilter(new LockKeyWatcher(*this));
    RefreshCommandStates();
}

MainWindow::~MainWindow() {
    // The model's windows go with this one (their widgets first), then the hooks.
    while (!m_mainFrame.GetChildFrames().empty()) m_mainFrame.DestroyChildFrame(m_mainFrame.GetChildFrames().back().get());
    m_mainFrame.onChildFrameCreated = nullptr;
    m_mainFrame.onChildFrameDestroying = nullptr;
    m_mainFrame.onChildFrameActivated = nullptr;
    UnregisterCommands();
}

// ---- menus, keys, toolbar, status bar -------------------------------------------------

QAction* MainWindow::MakeCommandAction(unsigned id, const QString& text, QObject* parent) {
    auto* action = new QAction(text, parent);
    action->setProperty(kCommandIdProperty, id);
    action->setStatusTip(PromptStatus(id));
    action->setEnabled(false);
    connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
    m_commandActions.push_back(action);
    return action;
}

QMenu* MainWindow::BuildMenu(const char* title, std::span<const res::MenuItem> items) {
    auto* menu = new QMenu(QString::fromUtf8(title), this);
    connect(menu, &QMenu::aboutToShow, this, &MainWindow::RefreshCommandStates);
    // The menu that arranges the windows lists them too, as the framework's Window menu does.
    const bool windows = std::any_of(items.begin(), items.end(),
                                     [](const res::MenuItem& item) { return item.commandId == res::ID_WINDOW_CASCADE; });
    if (windows) connect(menu, &QMenu::aboutToShow, this, [this, menu] { FillWindowList(*menu); });
    for (const res::MenuItem& item : items) {
        if (item.IsSeparator()) {
            menu->addSeparator();
        } else if (item.IsPopup()) {
            menu->addMenu(BuildMenu(item.text, item.items));
        } else if (item.commandId == res::kRecentFilePlaceholder) {
            RecentEntries entries;
            for (unsigned i = 0; i < app::CRastoApp::kRecentFiles; ++i) {
                QAction* action = MakeCommandAction(res::ID_FILE_MRU_FILE1 + i, QString::fromUtf8(item.text), menu);
                menu->addAction(action);
                entries.actions.push_back(action);
            }
            m_recentEntries.push_back(entries);
        } else {
            // The text after the tab is the hint Qt shows at the right; no key is bound here.
            QAction* action = MakeCommandAction(item.commandId, QString::fromUtf8(item.text), menu);
            action->setProperty(kMenuTextProperty, QString::fromUtf8(item.text));
            menu->addAction(action);
        }
    }
    return menu;
}

void MainWindow::BuildMenus() {
    for (const res::Menu& menu : res::AllMenus()) {
        MenuBar& bar = m_menuBars[menu.id];
        bar.id = menu.id;
        for (const res::MenuItem& popup : menu.bar) bar.menus.push_back(BuildMenu(popup.text, popup.items));
    }
}

void MainWindow::SwitchMenu(unsigned id) {
    if (id == m_nCurrentMenu) return;
    m_nCurrentMenu = id;
    menuBar()->clear();  // takes the pop-ups' actions away; the pop-ups stay ours
    for (QMenu* menu : m_menuBars[id].menus) menuBar()->addMenu(menu);
}

void MainWindow::BuildAccelerators() {
    const res::AcceleratorTable* table = res::FindAcceleratorTable(res::IDR_MAINFRAME);
    if (!table) return;
    for (const res::Accelerator& accelerator : table->entries) {
        // The key always reaches the router, which refuses a disabled command.
        auto* action = new QAction(this);
        action->setShortcut(ToKeySequence(accelerator));
        action->setShortcutContext(Qt::WindowShortcut);
        action->setProperty(kCommandIdProperty, accelerator.commandId);
        const unsigned id = accelerator.commandId;
        connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
        addAction(action);
    }
    // Ctrl+F4, the key the Close Image entry names, is no entry of the table: it is the MDI
    // frame's own key for closing the active document, and it sends the entry's command. The
    // document windows' menus carry no keys (see ChildWindow), so it is bound only here,
    // whatever key scheme the platform has.
    auto* closeKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4), this);
    closeKey->setContext(Qt::WindowShortcut);
    connect(closeKey, &QShortcut::activated, this, [this] { Execute(res::ID_FILE_CLOSE_IMAGE); });
}

void MainWindow::BuildToolBar() {
    m_pToolBar = new QToolBar(PromptToolTip(res::ID_VIEW_TOOLBAR), this);
    m_pToolBar->setObjectName(QStringLiteral("toolbar"));
    m_pToolBar->setMovable(true);
    m_pToolBar->setAllowedAreas(Qt::AllToolBarAreas);
    const res::Toolbar* toolbar = res::FindToolbar(res::IDR_MAINFRAME);
    if (toolbar) {
        m_pToolBar->setIconSize(QSize(toolbar->buttonWidth, toolbar->buttonHeight));
        for (const res::ToolbarButton& button : toolbar->buttons) {
            if (button.IsSeparator()) {
                m_pToolBar->addSeparator();
                continue;
            }
            QAction* action = MakeCommandAction(button.commandId, PromptToolTip(button.commandId), m_pToolBar);
            action->setToolTip(PromptToolTip(button.commandId));
            action->setIcon(ToolbarIcon(button.imageIndex));
            m_pToolBar->addAction(action);
        }
    }
    addToolBar(Qt::TopToolBarArea, m_pToolBar);
}

void MainWindow::BuildStatusBar() {
    QStatusBar* bar = statusBar();
    const unsigned texts[] = {res::IDS_IDLE_MESSAGE, res::IDS_INDICATOR_COORDINATES, res::IDS_INDICATOR_CAPS,
                              res::IDS_INDICATOR_NUM, res::IDS_INDICATOR_SCRL};
    for (size_t i = 0; i < std::size(texts); ++i) {
        auto* pane = new QLabel(bar);
        pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        const QString text = ResText(texts[i]);
        if (i == 0) {
            pane->setText(text);
            bar->addWidget(pane, 1);
        } else {
            // A pane is as wide as its indicator string; the keyboard panes show it only
            // while their lock is on.
            pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(text) + 2 * pane->frameWidth() + 8);
            if (i == 1) pane->setText(text);
            bar->addPermanentWidget(pane);
            if (i == 1) {
                m_pZoomPane = new QLabel(bar);
                m_pZoomPane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
                m_pZoomPane->setAlignment(Qt::AlignCenter);
                m_pZoomPane->setMinimumWidth(m_pZoomPane->fontMetrics().horizontalAdvance(ResText(res::IDS_INDICATOR_ZOOM)) +
                                             2 * m_pZoomPane->frameWidth() + 8);
                bar->addPermanentWidget(m_pZoomPane);
            }
        }
        m_statusPanes.push_back(pane);
    }
}

void MainWindow::UpdateZoomPane() {
    // The zoom as the ratio of screen pixels to picture pixels, "3:1" or "1:3".
    QString text;
    if (const ChildWindow* active = ActiveChildWindow(); active && active->View()) {
        const float zoom = active->View()->View().m_fZoom;
        // The numbers through the formatter every number shown to the user goes through.
        if (zoom >= 1.0f) text = QString::fromStdString(core::FormatGeneral(zoom, 3) + ":1");
        else if (zoom > 0.0f) text = QString::fromStdString("1:" + core::FormatGeneral(1.0 / zoom, 3));
    }
    m_pZoomPane->setText(text);  // the label repaints only when the text is another
}

void MainWindow::UpdateLockPanes(bool caps, bool num) {
    m_statusPanes[2]->setText(caps ? ResText(res::IDS_INDICATOR_CAPS) : QString());
    m_statusPanes[3]->setText(num ? ResText(res::IDS_INDICATOR_NUM) : QString());
}

// ---- command states --------------------------------------------------------------------

bool MainWindow::Execute(unsigned id) {
    const bool done = m_router.Execute(id);
    RefreshCommandStates();
    return done;
}

void MainWindow::RefreshCommandStates() {
    if (m_bRefreshing) return;
    m_bRefreshing = true;
    UpdateRecentEntries();
    // A document saved under a new name shows it at once.
    for (QMdiSubWindow* window : m_pMdiArea->subWindowList())
        if (auto* child = qobject_cast<ChildWindow*>(window)) child->UpdateTitle();
    UpdateFrameTitle();
    for (QAction* action : m_commandActions) {
        const app::CommandUi ui = m_router.GetState(action->property(kCommandIdProperty).toUInt());
        action->setEnabled(ui.bEnabled);
        // Only a checked entry is checkable, so unchecked ones show no empty box.
        action->setCheckable(ui.bChecked);
        action->setChecked(ui.bChecked);
        // An entry whose text says what it will do ("&Undo Despeckle") has it from its handler.
        const QVariant menuText = action->property(kMenuTextProperty);
        if (menuText.isValid()) {
            const QString text = ui.text.empty() ? menuText.toString() : QString::fromStdString(ui.text);
            if (action->text() != text) action->setText(text);
        }
    }
    UpdateZoomPane();
    m_bRefreshing = false;
}

// The main window's title names the active document, as "Rasto - drawing.bmp". A maximised
// document window adds its own name to the title itself, as "Rasto - [drawing.bmp]", so then
// the title here is the program's name alone. It is set only when it changes: the maximised
// window adds its name again whenever the title is set, so setting it at every idle pass would
// change it at every pass.
void MainWindow::UpdateFrameTitle() {
    const ChildWindow* active = ActiveChildWindow();
    const QString base = ResText(res::IDS_MAIN_WINDOW_TITLE);
    const QString title =
        active && !active->isMaximized() ? QStringLiteral("%1 - %2").arg(base, active->windowTitle()) : base;
    if (title == m_frameTitle) return;
    m_frameTitle = title;
    setWindowTitle(title);
}

// After a separator, "&1 a.bmp" to "&9 ..." for the first nine document windows in the order
// they were opened, the active one checked; choosing one activates it.
void MainWindow::FillWindowList(QMenu& menu) {
    for (QAction* action : m_windowListActions) {
        menu.removeAction(action);
        action->deleteLater();
    }
    m_windowListActions.clear();
    const QList<QMdiSubWindow*> windows = m_pMdiArea->subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty()) return;
    m_windowListActions.push_back(menu.addSeparator());
    const QMdiSubWindow* active = m_pMdiArea->activeSubWindow();
    for (qsizetype i = 0; i < windows.size() && i < 9; ++i) {
        QMdiSubWindow* window = windows[i];
        QAction* action = menu.addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(window->windowTitle()));
        action->setCheckable(true);
        action->setChecked(window == active);
        const QPointer<QMdiSubWindow> target(window);
        connect(action, &QAction::triggered, this, [this, target] {
            if (target) m_pMdiArea->setActiveSubWindow(target);
        });
        m_windowListActions.push_back(action);
    }
}

void MainWindow::UpdateRecentEntries() {
    const auto& files = m_app.GetRecentFiles();
    for (const RecentEntries& entries : m_recentEntries) {
        for (size_t i = 0; i < entries.actions.size(); ++i) {
            QAction* action = entries.actions[i];
            if (i < files.size()) {
                QString path = QString::fromStdString(files[i]);
                path.replace(QLatin1Char('&'), QStringLiteral("&&"));
                action->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(path));
                action->setStatusTip(PromptStatus(res::ID_FILE_MRU_FILE1 + static_cast<unsigned>(i)));
                action->setVisible(true);
            } else {
                // An empty list shows the placeholder, disabled.
                if (i == 0) action->setText(QStringLiteral("Recent File"));
                action->setVisible(i == 0 && files.empty());
            }
        }
    }
}

// ---- events ------------------------------------------------------------------------------

bool MainWindow::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        // Menu and toolbar prompts go to pane 0; leaving them shows the idle text again.
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        m_statusPanes[0]->setText(tip.isEmpty() ? ResText(res::IDS_IDLE_MESSAGE) : tip);
        return true;
    }
    return QMainWindow::event(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (app::CCommandRouter::IsBusy() || (!m_bExitConfirmed && !m_app.SaveAllModified())) {
        event->ignore();
        return;
    }
    m_bExitConfirmed = false;
    while (!m_mainFrame.GetChildFrames().empty()) m_mainFrame.DestroyChildFrame(m_mainFrame.GetChildFrames().back().get());
    event->accept();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    if (app::CCommandRouter::IsBusy()) return;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) m_app.OpenDocumentFile(url.toLocalFile().toStdString());
    event->acceptProposedAction();
    RefreshCommandStates();
}

// ---- the model's windows ----------------------------------------------------------------

void MainWindow::HookFrames() {
    m_mainFrame.onChildFrameCreated = [this](app::CChildFrame& frame) { OnChildFrameCreated(frame); };
    m_mainFrame.onChildFrameDestroying = [this](app::CChildFrame& frame) { OnChildFrameDestroying(frame); };
    m_mainFrame.onChildFrameActivated = [this](app::CChildFrame* frame) { OnChildFrameActivated(frame); };
}

ChildWindow* MainWindow::WindowOf(const app::CChildFrame* frame) const {
    if (!frame) return nullptr;
    for (QMdiSubWindow* window : m_pMdiArea->subWindowList())
        if (auto* child = qobject_cast<ChildWindow*>(window); child && child->Frame() == frame) return child;
    return nullptr;
}

ChildWindow* MainWindow::ActiveChildWindow() const { return WindowOf(m_mainFrame.MDIGetActive()); }

void MainWindow::OnChildFrameCreated(app::CChildFrame& frame) {
    if (app::CRastoDoc* doc = frame.GetActiveDocument()) m_pHistogramWindow->Follow(*doc);
    auto* window = new ChildWindow(m_mainFrame, frame);
    m_pMdiArea->addSubWindow(window);
    window->show();
    const app::CRastoDoc* doc = frame.GetActiveDocument();
    const QSize picture = doc ? QSize(doc->m_dibImage.GetWidth(), doc->m_dibImage.GetHeight()) : QSize();
    // A picture larger than the whole area opens fitted to its window, and is fitted again each
    // time the window follows the area (the area settles after the main window shows); one the
    // area holds opens at 1:1. Once the user zooms, the zoom is the user's.
    auto zoomSet = std::make_shared<std::optional<float>>();
    m_pPlacer->Place(*window, picture, [this, window, picture, zoomSet] {
        app::CRastoView* view = window->Frame() ? window->Frame()->GetActiveView() : nullptr;
        if (!view || picture.isEmpty() || (*zoomSet && view->m_fZoom != **zoomSet)) return;
        const QSize room = m_pPlacer->Room();
        if (picture.width() > room.width() || picture.height() > room.height()) view->OnViewZoomFit();
        else if (view->m_fZoom != 1.0f) view->OnViewZoomReset();
        *zoomSet = view->m_fZoom;
    });
}

void MainWindow::OnChildFrameDestroying(app::CChildFrame& frame) {
    ChildWindow* window = WindowOf(&frame);
    if (!window) return;
    m_pMdiArea->removeSubWindow(window);
    window->DetachFromModel();
}

void MainWindow::OnChildFrameActivated(app::CChildFrame* frame) {
    m_pHistogramWindow->update();  // it follows the active document
    SwitchMenu(frame ? res::IDR_RASTOTYPE : res::IDR_MAINFRAME);
    if (ChildWindow* window = WindowOf(frame); window && m_pMdiArea->activeSubWindow() != window)
        m_pMdiArea->setActiveSubWindow(window);
    RefreshCommandStates();
}

}  // namespace rastovec::desktop
