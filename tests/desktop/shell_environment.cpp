// The one QApplication of the shell tests, made before the first test. The settings go to a
// configuration folder of the run's own, never the user's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

#include <unistd.h>

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        m_configDir = QDir::tempPath() + QStringLiteral("/rastovec_shell_config_%1").arg(::getpid());
        QDir().mkpath(m_configDir);
        qputenv("XDG_CONFIG_HOME", m_configDir.toUtf8());
        // Qt's own dialogs, which a test can drive, whatever the desktop would offer.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        m_app = new QApplication(m_argc, m_argv);
    }
    void TearDown() override {
        delete m_app;
        QDir(m_configDir).removeRecursively();
    }

private:
    int m_argc = 1;
    char m_name[16] = "desktop_shell";
    char* m_argv[2] = {m_name, nullptr};
    QApplication* m_app = nullptr;
    QString m_configDir;
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
