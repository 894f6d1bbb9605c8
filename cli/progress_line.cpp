// rastovec-cli: the progress bar on stderr.
#include "cli/progress_line.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

namespace rastovec::cli {

namespace {
bool g_bProgressDrawn = false;
constexpr int kBarWidth = 30;
}  // namespace

void DrawProgressLine(const core::HeadlessPlatform::ProgressState& s) {
    g_bProgressDrawn = true;
    const int span = s.upper - s.lower;
    // Widened to 64 bits before the multiplication, which could overflow int; an empty range shows
    // 0. For 0 to 50 at position 21 this gives 42 percent, hence 12 of 30 cells filled.
    int percent = span > 0 ? static_cast<int>((static_cast<int64_t>(s.position - s.lower) * 100) / span) : 0;
    percent = std::clamp(percent, 0, 100);
    const int filled = percent * kBarWidth / 100;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(kBarWidth - filled), '.');
    // The fixed field widths cut long texts and pad short ones, so each redraw covers the one
    // before.
    std::fprintf(stderr, "\r%-28.28s [%s] %3d%% %-24.24s", s.caption.c_str(), bar.c_str(), percent, s.status.c_str());
    std::fflush(stderr);
}

void EndProgressLine() {
    // Comes before the early return, so the error is cleared even when no bar was drawn.
    std::clearerr(stderr);
    if (!g_bProgressDrawn) return;
    std::fputc('\n', stderr);
    g_bProgressDrawn = false;
}

void BeforeMessage() { EndProgressLine(); }

}  // namespace rastovec::cli
