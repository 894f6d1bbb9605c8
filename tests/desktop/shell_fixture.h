// Test fixture for the desktop shell: the real start-up with its main window, a headless
// platform in place of Qt's message boxes so questions can be answered from a script, a
// scripted dialog host, and picture files in a folder of the test's own.
#pragma once

#include "app/dialog_host.h"
#include "app/frames.h"
#include "app/rasto_app.h"
#include "app/rasto_doc.h"
#include "app/rasto_view.h"
#include "core/headless_platform.h"
#include "desktop/child_window.h"
#include "desktop/desktop_app.h"
#include "desktop/main_window.h"
#include "desktop/view_widget.h"

#include "tests/support/scratch_dir.h"
#include "tests/support/shell_files.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace rastovec::testing {

class DesktopShell : public ::testing::Test {
protected:
    // The desktop installs its own platform and dialog host; the scripted ones replace them.
    DesktopShell() {
        core::SetPlatform(&m_platform);
        app::SetDialogHost(&m_dialogs);
    }
    ~DesktopShell() override {
        m_desktop.reset();  // back to the default platform and host
        core::SetPlatform(nullptr);
    }
    // Start-up with these files on the command line; the exit status it gives.
    int Start(const QStringList& files = {}) { return m_desktop->Start(files); }
    desktop::MainWindow& Window() { return *m_desktop->Window(); }
    app::CRastoApp& App() { return *app::AfxGetApp(); }
    app::CMainFrame& MainFrame() { return *App().GetMainFrame(); }
    int Windows() { return static_cast<int>(Window().MdiArea()->subWindowList().size()); }
    desktop::ChildWindow* ActiveWindow() { return Window().ActiveChildWindow(); }
    app::CRastoDoc* ActiveDocument() {
        app::CChildFrame* frame = MainFrame().MDIGetActive();
        return frame ? frame->GetActiveDocument() : nullptr;
    }
    std::vector<std::string> Boxes() const { return m_platform.TextsOf(core::HeadlessPlatform::EventType::MessageBox); }

    // A white 24-bit picture of 20 x 12 pixels with one black line across row 6.
    std::string WritePicture(const std::string& name) { return WriteLinePicture((m_dir / name).string()); }
    // A file that is no BMP: it opens as a document with an empty picture.
    std::string WriteJunk(const std::string& name) { return WriteJunkFile((m_dir / name).string()); }
    // Answers the next modal file dialog with a path, as a user typing it and pressing OK.
    static void AnswerFileDialog(const QString& path, const QString& filter = {}) {
        QTimer::singleShot(0, [path, filter] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr) << "no file dialog";
            if (!filter.isEmpty()) dialog->selectNameFilter(filter);
            dialog->selectFile(path);
            QMetaObject::invokeMethod(dialog, "accept");
        });
    }

    // The menu bar's entry of a command, its state brought up to date; null when no menu has it.
    QAction* MenuEntry(unsigned id) {
        Window().RefreshCommandStates();
        for (QAction* menu : Window().menuBar()->actions())
            if (menu->menu())
                for (QAction* action : menu->menu()->actions())
                    if (action->property(desktop::MainWindow::kCommandIdProperty).toUInt() == id) return action;
        return nullptr;
    }

    ScratchDir m_scratch;
    const std::filesystem::path& m_dir = m_scratch.Path();
    core::HeadlessPlatform m_platform;
    app::ScriptedDialogHost m_dialogs;
    std::unique_ptr<desktop::DesktopApp> m_desktop = std::make_unique<desktop::DesktopApp>();
};

}  // namespace rastovec::testing
