// DesktopApp: start-up of the desktop program. It installs the Qt platform and dialog host,
// gives the application model its program directory, keeps the recent-file list in the
// user's settings (the only thing stored between runs), creates the main window, shows it
// maximised, then the splash over it, and opens the files named on the command line.
#pragma once

#include "app/rasto_app.h"
#include "desktop/main_window.h"
#include "desktop/qt_dialog_host.h"
#include "desktop/qt_platform.h"

#include <QString>
#include <QStringList>

#include <memory>

class QSettings;

namespace rastovec::desktop {

class DesktopApp {
public:
    // Needs the QApplication; installs the platform and the dialog host at once, so that
    // everything from here on talks to real windows.
    DesktopApp();
    ~DesktopApp();
    DesktopApp(const DesktopApp&) = delete;
    DesktopApp& operator=(const DesktopApp&) = delete;

    // The start-up sequence with the files named on the command line. 0 when it succeeded;
    // 1 when a file could not be opened (its message has been shown) and the program ends.
    int Start(const QStringList& files);

    MainWindow* Window() const { return m_pWindow.get(); }
    QtPlatform& Platform() { return m_platform; }

    // The directory that holds the program and its help pages: the executable's own, or the
    // install prefix's share/rastovec when the help pages lie there instead.
    static QString ProgramDirectory();
    // The same for a program in executableDir.
    static QString ProgramDirectoryFor(const QString& executableDir);
    // The recent-file list from and to the settings of organisation "Quorvel", application
    // "Rasto".
    // With them the settings the model keeps between runs: what Undo may hold and the custom
    // thinning chain.
    void LoadRecentFiles();
    void SaveRecentFiles() const;

private:
    // The file dialogs and the system clipboard, given to the model.
    void InstallSystemHooks();
    void LoadThinChain(QSettings& settings);
    void SaveThinChain(QSettings& settings) const;

    app::CRastoApp& m_app;
    QtPlatform m_platform;
    QtDialogHost m_dialogHost;
    std::unique_ptr<MainWindow> m_pWindow;
};

// The whole program after its own options were handled: the QApplication, start-up and the
// event loop. Returns the exit status.
int RunDesktop(int argc, char** argv);

}  // namespace rastovec::desktop
