// The current platform and the small helpers around it.
#include "core/headless_platform.h"

namespace rastovec::core {

namespace {
Platform* g_pPlatform = nullptr;

// Until a front end installs its own, calls go to a headless platform that records nothing,
// so code run without one (benchmarks, tools) does not collect every checkpoint.
Platform& DefaultPlatform() {
    static HeadlessPlatform quiet;
    static const bool configured = (quiet.SetRecording(false), true);
    (void)configured;
    return quiet;
}
}  // namespace

Platform& GetPlatform() { return g_pPlatform ? *g_pPlatform : DefaultPlatform(); }
void SetPlatform(Platform* platform) { g_pPlatform = platform; }

ScopedPlatform::ScopedPlatform(Platform& platform) : m_pPrevious(g_pPlatform) { g_pPlatform = &platform; }
ScopedPlatform::~ScopedPlatform() { g_pPlatform = m_pPrevious; }

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;  // a lone surrogate
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace rastovec::core
