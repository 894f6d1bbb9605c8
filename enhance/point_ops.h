// Point operations on the picture's colours: Negative, Brightness and Contrast. Each maps every
// channel value x (0 ... 255) through one table: 24-bit pictures change every channel of every
// pixel, palette pictures (1, 4 and 8 bits, grey ones among them) only the blue, green and red
// of their colour-table entries (reserved bytes, indices and the colours-used count stay).
//   Negative:   255 - x
//   Brightness: clamp(x + round(v * 255 / 100))
//   Contrast:   clamp(round((x - 128) * (100 + v) / 100) + 128)
// with v from -100 to +100, clamp to 0 ... 255, and round to the nearest integer, halves away
// from zero (Brightness 10 adds 26, -10 takes 26 away).
//
// Each reports to its progress sink (one display: its title, "Working...", range 0 to 1, one
// checkpoint before any change). False after reporting IDS_CLEAN_NO_PICTURE (no picture, one
// without pixels, a palette picture without its whole colour table) or
// IDS_CLEAN_DEPTH_NOT_TAKEN (depths other than 1, 4, 8, 24), the picture unchanged; a cancel at
// the checkpoint gives true with the picture unchanged; otherwise the whole picture changes
// (24-bit rows on the worker threads).
#pragma once

#include "core/dib_image.h"
#include "core/progress_sink.h"

#include <array>
#include <cstdint>

namespace rastovec::enhance {

constexpr int kLevelMin = -100;
constexpr int kLevelMax = 100;

using ChannelTable = std::array<uint8_t, 256>;

ChannelTable NegativeTable();
// v outside -100 ... 100 is taken as the nearer bound.
ChannelTable BrightnessTable(int v);
ChannelTable ContrastTable(int v);

bool Negative(core::DibImage& image, core::ProgressSink& progress);
bool Brightness(core::DibImage& image, int v, core::ProgressSink& progress);
bool Contrast(core::DibImage& image, int v, core::ProgressSink& progress);

// The table applied as described above, under the given progress title.
bool MapChannels(core::DibImage& image, const ChannelTable& table, unsigned titleId, core::ProgressSink& progress);

}  // namespace rastovec::enhance
