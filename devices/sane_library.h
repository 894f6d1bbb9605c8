// The SANE library, loaded when first needed rather than linked: a system without it still runs
// the program, and the scanner commands can say what is missing instead of the program not
// starting at all. Only this layer's own files see SANE's types.
#pragma once

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <string>

namespace rastovec::devices::sane {

// SANE's entry points, as the loaded library gives them.
struct Api {
    SANE_Status (*init)(SANE_Int*, SANE_Auth_Callback) = nullptr;
    void (*exit)() = nullptr;
    SANE_Status (*get_devices)(const SANE_Device***, SANE_Bool) = nullptr;
    SANE_Status (*open)(SANE_String_Const, SANE_Handle*) = nullptr;
    void (*close)(SANE_Handle) = nullptr;
    const SANE_Option_Descriptor* (*get_option_descriptor)(SANE_Handle, SANE_Int) = nullptr;
    SANE_Status (*control_option)(SANE_Handle, SANE_Int, SANE_Action, void*, SANE_Int*) = nullptr;
    SANE_Status (*get_parameters)(SANE_Handle, SANE_Parameters*) = nullptr;
    SANE_Status (*start)(SANE_Handle) = nullptr;
    SANE_Status (*read)(SANE_Handle, SANE_Byte*, SANE_Int, SANE_Int*) = nullptr;
    void (*cancel)(SANE_Handle) = nullptr;
    SANE_String_Const (*strstatus)(SANE_Status) = nullptr;
};

// The library's entry points, or null when it cannot be loaded; then *error (when given) holds
// the loader's reason. The library is the one named by the environment variable
// RASTOVEC_SANE_LIBRARY when that is set at the call (a SANE built elsewhere), else
// libsane.so.1. A library is loaded once and stays loaded: backends register exit handlers of
// their own, which must not outlive their code. Each call retries a load that failed, so a
// library installed while the program runs is found.
const Api* LoadApi(std::string* error = nullptr);

}  // namespace rastovec::devices::sane
