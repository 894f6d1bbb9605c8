// What an operation has to tell its user: a string-table message with the detail that fills it
// in, and the one-call interface through which engines and readers hand such messages on. The
// command layer decides how a message reaches the user (a message box on the desktop, a line
// on stderr in the batch tool, a field of a result in a library call).
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace rastovec::core {

struct Message {
    Message() = default;
    explicit Message(unsigned stringId, std::string shown = {}) : id(stringId), text(std::move(shown)) {}

    unsigned id = 0;      // the string-table entry; 0 for no message
    std::string text;     // what the user reads: the entry's text with its detail filled in
                          // ("" means the entry's text as it stands)
    std::string path;     // detail: the file the message is about, when there is one
    std::string reason;   // detail: the system's reason (for example strerror's text)
    int32_t x = 0;        // detail: a crowded pixel's column and row (1-based) and how many
    int32_t y = 0;        // neighbours it has
    int32_t count = 0;

    bool Empty() const { return id == 0 && text.empty(); }
    // The text to show: `text` when set, else the entry's text, else "(string N)" so that a
    // missing entry is noticed rather than swallowed.
    std::string Text() const;
};

// A message made of a string-table entry as it stands.
Message MessageOf(unsigned stringId);
// A message whose entry is a printf format, filled in with the arguments given.
Message FormattedMessage(unsigned stringId, ...);

// A message whose entry holds one %s, replaced by the path as it stands (a percent sign in the
// path stays literal), with the path and the system's reason as its detail.
Message PathMessage(unsigned formatId, const std::string& path, const std::string& reason);

// Where engines report what the user must be told, at the moment they have it.
class MessageSink {
public:
    virtual void Report(const Message& message) = 0;

protected:
    ~MessageSink() = default;
};

// Reports through the platform's message box with an OK button (the desktop's and the
// recorded headless way); what NewWorkImage uses when it is given no sink.
MessageSink& PlatformMessages();

}  // namespace rastovec::core
