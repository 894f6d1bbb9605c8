// rastovec-cli's progress and messages on stderr: the progress bar, one line redrawn in place
// (shown with --progress, or by default when stderr is a terminal), the rule that every
// message starts on a line of its own, and the progress sink every operation of the tool runs
// under, whose Cancel button is the interrupt signal.
#pragma once

#include "core/message.h"
#include "core/progress_sink.h"

#include <string>
#include <string_view>

namespace rastovec::cli {

// Whether the bar is drawn; set once from the run options before the command's work.
void ShowProgressBar(bool shown);

// Draws "Caption  [####....]  42% status" over the bar's line (when the bar is shown).
void DrawProgressLine(std::string_view caption, int percent, std::string_view status);

// Ends the progress bar's line when a bar was drawn, so what follows starts on a line of its
// own; does nothing otherwise. Also clears an error that a signal left on stderr, so the
// messages after an interrupt still appear.
void EndProgressLine();

// Prints a line on stderr after ending the bar's line.
void PrintLine(std::string_view text);

// The sink of the tool's operations. Open, the status line and SetPos redraw the bar as the
// desktop's progress window would show them (the caption from the string table, the range as
// 16-bit words, a new display after Close starting with an empty status line); CheckCancel
// answers whether a signal came; Report prints the message's text on a line of its own, as
// the desktop's message box would show it.
class StderrProgress final : public core::ProgressSink {
public:
    void Open(unsigned titleId, int lower, int upper) override;
    void SetItemString(int controlId, unsigned stringId) override;
    void SetItemText(int controlId, std::string_view text) override;
    void SetPos(int position) override;
    bool CheckCancel() override;
    bool Cancelled() const override { return m_bCancel; }
    void Close() override { m_bClosed = true; }

protected:
    void Show(const core::Message& message) override;

private:
    void Draw() const;

    std::string m_caption;
    std::string m_status;
    int m_nLower = 0, m_nUpper = 0, m_nPos = 0;
    bool m_bClosed = false;  // the next Open starts a fresh display
    bool m_bCancel = false;
};

}  // namespace rastovec::cli
