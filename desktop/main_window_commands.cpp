// MainWindow: the commands the desktop carries out itself (file dialogs, printing, windows,
// the bars, the recent files, Exit), registered with the main frame so the router decides
// when they are enabled.
#include "desktop/main_window.h"

#include "app/rasto_doc.h"
#include "desktop/child_window.h"
#include "desktop/file_dialogs.h"
#include "desktop/scan_dialogs.h"
#include "desktop/view_printing.h"
#include "desktop/view_widget.h"
#include "res/string_ids.h"

#include <QMdiSubWindow>
#include <QStatusBar>

#include <utility>
#include <vector>

namespace rastovec::desktop {

bool MainWindow::HasActiveChild() const { return m_mainFrame.MDIGetActive() != nullptr; }

void MainWindow::RegisterCommands() {
    const auto whenActive = [this](app::CommandUi& ui) { ui.bEnabled = HasActiveChild(); };
    const auto add = [this](unsigned id, app::CCmdTarget::Handler handler, app::CCmdTarget::UpdateHandler update = {}) {
        m_mainFrame.AddCommand(id, std::move(handler), std::move(update));
        m_registeredIds.push_back(id);
    };
    add(res::ID_FILE_OPEN_IMAGE, [this] { OnFileOpenImage(); });
    add(res::ID_FILE_PRINT_SETUP, [this] { PrintSetup(this); });
    add(res::ID_FILE_PRINT, [this] {
        if (ChildWindow* window = ActiveChildWindow(); window && window->View()) PrintView(*window->View(), this);
    }, whenActive);
    add(res::ID_FILE_PRINT_PREVIEW, [this] {
        if (ChildWindow* window = ActiveChildWindow(); window && window->View()) PrintPreviewView(*window->View(), this);
    }, whenActive);
    add(res::ID_APP_EXIT, [this] { OnAppExit(); });
    add(res::ID_FILE_TWAIN_ACQUIRE, [this] { ImportFromScanner(m_app, this); });
    add(res::ID_FILE_TWAIN_SELECT_SOURCE, [this] { SelectScannerSource(this); });
    add(res::ID_WINDOW_NEW, [this] { OnWindowNew(); }, whenActive);
    add(res::ID_WINDOW_CASCADE, [this] { OnWindowCascade(); }, whenActive);
    add(res::ID_WINDOW_TILE, [this] { m_pMdiArea->tileSubWindows(); }, whenActive);
    add(res::ID_WINDOW_ARRANGE, [this] { OnWindowArrange(); }, whenActive);
    for (size_t i = 0; i < app::CRastoApp::kRecentFiles; ++i) {
        add(res::ID_FILE_MRU_FILE1 + static_cast<unsigned>(i), [this, i] { OnFileMru(i); },
            [this, i](app::CommandUi& ui) { ui.bEnabled = i < m_app.GetRecentFiles().size(); });
    }
    add(res::ID_VIEW_TOOLBAR, [this] { m_pToolBar->setVisible(m_pToolBar->isHidden()); },
        [this](app::CommandUi& ui) { ui.bChecked = !m_pToolBar->isHidden(); });
    // A hidden status bar still receives every message and shows the latest when it returns.
    add(res::ID_VIEW_STATUS_BAR, [this] { statusBar()->setVisible(statusBar()->isHidden()); },
        [this](app::CommandUi& ui) { ui.bChecked = !statusBar()->isHidden(); });
}

void MainWindow::UnregisterCommands() {
    for (unsigned id : m_registeredIds) m_mainFrame.RemoveCommand(id);
    m_registeredIds.clear();
}

void MainWindow::OnFileOpenImage() {
    const std::optional<QString> path = ChooseImageToOpen(this, m_app.m_nOpenImageFilterIndex);
    if (path) m_app.OpenDocumentFile(path->toStdString());
}

void MainWindow::OnFileMru(size_t index) {
    if (index >= m_app.GetRecentFiles().size()) return;
    const std::string path = m_app.GetRecentFiles()[index];  // a copy: opening reorders the list
    m_app.OpenDocumentFile(path);
}

void MainWindow::OnAppExit() { close(); }

void MainWindow::OnWindowNew() {
    app::CChildFrame* frame = m_mainFrame.MDIGetActive();
    if (app::CRastoDoc* doc = frame ? frame->GetActiveDocument() : nullptr) m_mainFrame.CreateChildFrame(*doc);
}

void MainWindow::OnWindowCascade() {
    // Qt's cascade places the windows well but gives every one its size hint, a small standard
    // size; each keeps its own size instead (a maximised one, which has none of its own here,
    // takes three quarters of the area, as a new window of a large picture does), cut only
    // where it would run out of the area at its new place.
    const QSize area = m_pMdiArea->viewport()->size();
    const QSize maximisedSize(area.width() * 3 / 4, area.height() * 3 / 4);
    std::vector<std::pair<QMdiSubWindow*, QSize>> sizes;
    for (QMdiSubWindow* window : m_pMdiArea->subWindowList()) {
        if (window->isMinimized() || !window->isVisible()) continue;  // the cascade leaves these
        sizes.emplace_back(window, window->isMaximized() ? maximisedSize : window->size());
    }
    m_pMdiArea->cascadeSubWindows();
    for (auto& [window, size] : sizes) {
        const QSize room(area.width() - window->x(), area.height() - window->y());
        window->resize(size.boundedTo(room).expandedTo(window->minimumSizeHint()));
    }
}

void MainWindow::OnWindowArrange() {
    // The minimised windows in a row along the bottom of the area, left to right.
    int x = 0;
    const int bottom = m_pMdiArea->viewport()->height();
    for (QMdiSubWindow* window : m_pMdiArea->subWindowList()) {
        if (!window->isMinimized()) continue;
        const QSize size = window->size();
        if (x > 0 && x + size.width() > m_pMdiArea->viewport()->width()) x = 0;
        window->move(x, bottom - size.height());
        x += size.width();
    }
}

}  // namespace rastovec::desktop
