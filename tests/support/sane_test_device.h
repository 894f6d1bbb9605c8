// Test helper: SANE's own test backend (the "test" driver shipped with SANE's backends) as the
// only scanner there is. SANE_CONFIG_DIR points at a private SANE configuration folder of the
// test program's own (dll.conf naming only the test backend, and the backend's test.conf), so
// the devices test:0 and test:1 appear and no scanner of the machine does; child processes
// inherit it. SANE takes the folder's name once per process and reads the files in it anew at
// every start, so the folder is one for the whole program (removed at its end) and each
// SaneTestDevice rewrites dll.conf for its lifetime, putting the previous text back at its end.
#pragma once

#include "tests/support/scratch_dir.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

namespace rastovec::testing {

class SaneTestDevice {
public:
    // dllConf is what dll.conf holds: the test backend alone, or nothing for a system without
    // scanners.
    explicit SaneTestDevice(const std::string& dllConf = "test\n") {
        const std::filesystem::path& folder = Folder();
        m_previous = ReadFileText(folder / "dll.conf");
        WriteFileText(folder / "dll.conf", dllConf);
    }
    ~SaneTestDevice() { WriteFileText(Folder() / "dll.conf", m_previous); }
    SaneTestDevice(const SaneTestDevice&) = delete;
    SaneTestDevice& operator=(const SaneTestDevice&) = delete;

    // The configuration folder, made and named in SANE_CONFIG_DIR at the first call.
    static const std::filesystem::path& Folder() {
        static const ScratchDir dir;
        static const bool made = [] {
            WriteFileText(dir.Path() / "dll.conf", "");
            // The backend's settings as SANE ships them, spelled out so that no system file counts.
            WriteFileText(dir.Path() / "test.conf", kTestConf);
            ::setenv("SANE_CONFIG_DIR", dir.Path().c_str(), 1);
            return true;
        }();
        (void)made;
        return dir.Path();
    }

    // Why the test backend cannot run here ("" when it can): no SANE library, a SANE without its
    // test backend, or a build with AddressSanitizer. The tests skip with this reason.
    static std::string Missing() {
#if defined(__SANITIZE_ADDRESS__)
        // The backend ends every scan by cancelling its reader thread asynchronously, also while
        // that thread is inside the allocator; the sanitizer's allocator then stays locked and
        // the program hangs at its next allocation.
        return "SANE's test backend cancels its reader thread asynchronously, which can leave "
               "AddressSanitizer's allocator locked";
#endif
        void* library = ::dlopen("libsane.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!library) return "the SANE library (libsane1) is not installed";
        // The backends live in the folder "sane" beside the library.
        std::filesystem::path backends;
        Dl_info info{};
        if (void* symbol = ::dlsym(library, "sane_init"); symbol && ::dladdr(symbol, &info) && info.dli_fname)
            backends = std::filesystem::path(info.dli_fname).parent_path() / "sane";
        ::dlclose(library);
        if (!backends.empty() && std::filesystem::exists(backends / "libsane-test.so.1")) return "";
        return "SANE's test backend (libsane-test.so.1) is not installed";
    }

private:
    static constexpr const char* kTestConf =
        "number_of_devices 2\n"
        "mode Gray\n"
        "depth 8\n"
        "hand-scanner false\n"
        "three-pass false\n"
        "three-pass-order RGB\n"
        "resolution_min 1.0\n"
        "resolution_max 1200.0\n"
        "resolution_quant 1.0\n"
        "resolution 50.0\n"
        "test-picture \"Solid black\"\n"
        "invert-endianess false\n"
        "read-limit false\n"
        "read-limit-size 1\n"
        "read-delay false\n"
        "read-delay-duration 1000\n"
        "read-status-code \"Default\"\n"
        "fuzzy-parameters false\n"
        "ppl-loss 0\n"
        "non-blocking false\n"
        "select-fd false\n"
        "enable-test-options false\n"
        "geometry_min 0.0\n"
        "geometry_max 200.0\n"
        "geometry_quant 1.0\n"
        "tl_x 0.0\n"
        "tl_y 0.0\n"
        "br_x 80.0\n"
        "br_y 100.0\n";

    std::string m_previous;
};

}  // namespace rastovec::testing
