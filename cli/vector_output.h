// rastovec-cli's vector outputs: which names are vector files, and writing the document's
// polylines in the format the name's extension says.
#pragma once

#include <string>

namespace rastovec::app {
class CRastoDoc;
}

namespace rastovec::cli {

// Whether a path ends in the extension of one of the vector formats (.dxf, .mif, .di, .asc,
// .txt, .arc, .svg, in any case).
bool HasVectorFormatExtension(const std::string& path);

// Writes the document's polylines to OUT in the format its extension names. kExitOk;
// kExitFailed after "Error Saving Vector File" and why; after a signal 128 + its number, with
// OUT left as it was (or, when the signal came once the file was complete, written).
int WriteVectors(const app::CRastoDoc& doc, const std::string& out);

}  // namespace rastovec::cli
