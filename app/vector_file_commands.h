// The document's vector file commands, free of any toolkit: Save Vector As (32787) writes the
// polylines in the format the chosen file's extension names; Open Vector (32793) reads
// polylines from an ARC file, after asking whether to erase the ones the document has. The
// caller supplies the file dialog; questions and messages go through the platform layer.
#pragma once

#include "app/rasto_doc.h"
#include "vectorio/arc_reader.h"
#include "vectorio/vector_file_writer.h"

#include <functional>
#include <optional>
#include <string>

namespace rastovec::app {

// What the file dialog of each command shows. The filter entry chosen does not decide the
// format: only the extension of the final path does. The save dialog adds the default
// extension to a name typed without one and then asks before it replaces an existing file.
inline constexpr char kSaveVectorDefaultExt[] = "dxf";
inline constexpr char kOpenVectorDefaultExt[] = "arc";
// The filters name the formats by extension, in the order the dialogs list them; captions and
// patterns come from the format table.
inline constexpr std::string_view kSaveVectorFormats[] = {".DXF", ".MIF", ".TXT", ".ARC",     ".DI", ".ASC",
                                                          ".SVG", ".GPKG", ".GEOJSON", ".SHP", ".FGB"};
inline constexpr std::string_view kOpenVectorFormats[] = {".ARC"};

struct VectorFileDialog {
    bool bOpen = false;             // an open-file dialog, else a save-file dialog
    const char* defaultExt = "";    // without its dot
    const char* filter = "";        // "name|pattern|...||"
    std::string proposedPath = {};  // the name the dialog starts with (empty: none)
};

// Shows the file dialog and returns the full path chosen, or nothing when the user cancelled.
using ChooseVectorFile = std::function<std::optional<std::string>(const VectorFileDialog&)>;

// The document's WriteVectorFile: every polyline of the document, with the picture's size for
// the DXF extents, the MIF bounds and the SVG canvas, in map coordinates when the document is
// georeferenced and pixels are not asked for. 1 when the whole file was written.
int WriteVectorFile(const CRastoDoc& doc, const std::string& path, const vectorio::VectorWriteOptions& options = {},
                    vectorio::VectorWriteReport* report = nullptr, bool pixels = false);

// The document's ReadVectorFile: appends the polylines of an ARC file after the document's
// own, IDs from the file, counter untouched. 1 when the file was read (or is no ARC file).
// On a malformed file it returns 0 and the document keeps exactly the polylines it had.
int ReadVectorFile(CRastoDoc& doc, const std::string& path, vectorio::ArcReadReport* report = nullptr);

// Command 32787, Save Vector As: "No vector data found." without polylines; otherwise the
// save dialog, for a georeferenced document the question whether to write map coordinates (No:
// pixels), "Saving...", the write, then "Ready" or "Error Saving Vector File" (box and status).
void OnFileSaveVectorAs(CRastoDoc& doc, const ChooseVectorFile& choose);

// Command 32793, Open Vector: with polylines present asks "Erase existing vector data?" (Yes:
// the file's polylines replace them, counter and statistics back to 0; No: the file's are
// appended after them, counter untouched); then the open dialog, "Opening...", the read, then
// the views updated and "Ready", or "Error Opening Vector File" (box and status). The erasing
// waits for an ARC file read to its end: after a cancelled dialog, a failed or malformed read
// or a file that is no ARC file the document keeps every polyline it had. Reading vectors
// leaves the modified flag alone.
void OnFileOpenVector(CRastoDoc& doc, const ChooseVectorFile& choose);

}  // namespace rastovec::app
