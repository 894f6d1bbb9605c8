// The vector file writer: file checks, the target file, progress and Cancel around the format
// branches of the table.
#include "vectorio/vector_file_writer.h"

#include "core/parallel.h"
#include "core/progress_sink.h"
#include "core/shell.h"
#include "res/string_ids.h"
#include "vector/arc_fit.h"
#include "vectorio/gis_formats.h"
#include "vectorio/written_polyline.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

namespace rastovec::vectorio {

namespace {

// Appends text with every "\n" turned into CR LF, as a text-mode file writes it.
void AppendTranslated(std::string& out, std::string_view text) {
    const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    const size_t old = out.size();
    out.resize(old + text.size() + lines);
    char* to = out.data() + old;
    for (const char c : text) {
        // Without a branch: the CR stays only in front of a line feed.
        *to = '\r';
        to += c == '\n';
        *to++ = c;
    }
}

// Appends the file text of polyline's record to out (nothing for a polyline without
// vertices); record is the writer's scratch.
void AppendRecordText(VectorFormatWriter& writer, const VectorFileContext& context, const vector::CPolyline* polyline,
                      std::string& record, std::string& out) {
    if (!polyline || polyline->Vertices().empty()) return;
    if (const auto copy = WrittenCopy(*polyline, context, writer.WritesCurves(), writer.HandsMapYNegated()))
        writer.AppendRecord(*copy, record);
    else
        writer.AppendRecord(*polyline, record);
    AppendTranslated(out, record);
}

bool WriteText(core::BinaryFile& file, const std::string& text) {
    std::string translated;
    translated.reserve(text.size() + text.size() / 8);
    AppendTranslated(translated, text);
    return file.Write(translated.data(), translated.size());
}

// Records formatted ahead of the write loop on the worker threads, for a format whose records
// depend on nothing but their own polyline: the file text of a batch of polylines, line ends
// translated, in one part per thread, with where each record ends.
class FormattedAhead {
public:
    FormattedAhead(const VectorFormat& format, const VectorFileContext& context, const vector::PolylineArray& polylines)
        : m_format(format), m_context(context), m_polylines(polylines) {}

    // Where the text of polyline i lies (empty for one without vertices). Asking for a polyline
    // outside the current batch formats the batch from it on and ends every earlier span.
    struct Span {
        const std::string* text;
        size_t begin, end;
    };
    Span Record(size_t i) {
        if (!Holds(i)) Format(i);
        size_t k = m_nPart;
        while (i >= m_parts[k].first + m_parts[k].ends.size()) ++k;
        while (i < m_parts[k].first) --k;
        m_nPart = k;
        const Part& part = m_parts[k];
        const size_t j = i - part.first;
        return {&part.text, j == 0 ? 0 : part.ends[j - 1], part.ends[j]};
    }
    bool Holds(size_t i) const { return i >= m_nFirst && i < m_nLast; }

private:
    struct Part {
        size_t first = 0;          // the part's first polyline
        std::string text;
        std::vector<size_t> ends;  // ends[j]: end of polyline first + j in text
        bool failed = false;       // no memory
    };

    void Format(size_t first) {
        const size_t last = std::min(m_polylines.size(), first + kBatch);
        const int64_t n = static_cast<int64_t>(last - first);
        const int64_t parts = std::clamp<int64_t>(n / kMinPerThread, 1, core::WorkerThreads());
        m_parts.resize(static_cast<size_t>(parts));  // the parts keep their buffers from batch to batch
        for (int64_t k = 0; k < parts; ++k) m_parts[k].first = first + static_cast<size_t>(n * k / parts);
        core::ParallelFor(0, parts, 1, [&](int64_t a, int64_t b) {
            for (int64_t k = a; k < b; ++k) {
                Part& part = m_parts[static_cast<size_t>(k)];
                const size_t end = k + 1 < parts ? m_parts[k + 1].first : last;
                part.text.clear();
                part.ends.clear();
                part.failed = false;
                try {
                    const auto writer = m_format.create(m_context);
                    std::string record;
                    for (size_t i = part.first; i < end; ++i) {
                        record.clear();
                        AppendRecordText(*writer, m_context, m_polylines[i].get(), record, part.text);
                        part.ends.push_back(part.text.size());
                    }
                } catch (const std::bad_alloc&) {
                    part.failed = true;  // thrown again on the calling thread
                }
            }
        });
        for (const Part& part : m_parts)
            if (part.failed) throw std::bad_alloc();
        m_nFirst = first;
        m_nLast = last;
        m_nPart = 0;
    }

    // Polylines per batch, and the fewest that make a worker thread worth starting.
    static constexpr size_t kBatch = 16384;
    static constexpr int64_t kMinPerThread = 512;

    const VectorFormat& m_format;
    const VectorFileContext& m_context;
    const vector::PolylineArray& m_polylines;
    std::vector<Part> m_parts;
    size_t m_nFirst = 0, m_nLast = 0;  // the batch: polylines [m_nFirst, m_nLast)
    size_t m_nPart = 0;                // the part the last span came from
};

// The text waiting to be written: a run of formatted records written straight from their
// part, or the records one writer built in order.
class PendingText {
public:
    explicit PendingText(core::BinaryFile& file) : m_file(file) {}

    // Adds a formatted span; a span that does not continue the run ends it first.
    bool Add(const FormattedAhead::Span& span) {
        if (span.begin == span.end) return true;
        if (span.text != m_run || span.begin != m_nEnd) {
            if (!Flush()) return false;
            m_run = span.text;
            m_nBegin = span.begin;
        }
        m_nEnd = span.end;
        return true;
    }
    std::string& Own() { return m_own; }

    bool Flush() {
        bool ok = true;
        if (m_run && m_nEnd > m_nBegin) ok = m_file.Write(m_run->data() + m_nBegin, m_nEnd - m_nBegin);
        m_run = nullptr;
        m_nBegin = m_nEnd = 0;
        if (ok && !m_own.empty()) ok = m_file.Write(m_own.data(), m_own.size());
        m_own.clear();
        return ok;
    }

private:
    core::BinaryFile& m_file;
    const std::string* m_run = nullptr;
    size_t m_nBegin = 0, m_nEnd = 0;
    std::string m_own;
};

// One branch: header, the polyline loop with its checkpoints, trailer. False at the first
// failed write. The records go out in one write per hundred polylines, made before the
// checkpoint that the next hundred begin with, so a Cancel there finds every record before
// it in the file.
bool WriteBranch(core::BinaryFile& file, const VectorFormat& format, const VectorFileContext& context,
                 const vector::PolylineArray& polylines, core::ProgressSink& dlg) {
    const auto writer = format.create(context);
    std::string text;
    writer->AppendHeader(text);
    if (!text.empty() && !WriteText(file, text)) return false;
    const size_t n = polylines.size();
    const size_t step = std::max<size_t>(n / 100, 1);
    std::optional<FormattedAhead> ahead;
    if (writer->RecordsAreIndependent() && core::WorkerThreads() > 1) ahead.emplace(format, context, polylines);
    PendingText pending(file);
    std::string record;
    for (size_t i = 0; i < n; ++i) {
        if (i % 100 == 0) {
            if (!pending.Flush()) return false;
            if (dlg.CheckCancel()) break;
        }
        if (i % step == 0) dlg.SetPos(static_cast<int>(i / step));
        if (!ahead) {
            record.clear();
            AppendRecordText(*writer, context, polylines[i].get(), record, pending.Own());
            continue;
        }
        // A new batch reuses the buffers the pending run points into.
        if (!ahead->Holds(i) && !pending.Flush()) return false;
        if (!pending.Add(ahead->Record(i))) return false;
    }
    if (!pending.Flush()) return false;
    text.clear();
    writer->AppendTrailer(text);
    return text.empty() || WriteText(file, text);
}

// Closes the display on every way out of the records' writing, before the file is committed.
struct DisplayCloser {
    core::ProgressSink& progress;
    ~DisplayCloser() { progress.Close(); }
};

}  // namespace

VectorWriteStatus WriteVectorRecords(core::BinaryFile& file, std::string_view upperExtension,
                                     const vector::PolylineArray& polylines, const VectorFileContext& context,
                                     core::ProgressSink& dlg) {
    dlg.Open(res::IDS_PROGRESS_SAVE_VECTOR, 0, 100);
    const DisplayCloser closer{dlg};
    // The status line keeps the window's own text.
    // A GIS dataset is written whole by WriteGisFile, never into a text file.
    if (const VectorFormat* format = FindVectorFormat(upperExtension); format && format->create) {
        // The formats that list their layers before the records get them from the polylines.
        if (context.bLayers && context.layers.empty()) {
            VectorFileContext layered = context;
            layered.layers = vector::LayersOf(polylines);
            if (!WriteBranch(file, *format, layered, polylines, dlg)) return VectorWriteStatus::WriteFailed;
        } else if (!WriteBranch(file, *format, context, polylines, dlg)) {
            return VectorWriteStatus::WriteFailed;
        }
    }
    return dlg.CheckCancel() ? VectorWriteStatus::Cancelled : VectorWriteStatus::Written;
}

int WriteVectorFile(const std::string& path, const vector::PolylineArray& polylines, const VectorFileContext& context,
                    core::ProgressSink& progress, const VectorWriteOptions& options, VectorWriteReport* report) {
    VectorWriteReport local;
    VectorWriteReport& r = report ? *report : local;
    r = {};
    if (path.empty() || polylines.empty()) return 0;
    const std::optional<std::string> extension =
        options.formatExtension.empty() ? ExtensionOf(path) : std::optional<std::string>(options.formatExtension);
    if (!extension) {
        progress.Report(core::MessageOf(res::IDS_NO_FILE_EXTENSION));
        r.status = VectorWriteStatus::NoExtension;
        return 0;
    }
    if (const VectorFormat* format = FindVectorFormat(UpperAscii(*extension)); format && !format->gdalDriver.empty()) {
        r = WriteGisFile(path, *format, polylines, context, progress, options.bKeepPartialOnCancel);
        return r.status == VectorWriteStatus::Written ? 1 : 0;
    }
    core::SafeSaveFile target;
    if (!target.Open(path)) {
        if (target.OpenCancelled()) {
            r.status = VectorWriteStatus::Cancelled;
            return 0;
        }
        r.error = target.LastError();
        progress.Report(core::PathMessage(res::IDS_CANNOT_OPEN_FILE_FOR_SAVING_FMT, path, r.error));
        r.status = VectorWriteStatus::CannotOpen;
        return 0;
    }
    r.status = WriteVectorRecords(target, UpperAscii(*extension), polylines, context, progress);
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
    r.target = target.TargetHolds();
    r.kept = target.KeptCopy();
    return r.status == VectorWriteStatus::Written ? 1 : 0;
}

}  // namespace rastovec::vectorio
