// The quiet progress sink, messages and their texts.
#include "core/progress_sink.h"

#include "core/shell.h"

#include <cstdarg>

namespace rastovec::core {

std::string Message::Text() const {
    if (!text.empty()) return text;
    if (const char* entry = LoadResString(id)) return entry;
    return FormatText("(string %u)", id);
}

Message MessageOf(unsigned stringId) { return Message{stringId}; }

Message FormattedMessage(unsigned stringId, ...) {
    Message message{stringId};
    // With no entry the text stays empty but the id is kept, so Text() later shows "(string N)";
    // the arguments are then never read.
    if (const char* format = LoadResString(stringId)) {
        va_list args;
        va_start(args, stringId);
        message.text = FormatTextV(format, args);
        va_end(args);
    }
    return message;
}

Message PathMessage(unsigned formatId, const std::string& path, const std::string& reason) {
    const char* format = LoadResString(formatId);
    // Without an entry the bare "%s" stands in, so the message becomes the path alone.
    Message message(formatId, format ? format : "%s");
    const size_t at = message.text.find("%s");
    // One replacement at a position found beforehand, not a format call: a "%s" inside the path is
    // not expanded again.
    if (at != std::string::npos) message.text.replace(at, 2, path);
    message.path = path;
    message.reason = reason;
    return message;
}

namespace {
class PlatformMessageSink final : public MessageSink {
public:
    void Report(const Message& message) override { MessageBoxText(message.Text()); }
};
}  // namespace

MessageSink& PlatformMessages() {
    static PlatformMessageSink sink;
    return sink;
}

void QuietProgress::Open(unsigned titleId, int lower, int upper) {
    m_state.titleId = titleId;
    // The bounds keep their low 16 bits, as the bar does: 65536 becomes 0 and -1 becomes 65535.
    m_state.lower = static_cast<uint16_t>(lower);
    m_state.upper = static_cast<uint16_t>(upper);
    Changed();
}

void QuietProgress::SetItemString(int controlId, unsigned stringId) {
    if (controlId != kIdcStatusLine) return;
    if (const char* text = LoadResString(stringId)) {
        m_state.status = text;
        Changed();
    }
}

void QuietProgress::SetItemText(int controlId, std::string_view text) {
    if (controlId != kIdcStatusLine) return;
    m_state.status = text;
    Changed();
}

void QuietProgress::SetPos(int position) {
    // Stored as given, neither cut to 16 bits nor held within lower and upper.
    m_state.position = position;
    Changed();
}

bool QuietProgress::CheckCancel() {
    ++m_state.checkpoints;
    // Once m_bCancel is set, m_cancel is not asked again, though checkpoints goes on counting
    // every call.
    if (!m_bCancel && m_cancel && m_cancel()) m_bCancel = true;
    return m_bCancel;
}

}  // namespace rastovec::core
