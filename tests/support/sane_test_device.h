// Test helper: SANE's own test backend (the "test" driver shipped with SANE's backends) as the
// only scanner there is. A SaneTestDevice writes a private SANE configuration folder (dll.conf
// naming only the test backend, and the backend's test.conf) into a scratch folder, points
// SANE_CONFIG_DIR at it for its lifetime and puts the old value back at the end, so the devices
// test:0 and test:1 appear and no scanner of the machine does. Child processes started meanwhile
// inherit the setting.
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
        WriteFileText(m_dir.Path() / "dll.conf", dllConf);
        // The backend's settings as SANE ships them, spelled out so that no system file counts.
        WriteFileText(m_dir.Path() / "test.conf",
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
                      "br_y 100.0\n");
        if (const char* old = ::getenv("SANE_CONFIG_DIR")) m_old = old;
        ::setenv("SANE_CONFIG_DIR", m_dir.Path().c_str(), 1);
    }
    ~SaneTestDevice() {
        if (m_old) ::setenv("SANE_CONFIG_DIR", m_old->c_str(), 1);
        else ::unsetenv("SANE_CONFIG_DIR");
    }
    SaneTestDevice(const SaneTestDevice&) = delete;
    SaneTestDevice& operator=(const SaneTestDevice&) = delete;

    const std::filesystem::path& Folder() const { return m_dir.Path(); }

    // Why the test backend cannot run here ("" when it can): no SANE library, or a SANE without
    // its test backend. The tests skip with this reason.
    static std::string Missing() {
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
    ScratchDir m_dir;
    std::optional<std::string> m_old;
};

}  // namespace rastovec::testing
