// Shared interface routines callable from every layer: string loading, message boxes, the two
// status-bar helpers and opening a web page. All of them go through the platform layer.
#pragma once

#include "core/platform.h"

#include <cstdarg>
#include <string>
#include <string_view>

namespace rastovec::core {

// The text of a string-table entry, or nullptr when there is none.
const char* LoadResString(unsigned stringId);

// printf-style formatting into a std::string (no length limit).
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatTextV(const char* format, va_list args);

// Message box with the text of a string-table entry; an entry that does not exist shows its
// number, so a missing text is noticed rather than swallowed.
MessageBoxAnswer MessageBoxString(unsigned stringId, MessageBoxKind kind = MessageBoxKind::Ok);
MessageBoxAnswer MessageBoxText(std::string_view text, MessageBoxKind kind = MessageBoxKind::Ok);

// Formats at most 255 characters and shows them in the message pane (paneKind 0) or the
// coordinate pane (paneKind 1). Nothing happens without a main window with a status bar.
void ShowStatusText(int paneKind, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Shows a string-table entry as it stands (a percent sign in it is shown literally); an id
// that does not exist shows nothing.
void ShowStatusString(int paneKind, unsigned stringId);

// Opens an address in the default browser; on failure tells the user with message 61518,
// naming the address in full.
void OpenWebPage(std::u16string_view address);

}  // namespace rastovec::core
