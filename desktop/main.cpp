// rastovec: the desktop program. Its own options are answered before any window exists;
// everything else is the desktop's start-up.
#include "desktop/desktop_app.h"
#include "res/string_ids.h"
#include "res/string_table.h"

#include <cstdio>
#include <cstring>

#ifndef RASTOVEC_VERSION
#define RASTOVEC_VERSION "0"
#endif

int main(int argc, char** argv) {
    using namespace rastovec;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) break;  // only file names follow
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(res::LoadString(res::IDS_COMMAND_LINE_USAGE), stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf(res::LoadString(res::IDS_VERSION_FMT), RASTOVEC_VERSION);
            return 0;
        }
    }
    return desktop::RunDesktop(argc, argv);
}
