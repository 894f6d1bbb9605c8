// Shared interface routines over the platform layer.
#include "core/shell.h"

#include "core/message.h"
#include "res/string_ids.h"
#include "res/string_table.h"

#include <cstdio>
#include <vector>

namespace rastovec::core {

const char* LoadResString(unsigned stringId) { return res::LoadString(stringId); }

std::string FormatTextV(const char* format, va_list args) {
    // The first vsnprintf uses up the list it is given, so it gets the copy and args stays unread
    // for the second pass over a long text.
    va_list copy;
    va_copy(copy, args);
    char small[256];
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return {};
    // n leaves out the terminating zero: 255 characters still fit in small, while 256 take a
    // second pass into a 257-byte buffer.
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::vector<char> big(static_cast<size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), format, args);
    return std::string(big.data(), static_cast<size_t>(n));
}

std::string FormatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string s = FormatTextV(format, args);
    va_end(args);
    return s;
}

MessageBoxAnswer MessageBoxText(std::string_view text, MessageBoxKind kind) {
    return GetPlatform().MessageBox(text, kind);
}

MessageBoxAnswer MessageBoxString(unsigned stringId, MessageBoxKind kind) {
    return MessageBoxText(MessageOf(stringId).Text(), kind);
}

void ShowStatusText(int paneKind, const char* format, ...) {
    Platform& platform = GetPlatform();
    if (!platform.HasStatusBar()) return;
    char buffer[256];  // at most 255 characters of text
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // A text that is too long gives n above 255 but is already cut and terminated; only a negative
    // n leaves the buffer without usable text.
    if (n < 0) buffer[0] = '\0';
    // Any paneKind other than 1 lands in the message pane.
    platform.SetStatusText(paneKind == 1 ? StatusPane::Coordinates : StatusPane::Message, buffer);
}

void ShowStatusString(int paneKind, unsigned stringId) {
    if (const char* text = LoadResString(stringId)) ShowStatusText(paneKind, "%s", text);
}

void OpenWebPage(std::u16string_view address) {
    if (GetPlatform().OpenUrl(address)) return;
    // The message takes the address as a wide string ("%S"); we hold texts as UTF-8.
    std::string format = LoadResString(res::IDS_OPEN_WEB_PAGE_FAILED_FMT);
    // Changing one letter in place keeps the length, so the search can resume at + 2; a "%S" left
    // in would make vsnprintf read the UTF-8 bytes as wide characters.
    for (size_t at = format.find("%S"); at != std::string::npos; at = format.find("%S", at + 2)) format[at + 1] = 's';
    std::string url = ToUtf8(address);
    // FormatText sizes its result to fit, so a long address is not cut at 255 characters as in
    // ShowStatusText.
    MessageBoxText(FormatText(format.c_str(), url.c_str()));
}

}  // namespace rastovec::core
