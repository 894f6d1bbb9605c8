// File names and their extensions.
#include "core/file_names.h"

namespace rastovec::core {

std::optional<std::string> ExtensionOf(std::string_view path, ExtensionScope scope) {
    const size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    if (scope == ExtensionScope::FileName) {
        const size_t slash = path.rfind('/');
        // A last "." that comes before the last "/" belongs to a folder name: "a.b/c" yields
        // nothing here, while WholePath returns ".b/c".
        if (slash != std::string_view::npos && dot < slash) return std::nullopt;
    }
    return std::string(path.substr(dot));
}

std::string UpperAscii(std::string_view text) {
    std::string upper(text);
    // The range test depends on no locale, so the bytes of multi-byte UTF-8 characters, which lie
    // outside a to z, pass unchanged.
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

}  // namespace rastovec::core
