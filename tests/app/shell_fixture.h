// Test fixture for the application shell: an application object with its main frame, the
// headless platform, a scripted dialog host, and picture files in a directory of the test's
// own, opened as documents the way the user opens them.
#pragma once

#include "app/command_router.h"
#include "app/dialog_host.h"
#include "app/frames.h"
#include "app/rasto_app.h"
#include "app/rasto_doc.h"
#include "app/rasto_view.h"
#include "core/headless_platform.h"

#include "tests/support/scratch_dir.h"
#include "tests/support/shell_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace rastovec::testing {

class ShellFixture : public ::testing::Test {
protected:
    ShellFixture() {
        m_app.InitInstance("/opt/rasto");
        app::SetDialogHost(&m_dialogs);
    }
    ~ShellFixture() override {
        app::SetDialogHost(nullptr);
    }

    // A white 24-bit picture of 20 x 12 pixels with one black line across row 6.
    std::string WritePicture(const std::string& name) { return WriteLinePicture((m_dir / name).string()); }
    // A file that is no BMP: it opens as a document with an empty picture.
    std::string WriteJunk(const std::string& name) { return WriteJunkFile((m_dir / name).string()); }
    app::CRastoDoc* Open(const std::string& path) { return m_app.OpenDocumentFile(path); }
    // A white 24-bit picture of width x height, black where ink(x, y) holds (1-based from the
    // top left), saved under name and opened; null when it could not be.
    template <class InkFn>
    app::CRastoDoc* OpenDrawn(const std::string& name, int32_t width, int32_t height, const InkFn& ink) {
        app::CRastoDoc source;
        if (!source.m_dibImage.Create(width, height, 24)) return nullptr;
        for (int32_t y = 1; y <= height; ++y)
            for (int32_t x = 1; x <= width; ++x) {
                const uint8_t v = ink(x, y) ? 0 : 255;
                source.m_dibImage.SetPixel(x, y, v, v, v);
            }
        const std::string path = (m_dir / name).string();
        return source.OnSaveDocument(path) ? Open(path) : nullptr;
    }
    app::CChildFrame* ActiveFrame() const { return m_app.GetMainFrame()->MDIGetActive(); }
    app::CRastoView& ActiveView() const { return *ActiveFrame()->GetActiveView(); }
    std::vector<std::string> Boxes() const { return m_platform.TextsOf(core::HeadlessPlatform::EventType::MessageBox); }

    ScratchDir m_scratch;
    const std::filesystem::path& m_dir = m_scratch.Path();
    core::HeadlessPlatform m_platform;
    core::ScopedPlatform m_installed{m_platform};
    app::ScriptedDialogHost m_dialogs;
    app::CRastoApp m_app;
    app::CCommandRouter m_router{m_app};
};

}  // namespace rastovec::testing
