// Start-up: files named on the command line, a file that cannot be opened, the recent-file
// list kept in the settings, and the program's own options run as the real executable.
#include "res/string_ids.h"
#include "res/string_table.h"
#include "tests/desktop/shell_fixture.h"

#include <QDir>
#include <QFile>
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
