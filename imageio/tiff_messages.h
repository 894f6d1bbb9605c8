// libtiff's messages for the TIFF reader and writer: the first error of a job is kept as its
// reason, warnings are dropped, and neither reaches the process-wide handler (which prints).
#pragma once

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace rastovec::imageio {

struct TiffJob {
    std::string error;  // libtiff's first complaint
};

inline int OnTiffError(TIFF*, void* user, const char* module, const char* format, va_list args) {
    auto* job = static_cast<TiffJob*>(user);
    if (job->error.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        job->error = module && *module ? std::string(module) + ": " + text : std::string(text);
    }
    return 1;  // handled: the process-wide handler is not called
}

inline int OnTiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace rastovec::imageio
