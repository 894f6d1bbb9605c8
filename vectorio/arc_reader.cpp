// The ARC reader: text lines from a file, the three kinds of line, and the file checks.
#include "vectorio/arc_reader.h"

#include "core/shell.h"
#include "res/string_ids.h"
#include "vectorio/c_numbers.h"
#include "vectorio/vector_format.h"

#include <array>
#include <cmath>
#include <cstring>

namespace rastovec::vectorio {

namespace {

// Hands out the lines of a file one at a time, without their line ends: a line ends at LF,
// and a CR right before the LF belongs to the line end (a text-mode read).
class LineReader {
public:
    explicit LineReader(core::BinaryFile& file) : m_file(file) {}

    // The next line into line; false at the end of the file.
    bool Next(std::string& line) {
        line.clear();
        bool started = false;  // bytes of this line were seen; a last line needs no line end
        for (;;) {
            if (m_pos == m_size && !Fill()) return started;
            const char* begin = m_buffer.data() + m_pos;
            const size_t left = m_size - m_pos;
            const auto* lf = static_cast<const char*>(std::memchr(begin, '\n', left));
            if (!lf) {
                line.append(begin, left);
                m_pos = m_size;
                started = true;
                continue;
            }
            line.append(begin, lf);
            m_pos += static_cast<size_t>(lf - begin) + 1;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return true;
        }
    }

private:
    bool Fill() {
        m_size = m_file.Read(m_buffer.data(), m_buffer.size());
        m_pos = 0;
        return m_size > 0;
    }

    core::BinaryFile& m_file;
    std::array<char, 65536> m_buffer{};
    size_t m_size = 0;
    size_t m_pos = 0;
};

// The reader's state for one file: the current ID and the points of the current polyline.
struct ArcState {
    int32_t nId = 0;
    vector::PointBuffer points;
    // The current polyline's elevation, from its first point's line.
    bool bHasZ = false;
    double dZ = 0.0;
};

void CloseCurrent(ArcState& state, vector::PolylineArray& out) {
    if (!state.points.x.empty()) {
        out.push_back(std::make_unique<vector::CPolyline>(state.nId, state.points.View()));
        if (state.bHasZ) out.back()->SetZ(state.dZ);
    }
    state.points.x.clear();
    state.points.y.clear();
    state.bHasZ = false;
}

// The elevation column of a coordinate line into the state: the number after the second ","
// (right is the text after the first one), when there is one and it is finite.
void TakeElevationColumn(std::string_view right, ArcState& state) {
    const size_t comma = right.find(',');
    if (comma == std::string_view::npos) return;
    const std::string_view column = right.substr(comma + 1);
    if (!StartsWithCDouble(column)) return;
    const double z = ParseCDouble(column);
    state.bHasZ = std::isfinite(z);
    state.dZ = z;
}

// One line; an error for a coordinate line with nothing after its "," or with a coordinate
// that is not finite (no vector format can carry "inf", and every later computation on the
// polyline would carry it on).
ArcLineError TakeLine(std::string_view line, ArcState& state, vector::PolylineArray& out) {
    if (line == "END") {
        CloseCurrent(state, out);
        return ArcLineError::None;
    }
    const size_t comma = line.find(',');
    if (comma != std::string_view::npos && comma != 0) {
        const std::string_view right = line.substr(comma + 1);
        if (right.empty()) return ArcLineError::NothingAfterComma;
        const double x = ParseCDouble(line.substr(0, comma));
        const double y = ParseCDouble(right);
        if (!std::isfinite(x) || !std::isfinite(y)) return ArcLineError::NotFinite;
        if (state.points.x.empty()) TakeElevationColumn(right, state);
        state.points.Add(x, y);
        return ArcLineError::None;
    }
    state.nId = ParseCInt(line);
    return ArcLineError::None;
}

}  // namespace

bool ReadArcRecords(core::BinaryFile& file, vector::PolylineArray& out, int64_t* badLine, ArcLineError* why) {
    LineReader reader(file);
    ArcState state;
    std::string line;
    if (why) *why = ArcLineError::None;
    for (int64_t number = 1; reader.Next(line); ++number) {
        const ArcLineError error = TakeLine(line, state, out);
        if (error != ArcLineError::None) {
            if (badLine) *badLine = number;
            if (why) *why = error;
            return false;
        }
    }
    return true;  // points that no END closed are dropped
}

int ReadVectorFile(const std::string& path, vector::PolylineArray& out, core::MessageSink& messages,
                   ArcReadReport* report) {
    ArcReadReport local;
    ArcReadReport& r = report ? *report : local;
    r = {};
    if (path.empty()) return 0;
    const std::optional<std::string> extension = ExtensionOf(path);
    if (!extension) {
        messages.Report(core::MessageOf(res::IDS_NO_FILE_EXTENSION));
        r.status = ArcReadStatus::NoExtension;
        return 0;
    }
    core::DiskFile file;
    if (!file.Open(path, core::DiskFile::Mode::Read)) {
        r.error = file.LastError();
        if (file.Cancelled()) {
            r.status = ArcReadStatus::Cancelled;
            return 0;
        }
        messages.Report(core::PathMessage(res::IDS_CANNOT_OPEN_FILE_FOR_LOADING_FMT, path, r.error));
        r.status = ArcReadStatus::CannotOpen;
        return 0;
    }
    if (UpperAscii(*extension) != ".ARC") {
        r.status = ArcReadStatus::NotArc;
        return 1;
    }
    vector::PolylineArray read;
    ArcLineError why = ArcLineError::None;
    if (!ReadArcRecords(file, read, &r.nLine, &why)) {
        if (why == ArcLineError::NotFinite) {
            r.status = ArcReadStatus::OutOfRange;
            r.error = "line " + std::to_string(r.nLine) + ": a coordinate is too large";
        } else {
            r.status = ArcReadStatus::Malformed;
        }
        return 0;
    }
    for (auto& polyline : read) out.push_back(std::move(polyline));
    r.status = ArcReadStatus::Read;
    return 1;
}

}  // namespace rastovec::vectorio
