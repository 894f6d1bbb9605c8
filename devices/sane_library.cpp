// Loading the SANE library with dlopen and looking up its entry points.
#include "devices/sane_library.h"

#include <dlfcn.h>

#include <cstdlib>
#include <map>
#include <mutex>

namespace rastovec::devices::sane {

namespace {

template <typename Function>
bool Resolve(void* library, const char* name, Function& function, std::string& missing) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    if (!function && missing.empty()) missing = name;
    return function != nullptr;
}

}  // namespace

const Api* LoadApi(std::string* error) {
    static std::mutex mutex;
    // Every library loaded so far, by the name it was loaded under: a change of
    // RASTOVEC_SANE_LIBRARY takes effect at the next call.
    static std::map<std::string, Api> loaded;
    const std::lock_guard lock(mutex);
    const char* given = std::getenv("RASTOVEC_SANE_LIBRARY");
    const std::string name = given && *given ? given : "libsane.so.1";
    if (const auto found = loaded.find(name); found != loaded.end()) return &found->second;
    void* library = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        if (error) {
            const char* reason = ::dlerror();
            *error = reason ? reason : name;
        }
        return nullptr;
    }
    Api found;
    std::string missing;
    Resolve(library, "sane_init", found.init, missing);
    Resolve(library, "sane_exit", found.exit, missing);
    Resolve(library, "sane_get_devices", found.get_devices, missing);
    Resolve(library, "sane_open", found.open, missing);
    Resolve(library, "sane_close", found.close, missing);
    Resolve(library, "sane_get_option_descriptor", found.get_option_descriptor, missing);
    Resolve(library, "sane_control_option", found.control_option, missing);
    Resolve(library, "sane_get_parameters", found.get_parameters, missing);
    Resolve(library, "sane_start", found.start, missing);
    Resolve(library, "sane_read", found.read, missing);
    Resolve(library, "sane_cancel", found.cancel, missing);
    Resolve(library, "sane_strstatus", found.strstatus, missing);
    if (!missing.empty()) {
        // Not a SANE library after all: nothing of it is used.
        ::dlclose(library);
        if (error) *error = name + ": no " + missing;
        return nullptr;
    }
    return &loaded.emplace(name, found).first->second;
}

}  // namespace rastovec::devices::sane
