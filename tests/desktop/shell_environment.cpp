// The one QApplication of the shell tests, made before the first test. The settings go to a
// configuration folder of the run's own, never the user's.
#include "tests/desktop/qt_runtime_dir.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        m_configDir = std::make_unique<rastovec::testing::ScratchDir>();
        qputenv("XDG_CONFIG_HOME", m_configDir->Path().string().c_str());
        // Qt's own dialogs, which a test can drive, whatever the desktop would offer.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        rastovec::testing::UseScratchRuntimeDir();
        m_app = new QApplication(m_argc, m_argv);
    }
    void TearDown() override {
        delete m_app;
        m_configDir.reset();
    }

private:
    int m_argc = 1;
    char m_name[16] = "desktop_shell";
    char* m_argv[2] = {m_name, nullptr};
    QApplication* m_app = nullptr;
    std::unique_ptr<rastovec::testing::ScratchDir> m_configDir;
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
