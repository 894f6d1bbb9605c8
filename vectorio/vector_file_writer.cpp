// The vector file writer: file checks, the target file, progress and Cancel around the format
// branches of the table.
#include "vectorio/vector_file_writer.h"

#include "core/progress_dlg.h"
#include "core/shell.h"
#include "res/string_ids.h"

#include <algorithm>

namespace rastovec::vectorio {

namespace {

// Writes text with every "\n" turned into CR LF, as a text-mode file does.
bool WriteText(core::BinaryFile& file, const std::string& text) {
    std::string translated;
    translated.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        if (c == '\n') translated += '\r';
        translated += c;
    }
    return file.Write(translated.data(), translated.size());
}

// One branch: header, the polyline loop with its checkpoints, trailer. False at the first
// failed write.
bool WriteBranch(core::BinaryFile& file, VectorFormatWriter& writer, const vector::PolylineArray& polylines,
                 core::CProgressDlg& dlg) {
    std::string text;
    writer.AppendHeader(text);
    if (!text.empty() && !WriteText(file, text)) return false;
    const size_t n = polylines.size();
    const size_t step = std::max<size_t>(n / 100, 1);
    for (size_t i = 0; i < n; ++i) {
        if (i % 100 == 0 && dlg.CheckCancel()) break;
        if (i % step == 0) dlg.SetPos(static_cast<int>(i / step));
        const vector::CPolyline* polyline = polylines[i].get();
        if (!polyline || polyline->Vertices().empty()) continue;
        text.clear();
        writer.AppendRecord(*polyline, text);
        if (!WriteText(file, text)) return false;
    }
    text.clear();
    writer.AppendTrailer(text);
    return text.empty() || WriteText(file, text);
}

void ShowCannotOpen(const std::string& path) {
    const char* format = core::LoadResString(res::IDS_CANNOT_OPEN_FILE_FOR_SAVING_FMT);
    std::string text = format ? format : "%s";
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, path);
    core::MessageBoxText(text);
}

}  // namespace

VectorWriteStatus WriteVectorRecords(core::BinaryFile& file, std::string_view upperExtension,
                                     const vector::PolylineArray& polylines, const VectorFileContext& context) {
    core::CProgressDlg dlg;
    dlg.Create();
    dlg.SetTitle(res::IDS_PROGRESS_SAVE_VECTOR);
    dlg.SetRange(0, 100);
    // The status line keeps the window's own text.
    if (const VectorFormat* format = FindVectorFormat(upperExtension)) {
        const auto writer = format->create(context);
        if (!WriteBranch(file, *writer, polylines, dlg)) return VectorWriteStatus::WriteFailed;
    }
    return dlg.CheckCancel() ? VectorWriteStatus::Cancelled : VectorWriteStatus::Written;
}

int WriteVectorFile(const std::string& path, const vector::PolylineArray& polylines, const VectorFileContext& context,
                    const VectorWriteOptions& options, VectorWriteReport* report) {
    VectorWriteReport local;
    VectorWriteReport& r = report ? *report : local;
    r = {};
    if (path.empty() || polylines.empty()) return 0;
    const std::optional<std::string> extension = ExtensionOf(path);
    if (!extension) {
        core::MessageBoxString(res::IDS_NO_FILE_EXTENSION);
        r.status = VectorWriteStatus::NoExtension;
        return 0;
    }
    core::SafeSaveFile target;
    if (!target.Open(path)) {
        r.error = target.LastError();
        ShowCannotOpen(path);
        r.status = VectorWriteStatus::CannotOpen;
        return 0;
    }
    r.status = WriteVectorRecords(target, UpperAscii(*extension), polylines, context);
    switch (r.status) {
    case VectorWriteStatus::Written:
        if (!target.Commit()) {
            r.error = target.LastError();
            r.status = VectorWriteStatus::WriteFailed;
        }
        break;
    case VectorWriteStatus::Cancelled:
        if (options.bKeepPartialOnCancel) target.Commit();
        else target.Discard();
        break;
    default:
        r.error = target.LastError();
        target.Discard();
        break;
    }
    return r.status == VectorWriteStatus::Written ? 1 : 0;
}

}  // namespace rastovec::vectorio
