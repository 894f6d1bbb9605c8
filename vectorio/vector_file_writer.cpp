// The vector file writer: file checks, the target file, progress and Cancel around the format
// branches of the table.
#include "vectorio/vector_file_writer.h"

#include "core/progress_dlg.h"
#include "core/shell.h"
#include "res/string_ids.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace rastovec::vectorio {

namespace {

namespace fs = std::filesystem;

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

// The file that becomes the target: a temporary file beside an ordinary (new or existing)
// file, renamed over it by Commit; the target itself when it is a device or a pipe, which a
// rename must never replace.
class TargetFile {
public:
    bool Open(const std::string& path, std::string& error) {
        std::error_code ec;
        fs::path target(path);
        const fs::file_status st = fs::status(target, ec);
        if (fs::exists(st)) {
            if (fs::is_directory(st)) {
                error = std::strerror(EISDIR);
                return false;
            }
            if (!fs::is_regular_file(st)) return OpenDirect(path, error);
            // Opening for writing needs the right to write the file itself; appending nothing
            // tells without touching it.
            if (!std::ofstream(path, std::ios::app | std::ios::binary)) {
                error = std::strerror(errno ? errno : EACCES);
                return false;
            }
            // Through a symbolic link the file it points to is replaced, not the link.
            if (fs::is_symlink(fs::symlink_status(target, ec))) {
                const fs::path resolved = fs::canonical(target, ec);
                if (!ec) target = resolved;
            }
        }
        if (!m_safe.Open(target.string())) {
            error = m_safe.LastError();
            return false;
        }
        return true;
    }

    core::BinaryFile& File() { return m_bDirect ? static_cast<core::BinaryFile&>(m_direct) : m_safe; }

    bool Commit(std::string& error) {
        if (m_bDirect) {
            if (m_direct.Close()) return true;
            error = m_direct.LastError();
            return false;
        }
        if (m_safe.Commit()) return true;
        error = m_safe.LastError();
        return false;
    }

    void Discard() {
        if (m_bDirect) m_direct.Close();
        else m_safe.Discard();
    }

private:
    bool OpenDirect(const std::string& path, std::string& error) {
        m_bDirect = true;
        if (m_direct.Open(path, core::DiskFile::Mode::Write)) return true;
        error = m_direct.LastError();
        return false;
    }

    core::SafeSaveFile m_safe;
    core::DiskFile m_direct;
    bool m_bDirect = false;
};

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
    TargetFile target;
    if (!target.Open(path, r.error)) {
        ShowCannotOpen(path);
        r.status = VectorWriteStatus::CannotOpen;
        return 0;
    }
    errno = 0;
    r.status = WriteVectorRecords(target.File(), UpperAscii(*extension), polylines, context);
    switch (r.status) {
    case VectorWriteStatus::Written:
        if (!target.Commit(r.error)) r.status = VectorWriteStatus::WriteFailed;
        break;
    case VectorWriteStatus::Cancelled: {
        std::string ignored;
        if (options.bKeepPartialOnCancel) target.Commit(ignored);
        else target.Discard();
        break;
    }
    default:
        r.error = errno ? std::strerror(errno) : "the data could not be written";
        target.Discard();
        break;
    }
    return r.status == VectorWriteStatus::Written ? 1 : 0;
}

}  // namespace rastovec::vectorio
