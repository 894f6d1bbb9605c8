// libtiff's messages for the TIFF reader and writer: the first error of a job is kept as its
// detail, the first warning kept beside it (never shown for a file that reads), and neither reaches the process-wide handler (which prints).
#pragma once

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <regex>
#include <string>

namespace rastovec::imageio {

struct TiffJob {
    std::string error;    // libtiff's first complaint
    std::string warning;  // its first warning: the detail of a failure it gave no error for
};

// libtiff's text without what means nothing to the user or contradicts what we say: the name
// of the library function that complains (its "module"), the handle's name, which our handles
// leave empty and which some texts still begin with (": Cannot read ..."), and the position
// of the fault, which libtiff counts from 0 where our reason names the row and strip counted
// from 1 ("Bad code word at line 0 of strip 0 (x 12)" becomes "Bad code word").
inline std::string CleanTiffText(const char* text) {
    std::string s(text ? text : "");
    size_t from = 0;
    while (from < s.size() && (s[from] == ':' || s[from] == ' ')) ++from;
    s = s.substr(from);
    static const std::regex position(" ((at|for) (line|scanline|row) [0-9]+( of (strip|tile) [0-9]+)?|\\(x [0-9]+\\))");
    return std::regex_replace(s, position, "");
}

inline int OnTiffError(TIFF*, void* user, const char*, const char* format, va_list args) {
    auto* job = static_cast<TiffJob*>(user);
    if (job->error.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        job->error = CleanTiffText(text);
    }
    return 1;  // handled: the process-wide handler is not called
}

inline int OnTiffWarning(TIFF*, void* user, const char*, const char* format, va_list args) {
    auto* job = static_cast<TiffJob*>(user);
    if (job->warning.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        job->warning = CleanTiffText(text);
    }
    return 1;
}

}  // namespace rastovec::imageio
