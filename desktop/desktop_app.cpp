// DesktopApp: start-up, settings, and the file dialogs and the clipboard given to the model.
#include "desktop/desktop_app.h"

#include "core/platform.h"
#include "desktop/clipboard.h"
#include "desktop/file_dialogs.h"
#include "desktop/splash_window.h"
#include "desktop/tile_cache.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QSettings>

namespace rastovec::desktop {

namespace {

constexpr const char* kRecentGroup = "Recent File List";

}  // namespace

DesktopApp::DesktopApp() : m_app(*app::AfxGetApp()) {
    core::SetPlatform(&m_platform);
    app::SetDialogHost(&m_dialogHost);
}

DesktopApp::~DesktopApp() {
    SaveRecentFiles();
    m_pWindow.reset();
    app::SetDialogHost(nullptr);
    core::SetPlatform(nullptr);
}

QString DesktopApp::ProgramDirectory() { return ProgramDirectoryFor(QCoreApplication::applicationDirPath()); }

QString DesktopApp::ProgramDirectoryFor(const QString& executableDir) {
    const QString dir = QDir::cleanPath(executableDir);
    const QString help = QStringLiteral("/help/html/intro.htm");
    const QString installed = QDir::cleanPath(dir + QStringLiteral("/../share/rastovec"));
    if (!QFileInfo::exists(dir + help) && QFileInfo::exists(installed + help)) return installed;
    return dir;
}

void DesktopApp::LoadRecentFiles() {
    QSettings settings(QStringLiteral("Quorvel"), QStringLiteral("Rasto"));
    // What Undo may hold, in MiB (a setting only the file sets).
    bool number = false;
    const qulonglong mebibytes = settings.value(QStringLiteral("Undo/MemoryMiB")).toULongLong(&number);
    if (number && mebibytes > 0 && mebibytes < (qulonglong{1} << 40)) m_app.m_nUndoBytes = mebibytes << 20;
    // What each document's rendered tiles may hold, in MiB (a setting only the file sets).
    const qulonglong tileMebibytes = settings.value(QStringLiteral("View/TileCacheMiB")).toULongLong(&number);
    TileCache::SetBudgetBytes(number && tileMebibytes < (qulonglong{1} << 40) ? tileMebibytes << 20
                                                                               : TileCache::kDefaultBudgetBytes);
    LoadThinChain(settings);
    settings.beginGroup(QLatin1String(kRecentGroup));
    // File1 is the newest: added last.
    for (size_t i = app::CRastoApp::kRecentFiles; i >= 1; --i) {
        const QString path = settings.value(QStringLiteral("File%1").arg(i)).toString();
        if (!path.isEmpty()) m_app.AddToRecentFileList(path.toStdString());
    }
}

void DesktopApp::SaveRecentFiles() const {
    QSettings settings(QStringLiteral("Quorvel"), QStringLiteral("Rasto"));
    SaveThinChain(settings);
    settings.remove(QLatin1String(kRecentGroup));
    settings.beginGroup(QLatin1String(kRecentGroup));
    const auto& files = m_app.GetRecentFiles();
    for (size_t i = 0; i < files.size(); ++i)
        settings.setValue(QStringLiteral("File%1").arg(i + 1), QString::fromStdString(files[i]));
}

namespace {
constexpr const char* kChainGroup = "Custom Thinning";
}  // namespace

// The custom chain's steps and values; a value missing or out of its dialog's range keeps
// the default.
void DesktopApp::LoadThinChain(QSettings& settings) {
    settings.beginGroup(QLatin1String(kChainGroup));
    app::ThinChainSettings& chain = m_app.m_thinChain;
    const auto flag = [&settings](const char* key, bool& value) {
        const QVariant v = settings.value(QLatin1String(key));
        if (v.isValid()) value = v.toBool();
    };
    const auto number = [&settings](const char* key, int32_t& value, int32_t low, int32_t high) {
        bool ok = false;
        const int read = settings.value(QLatin1String(key)).toInt(&ok);
        if (ok && read >= low && read <= high) value = read;
    };
    flag("Despeckle", chain.bDespeckle);
    number("Specks", chain.nSpecks, 1, 100000000);
    number("Holes", chain.nHoles, 0, 100000000);
    flag("FillHoles", chain.bFillHoles);
    number("Area", chain.nArea, 1, 1000000000);
    flag("SnapEdges", chain.bSnapEdges);
    flag("Stentiford", chain.bStentiford);
    flag("Prune", chain.bPrune);
    number("Length", chain.nLength, 1, 1000000);
    settings.endGroup();
}

void DesktopApp::SaveThinChain(QSettings& settings) const {
    settings.beginGroup(QLatin1String(kChainGroup));
    const app::ThinChainSettings& chain = m_app.m_thinChain;
    settings.setValue(QStringLiteral("Despeckle"), chain.bDespeckle);
    settings.setValue(QStringLiteral("Specks"), chain.nSpecks);
    settings.setValue(QStringLiteral("Holes"), chain.nHoles);
    settings.setValue(QStringLiteral("FillHoles"), chain.bFillHoles);
    settings.setValue(QStringLiteral("Area"), chain.nArea);
    settings.setValue(QStringLiteral("SnapEdges"), chain.bSnapEdges);
    settings.setValue(QStringLiteral("Stentiford"), chain.bStentiford);
    settings.setValue(QStringLiteral("Prune"), chain.bPrune);
    settings.setValue(QStringLiteral("Length"), chain.nLength);
    settings.endGroup();
}

void DesktopApp::InstallSystemHooks() {
    m_app.m_chooseVectorFile = ChooseVectorFile;
    m_app.m_chooseImageSavePath = ChooseImageSavePath;
    m_app.m_putOnClipboard = PutOnClipboard;
    m_app.m_takeFromClipboard = TakeFromClipboard;
}

int DesktopApp::Start(const QStringList& files) {
    if (!m_app.InitInstance(ProgramDirectory().toStdString())) return 1;
    LoadRecentFiles();
    InstallSystemHooks();
    m_pWindow = std::make_unique<MainWindow>(m_app);
    m_platform.SetMainWindow(m_pWindow.get());
    m_platform.SetStatusPanes(m_pWindow->StatusPane(0), m_pWindow->StatusPane(1));
    m_dialogHost.SetParent(m_pWindow.get());
    // The main window shows first, at the size it is about to get, so that the windows that
    // belong to it (the splash, the histogram window) are mapped after it and the window
    // manager keeps them above it, and the files' windows are sized for its area.
    if (const QScreen* screen = m_pWindow->screen()) m_pWindow->resize(screen->availableGeometry().size());
    m_pWindow->showMaximized();
    ShowSplash(m_pWindow.get(), 5000);
    for (const QString& file : files) {
        // A file that cannot be opened has been reported by the model; start-up fails.
        if (!m_app.OpenDocumentFile(file.toStdString())) {
            m_pWindow->hide();
            return 1;
        }
    }
    m_pWindow->RefreshCommandStates();
    return 0;
}

int RunDesktop(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quorvel"));
    QApplication::setApplicationName(QStringLiteral("Rasto"));
    QStringList files = QCoreApplication::arguments().mid(1);
    files.removeAll(QStringLiteral("--"));
    DesktopApp desktop;
    if (const int status = desktop.Start(files); status != 0) return status;
    return QApplication::exec();
}

}  // namespace rastovec::desktop
