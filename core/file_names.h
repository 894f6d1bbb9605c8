// File names: the one way every layer takes a file name's extension, and ASCII case changes
// for comparing extensions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rastovec::core {

// Where the extension is looked for. WholePath: everything from the last "." of the whole
// path, a "." in a folder name counting too (the rule the vector file commands have always
// used). FileName: from the last "." of the last path component only.
enum class ExtensionScope { WholePath, FileName };

// The extension with its dot; nothing when there is no "." where the scope looks.
std::optional<std::string> ExtensionOf(std::string_view path, ExtensionScope scope = ExtensionScope::WholePath);

// ASCII case changes; other bytes stay as they are.
std::string UpperAscii(std::string_view text);
std::string LowerAscii(std::string_view text);

}  // namespace rastovec::core
