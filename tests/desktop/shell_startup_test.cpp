// Start-up: files named on the command line, a file that cannot be opened, the recent-file
// list kept in the settings, and the program's own options run as the real executable.
#include "res/string_ids.h"
#include "res/string_table.h"
#include "desktop/tile_cache.h"
#include "desktop/window_placement.h"
#include "tests/desktop/shell_fixture.h"

#include <QDir>
#include <QFile>
#include <QMdiSubWindow>
#include <QProcess>
#include <QSettings>

namespace rastovec::testing {
namespace {

TEST_F(DesktopShell, CommandLineFilesOpenAndTheWindowIsMaximised) {
    ASSERT_EQ(Start({QString::fromStdString(WritePicture("a.bmp")), QString::fromStdString(WritePicture("b.bmp"))}), 0);
    EXPECT_EQ(Windows(), 2);
    EXPECT_EQ(Window().CurrentMenuId(), 129u);
    EXPECT_TRUE(Window().isMaximized());
    EXPECT_EQ(App().GetRecentFiles().front(), (m_dir / "b.bmp").string());
}

TEST_F(DesktopShell, FileThatCannotBeOpenedEndsStartUpWithStatusOne) {
    EXPECT_EQ(Start({QString::fromStdString((m_dir / "missing.bmp").string())}), 1);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("missing.bmp"), std::string::npos);
    EXPECT_FALSE(Window().isVisible());
}

TEST_F(DesktopShell, RecentFilesLiveInTheSettings) {
    ASSERT_EQ(Start({QString::fromStdString(WritePicture("kept.bmp"))}), 0);
    m_desktop->SaveRecentFiles();
    QSettings settings(QStringLiteral("Quorvel"), QStringLiteral("Rasto"));
    EXPECT_EQ(settings.value(QStringLiteral("Recent File List/File1")).toString().toStdString(),
              (m_dir / "kept.bmp").string());
    // The File menu shows it as its first recent entry, and choosing it reopens the file.
    ASSERT_TRUE(Window().Execute(res::ID_FILE_CLOSE_IMAGE));
    ASSERT_TRUE(Window().Execute(res::ID_FILE_MRU_FILE1));
    EXPECT_EQ(Windows(), 1);
    EXPECT_EQ(ActiveWindow()->windowTitle(), QStringLiteral("kept.bmp"));
}

// What Undo may hold comes from the settings ("Undo/MemoryMiB"), for every document opened.
TEST_F(DesktopShell, TheUndoBudgetComesFromTheSettings) {
    QSettings(QStringLiteral("Quorvel"), QStringLiteral("Rasto")).setValue(QStringLiteral("Undo/MemoryMiB"), 3);
    const uint64_t saved = App().m_nUndoBytes;
    ASSERT_EQ(Start({QString::fromStdString(WritePicture("budget.bmp"))}), 0);
    EXPECT_EQ(App().m_nUndoBytes, uint64_t{3} << 20);
    EXPECT_EQ(ActiveDocument()->m_history.ByteLimit(), uint64_t{3} << 20);
    App().m_nUndoBytes = saved;
    QSettings(QStringLiteral("Quorvel"), QStringLiteral("Rasto")).remove(QStringLiteral("Undo"));
}

// What the rendered tiles of a document may hold comes from the settings
// ("View/TileCacheMiB"); without the setting the default bound.
TEST_F(DesktopShell, TheTileBoundComesFromTheSettings) {
    QSettings(QStringLiteral("Quorvel"), QStringLiteral("Rasto")).setValue(QStringLiteral("View/TileCacheMiB"), 5);
    ASSERT_EQ(Start({QString::fromStdString(WritePicture("tiles.bmp"))}), 0);
    EXPECT_EQ(desktop::TileCache::BudgetBytes(), uint64_t{5} << 20);
    QSettings(QStringLiteral("Quorvel"), QStringLiteral("Rasto")).remove(QStringLiteral("View"));
}

TEST_F(DesktopShell, WithoutTheSettingTheTileBoundIsTheDefault) {
    QSettings(QStringLiteral("Quorvel"), QStringLiteral("Rasto")).remove(QStringLiteral("View"));
    desktop::TileCache::SetBudgetBytes(1);
    ASSERT_EQ(Start({}), 0);
    EXPECT_EQ(desktop::TileCache::BudgetBytes(), desktop::TileCache::kDefaultBudgetBytes);
}

// The custom thinning chain lives in the settings: read at start (values out of range keep the
// default), written when the program ends.
TEST_F(DesktopShell, TheCustomThinningChainLivesInTheSettings) {
    const app::ThinChainSettings saved = App().m_thinChain;
    {
        QSettings settings(QStringLiteral("Quorvel"), QStringLiteral("Rasto"));
        settings.setValue(QStringLiteral("Custom Thinning/Despeckle"), false);
        settings.setValue(QStringLiteral("Custom Thinning/Area"), 99);
        settings.setValue(QStringLiteral("Custom Thinning/Length"), 0);  // out of range
        settings.setValue(QStringLiteral("Custom Thinning/Stentiford"), false);
    }
    ASSERT_EQ(Start(), 0);
    app::ThinChainSettings expected;
    expected.bDespeckle = false;
    expected.nArea = 99;
    expected.bStentiford = false;
    EXPECT_EQ(App().m_thinChain, expected);
    App().m_thinChain.nSpecks = 21;
    m_desktop->SaveRecentFiles();
    EXPECT_EQ(QSettings(QStringLiteral("Quorvel"), QStringLiteral("Rasto")).value(QStringLiteral("Custom Thinning/Specks")).toInt(), 21);
    App().m_thinChain = saved;
    QSettings(QStringLiteral("Quorvel"), QStringLiteral("Rasto")).remove(QStringLiteral("Custom Thinning"));
}

// ---- where document windows open -------------------------------------------------------

TEST(NewDocumentWindowGeometry, PictureAtOneToOneWhenItFitsElseThreeQuartersAndAlwaysInside) {
    const QSize room(1000, 800), decoration(30, 50);
    struct Case {
        QSize picture;
        int index;
        QRect expected;
    };
    const Case cases[] = {
        {{400, 300}, 0, {0, 0, 430, 350}},      // 1:1 with its frame
        {{400, 300}, 2, {50, 50, 430, 350}},    // two steps of 25 down and right
        {{20, 10}, 0, {0, 0, 240, 180}},        // never smaller than the least useful size
        {{3000, 2000}, 0, {0, 0, 750, 600}},    // three quarters of the room
        {{3000, 2000}, 8, {200, 200, 750, 600}},  // the last place that keeps it inside
        {{3000, 2000}, 9, {0, 0, 750, 600}},      // the next would stick out: back to the corner
        {{740, 100}, 0, {0, 0, 750, 180}},      // too wide at 1:1 with its frame: cut
    };
    for (const Case& c : cases) {
        const QRect got = desktop::NewDocumentWindowGeometry(room, c.picture, decoration, c.index, 25);
        EXPECT_EQ(got, c.expected) << c.picture.width() << "x" << c.picture.height() << " #" << c.index;
        EXPECT_TRUE(QRect(QPoint(), room).contains(got));
    }
    // A room smaller than the least useful size still holds the window.
    EXPECT_EQ(desktop::NewDocumentWindowGeometry({200, 100}, {50, 50}, decoration, 3, 25), QRect(0, 0, 200, 100));
}

// A picture of w x h pixels, 8 bits, all one colour, written as a BMP file.
std::string WriteBlankPicture(const std::filesystem::path& path, int w, int h) {
    app::CRastoDoc source;
    EXPECT_TRUE(source.m_dibImage.Create(w, h, 8));
    EXPECT_TRUE(source.OnSaveDocument(path.string()));
    return path.string();
}

// The windows of files named on the command line: sized from the area the main window has once
// it is shown (not the size it had before), and each offset from the one before yet wholly
// inside the area.
TEST_F(DesktopShell, CommandLineWindowsOpenInsideTheAreaAtAUsefulSize) {
    const QStringList files = {QString::fromStdString(WriteBlankPicture(m_dir / "a.bmp", 3000, 2000)),
                               QString::fromStdString(WriteBlankPicture(m_dir / "b.bmp", 3000, 2000)),
                               QString::fromStdString(WriteBlankPicture(m_dir / "c.bmp", 3000, 2000)),
                               QString::fromStdString(WriteBlankPicture(m_dir / "d.bmp", 200, 150))};
    ASSERT_EQ(Start(files), 0);
    QApplication::processEvents();
    const QSize room = Window().MdiArea()->viewport()->size();
    ASSERT_GT(room.width(), 640) << "the maximised main window's area";
    const QList<QMdiSubWindow*> windows = Window().MdiArea()->subWindowList();
    ASSERT_EQ(windows.size(), 4);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(windows[i]->size(), QSize(room.width() * 3 / 4, room.height() * 3 / 4));
        EXPECT_TRUE(QRect(QPoint(), room).contains(windows[i]->geometry()));
        if (i > 0) {
            EXPECT_GT(windows[i]->pos().y(), windows[i - 1]->pos().y());
            EXPECT_GT(windows[i]->pos().x(), windows[i - 1]->pos().x());
        }
    }
    // The pictures larger than the area open fitted to their windows: below 1:1 and whole.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto* big = qobject_cast<desktop::ChildWindow*>(windows[i]);
        ASSERT_NE(big, nullptr);
        const app::CRastoView& view = *big->Frame()->GetActiveView();
        EXPECT_LT(view.m_fZoom, 1.0f);
        EXPECT_LE(3000 * view.m_fZoom, big->View()->viewport()->width());
        EXPECT_LE(2000 * view.m_fZoom, big->View()->viewport()->height());
        // Its scroll range is the fitted picture's: nothing to scroll.
        EXPECT_LE(view.m_scrollSizes.total.cx, big->View()->viewport()->width());
        EXPECT_LE(view.m_scrollSizes.total.cy, big->View()->viewport()->height());
    }
    // The small picture shows whole at 1:1, inside the area too.
    auto* small = qobject_cast<desktop::ChildWindow*>(windows[3]);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->Frame()->GetActiveView()->m_fZoom, 1.0f);
    EXPECT_TRUE(QRect(QPoint(), room).contains(small->geometry()));
    EXPECT_GE(small->View()->viewport()->width(), 200);
    EXPECT_GE(small->View()->viewport()->height(), 150);
    EXPECT_LT(small->width(), room.width() * 3 / 4);
}

// A window the area placed before it had its final size is placed again when the area grows,
// until it has been moved.
TEST_F(DesktopShell, AnUntouchedWindowFollowsTheAreaUntilItIsMoved) {
    ASSERT_EQ(Start({QString::fromStdString(WriteBlankPicture(m_dir / "a.bmp", 3000, 2000))}), 0);
    Window().showNormal();
    Window().resize(700, 500);
    QApplication::processEvents();
    QMdiSubWindow* window = Window().MdiArea()->subWindowList().front();
    QSize room = Window().MdiArea()->viewport()->size();
    EXPECT_EQ(window->size(), QSize(room.width() * 3 / 4, room.height() * 3 / 4));
    window->move(10, 10);
    Window().showMaximized();
    QApplication::processEvents();
    EXPECT_EQ(window->size(), QSize(room.width() * 3 / 4, room.height() * 3 / 4)) << "moved: left alone";
    EXPECT_EQ(window->pos(), QPoint(10, 10));
}

// The zoom a picture opens at follows the window's placing: fitted while the area is smaller
// than the picture, 1:1 once the area holds it, and left alone once the user has zoomed.
TEST_F(DesktopShell, AnOpeningPictureIsFittedWhileTheAreaIsSmallerThanIt) {
    ASSERT_EQ(Start({QString::fromStdString(WriteBlankPicture(m_dir / "a.bmp", 900, 700))}), 0);
    Window().showNormal();
    Window().resize(700, 500);
    QApplication::processEvents();
    auto* window = qobject_cast<desktop::ChildWindow*>(Window().MdiArea()->subWindowList().front());
    ASSERT_NE(window, nullptr);
    app::CRastoView& view = *window->Frame()->GetActiveView();
    ASSERT_LT(Window().MdiArea()->viewport()->width(), 900);
    EXPECT_LT(view.m_fZoom, 1.0f);
    EXPECT_LE(900 * view.m_fZoom, window->View()->viewport()->width());
    Window().resize(1400, 1100);  // the area now holds the picture: 1:1
    QApplication::processEvents();
    ASSERT_GE(Window().MdiArea()->viewport()->width(), 900);
    ASSERT_GE(Window().MdiArea()->viewport()->height(), 700);
    EXPECT_EQ(view.m_fZoom, 1.0f);
    Window().resize(700, 500);  // fitted again
    QApplication::processEvents();
    EXPECT_LT(view.m_fZoom, 1.0f);
    ASSERT_TRUE(Window().Execute(res::ID_VIEW_ZOOM_IN));  // the user's zoom from here on
    const float chosen = view.m_fZoom;
    Window().resize(1400, 1100);
    QApplication::processEvents();
    EXPECT_EQ(view.m_fZoom, chosen);
}

TEST_F(DesktopShell, ProgramDirectoryIsTheExecutablesOwn) {
    ASSERT_EQ(Start(), 0);
    EXPECT_EQ(App().m_szProgramDir, QCoreApplication::applicationDirPath().toStdString());
}

// In the build tree the help pages lie beside the program; installed, under share/rastovec.
TEST_F(DesktopShell, ProgramDirectoryFindsTheHelpPages) {
    const QString root = QString::fromStdString(m_dir.string());
    const auto page = [](const QString& dir) {
        QDir().mkpath(dir + QStringLiteral("/help/html"));
        QFile file(dir + QStringLiteral("/help/html/intro.htm"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    QDir().mkpath(root + QStringLiteral("/bin"));
    EXPECT_EQ(desktop::DesktopApp::ProgramDirectoryFor(root + QStringLiteral("/bin")), root + QStringLiteral("/bin"));
    page(root + QStringLiteral("/share/rastovec"));
    EXPECT_EQ(desktop::DesktopApp::ProgramDirectoryFor(root + QStringLiteral("/bin/")),
              root + QStringLiteral("/share/rastovec"));
    page(root + QStringLiteral("/bin"));  // pages beside the program win
    EXPECT_EQ(desktop::DesktopApp::ProgramDirectoryFor(root + QStringLiteral("/bin")), root + QStringLiteral("/bin"));
}

// The real program: its options answer without a window and without a display.
TEST(DesktopProgram, HelpAndVersionPrintAndExit) {
    struct Case {
        const char* option;
        std::string expected;
    };
    const Case cases[] = {{"--help", res::LoadString(res::IDS_COMMAND_LINE_USAGE)}, {"--version", "rastovec "}};
    for (const Case& c : cases) {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(RASTOVEC_DESKTOP_PROGRAM), {QString::fromLatin1(c.option)});
        ASSERT_TRUE(program.waitForFinished(30000)) << c.option;
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << c.option;
        const std::string output = program.readAllStandardOutput().toStdString();
        EXPECT_EQ(output.rfind(c.expected, 0), 0u) << c.option << ": " << output;
    }
}

}  // namespace
}  // namespace rastovec::testing
