// A progress window on the installed platform for the length of one call, handed to an engine
// as the desktop's commands hand theirs: `Thin(image, method, rastovec::testing::Window())`. The window
// closes, if the engine left it open, when the call's full expression ends.
#pragma once

#include "tests/support/window_progress.h"
#include "core/window_progress.h"

namespace rastovec::testing {

class Window {
public:
    operator core::ProgressSink&() { return m_sink; }  // NOLINT: converts on purpose

private:
    core::WindowProgress m_sink;
};

}  // namespace rastovec::testing
