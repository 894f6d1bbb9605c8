// rastovec-cli: the progress bar and the messages on stderr.
#include "cli/progress.h"

#include "cli/signals.h"
#include "core/shell.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace rastovec::cli {

namespace {
// Keeps one progress line on stderr and makes messages start below it. StderrProgress holds the
// caption, range, position and status, and passes them through Draw to DrawProgressLine. The two
// flags here are shared by the whole tool, so PrintLine can end a bar that any sink has drawn.
bool g_bShown = false;
bool g_bProgressDrawn = false;
constexpr int kBarWidth = 30;
}  // namespace

void ShowProgressBar(bool shown) { g_bShown = shown; }

void DrawProgressLine(std::string_view caption, int percent, std::string_view status) {
    if (!g_bShown) return;
    g_bProgressDrawn = true;
    percent = std::clamp(percent, 0, 100);
    // Rounds down: 42 percent fills 42 * 30 / 100 = 12 cells and leaves 18 dots, and the bar is
    // full only at 100.
    const int filled = percent * kBarWidth / 100;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(kBarWidth - filled), '.');
    const std::string captionText(caption), statusText(status);
    // The fixed widths pad or cut caption and status, so each redraw covers the one before it
    // completely.
    std::fprintf(stderr, "\r%-28.28s [%s] %3d%% %-24.24s", captionText.c_str(), bar.c_str(), percent, statusText.c_str());
    std::fflush(stderr);
}

void EndProgressLine() {
    // Comes before the early return, so the error is cleared even when no bar was drawn.
    std::clearerr(stderr);
    if (!g_bProgressDrawn) return;
    std::fputc('\n', stderr);
    g_bProgressDrawn = false;
}

void PrintLine(std::string_view text) {
    EndProgressLine();
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

void StderrProgress::Open(unsigned titleId, int lower, int upper) {
    // Close only sets a mark; the old display is dropped here. m_bCancel is kept, so a cancel
    // outlasts reopening.
    if (m_bClosed) {
        m_caption.clear();
        m_status.clear();
        m_nLower = m_nUpper = m_nPos = 0;
        m_bClosed = false;
    }
    // The caption first, then the range, each shown as it comes.
    if (const char* title = core::LoadResString(titleId)) {
        m_caption = title;
        Draw();
    }
    m_nLower = static_cast<uint16_t>(lower);
    m_nUpper = static_cast<uint16_t>(upper);
    Draw();
}

void StderrProgress::SetItemString(int controlId, unsigned stringId) {
    if (const char* text = core::LoadResString(stringId)) SetItemText(controlId, text);
}

void StderrProgress::SetItemText(int controlId, std::string_view text) {
    if (controlId == core::kIdcStatusLine) m_status = text;
    Draw();
}

void StderrProgress::SetPos(int position) {
    m_nPos = position;
    Draw();
}

bool StderrProgress::CheckCancel() {
    if (WasInterrupted()) m_bCancel = true;
    return m_bCancel;
}

void StderrProgress::Show(const core::Message& message) { PrintLine(message.Text()); }

void StderrProgress::Draw() const {
    const int span = m_nUpper - m_nLower;
    // An empty or reversed range gives 0, which also avoids dividing by zero. Position 50 in 0 to
    // 200 gives 25; the product is 64-bit so that it cannot overflow.
    const int percent = span > 0 ? static_cast<int>((static_cast<int64_t>(m_nPos - m_nLower) * 100) / span) : 0;
    DrawProgressLine(m_caption, percent, m_status);
}

}  // namespace rastovec::cli
