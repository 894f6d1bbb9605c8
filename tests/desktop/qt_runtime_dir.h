// Test helper: Qt's runtime folder (XDG_RUNTIME_DIR) pointed at a scratch folder of the test
// program's own before its QApplication is made, and removed when the program ends; without it
// Qt makes a runtime-USER folder in the temporary folder and leaves it there.
#pragma once

#include "tests/support/scratch_dir.h"

#include <QByteArray>
#include <QtGlobal>

namespace rastovec::testing {

inline void UseScratchRuntimeDir() {
    static const ScratchDir dir;  // made private (0700) as Qt requires, gone at exit
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(dir.Path().string()));
}

}  // namespace rastovec::testing
