// Puts a German user's locale into the test program's environment before main runs, so the
// QApplication the program makes switches the C library's numeric locale to it (as Qt does on
// Unix: setlocale(LC_ALL, "")), exactly as when the desktop is started with LANG=de_DE.UTF-8.
#include <cstdlib>

namespace {

const bool g_germanUser = [] {
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    return true;
}();

}  // namespace
