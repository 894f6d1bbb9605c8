// Pictures for the thinning tests: drawn from rows of text, read back as text, random pictures
// of every depth and kind (blobs, strokes, noise, full, empty) and component counts.
#pragma once

#include "tests/support/window_progress.h"
#include "tests/support/picture_compare.h"
#include "tests/support/picture_copy.h"
#include "core/binary_file.h"
#include "core/dib_image.h"
#include "core/headless_platform.h"
#include "core/platform.h"
#include "core/work_image.h"
#include "skeleton/thinner.h"

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace rastovec::thin_testing {

using Art = std::vector<std::string>;

// A 24-bit picture from rows of text (top first): '#' black, '.' white.
inline core::DibImage FromArt(const Art& art) {
    core::DibImage image;
    const auto height = static_cast<int32_t>(art.size());
    const auto width = height ? static_cast<int32_t>(art[0].size()) : 0;
    image.Create(width, height, 24);
    for (int32_t y = 1; y <= height; ++y)
        for (int32_t x = 1; x <= width; ++x) {
            const uint8_t v = art[static_cast<size_t>(y - 1)][static_cast<size_t>(x - 1)] == '#' ? 0 : 255;
            image.SetPixel(x, y, v, v, v);
        }
    return image;
}

// The picture as text: '#' for exact black, '.' for exact white, '?' for any other colour.
inline Art ToArt(const core::DibImage& image) {
    Art art;
    for (int32_t y = 1; y <= image.GetHeight(); ++y) {
        std::string row;
        for (int32_t x = 1; x <= image.GetWidth(); ++x) {
            uint8_t r = 1, g = 2, b = 3;
            image.GetPixel(x, y, &r, &g, &b);
            const bool black = r == 0 && g == 0 && b == 0, white = r == 255 && g == 255 && b == 255;
            row += black ? '#' : white ? '.' : '?';
        }
        art.push_back(row);
    }
    return art;
}

// Thins a text picture under a quiet headless platform with the chosen kernels.
inline Art ThinArt(const Art& art, int16_t method, core::Variant kernel) {
    core::HeadlessPlatform platform;
    core::ScopedPlatform installed(platform);
    core::DibImage image = FromArt(art);
    skeleton::Thin(image, method, rastovec::testing::Window(), kernel);
    return ToArt(image);
}

using testing::SamePicture;

inline core::DibImage Copy(const core::DibImage& image) { return testing::ExactCopy(image); }

enum class Kind { Blobs, Strokes, Noise, AllInk, NoInk };

// Colours of ink and paper, some close to the cut 170 on one channel only.
inline void RandomColour(std::mt19937& rng, bool ink, uint8_t rgb[3]) {
    std::uniform_int_distribution<int> dark(0, 169), light(170, 255), pick(0, 2);
    for (int i = 0; i < 3; ++i) rgb[i] = static_cast<uint8_t>(light(rng));
    if (ink) rgb[pick(rng)] = static_cast<uint8_t>(dark(rng));
}

// Ink map of a random picture of the given kind, row-major, true = ink.
inline std::vector<bool> RandomInk(std::mt19937& rng, Kind kind, int32_t w, int32_t h) {
    std::vector<bool> ink(static_cast<size_t>(w) * static_cast<size_t>(h), kind == Kind::AllInk);
    auto set = [&](int32_t x, int32_t y) {
        if (x >= 0 && y >= 0 && x < w && y < h) ink[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = true;
    };
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    if (kind == Kind::Noise) {
        const double p = 0.1 + 0.8 * unit(rng);
        for (size_t i = 0; i < ink.size(); ++i) ink[i] = unit(rng) < p;
    } else if (kind == Kind::Blobs) {
        const int blobs = 1 + static_cast<int>(unit(rng) * 4);
        for (int b = 0; b < blobs; ++b) {
            const double cx = unit(rng) * w, cy = unit(rng) * h;
            const double rx = 1 + unit(rng) * w / 2.0, ry = 1 + unit(rng) * h / 2.0;
            const bool box = unit(rng) < 0.4;
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    const double dx = (x - cx) / rx, dy = (y - cy) / ry;
                    if (box ? (dx * dx < 1 && dy * dy < 1) : (dx * dx + dy * dy < 1)) set(x, y);
                }
        }
    } else if (kind == Kind::Strokes) {
        const int strokes = 1 + static_cast<int>(unit(rng) * 4);
        for (int s = 0; s < strokes; ++s) {
            const double x0 = unit(rng) * w, y0 = unit(rng) * h, x1 = unit(rng) * w, y1 = unit(rng) * h;
            const double width = 1 + static_cast<int>(unit(rng) * 12);
            const double lx = x1 - x0, ly = y1 - y0, len2 = lx * lx + ly * ly + 1e-9;
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    double t = ((x - x0) * lx + (y - y0) * ly) / len2;
                    t = t < 0 ? 0 : t > 1 ? 1 : t;
                    const double dx = x - (x0 + t * lx), dy = y - (y0 + t * ly);
                    if (4 * (dx * dx + dy * dy) <= width * width) set(x, y);
                }
        }
    }
    return ink;
}

// A random picture of any depth from an ink map. Palette pictures get a random table with
// ink and paper entries; sometimes exact black or exact white is missing from it.
inline core::DibImage RandomPicture(std::mt19937& rng, Kind kind, int32_t w, int32_t h) {
    const uint16_t depths[] = {1, 4, 8, 24, 24};
    const uint16_t depth = depths[std::uniform_int_distribution<int>(0, 4)(rng)];
    const std::vector<bool> ink = RandomInk(rng, kind, w, h);
    core::DibImage image;
    image.Create(w, h, depth);
    if (depth == 24) {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                uint8_t rgb[3];
                RandomColour(rng, ink[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)], rgb);
                image.SetPixel(x + 1, y + 1, rgb[0], rgb[1], rgb[2]);
            }
        return image;
    }
    const int entries = 1 << depth;
    std::vector<bool> entryInk(static_cast<size_t>(entries));
    for (int i = 0; i < entries; ++i) {
        uint8_t rgb[3];
        entryInk[static_cast<size_t>(i)] = (i % 2) == 0;
        RandomColour(rng, entryInk[static_cast<size_t>(i)], rgb);
        image.SetColorTableEntry(i, rgb[0], rgb[1], rgb[2]);
    }
    const int mode = std::uniform_int_distribution<int>(0, 3)(rng);  // 0 both, 1 no white, 2 no black, 3 neither
    if (mode == 0 || mode == 2) {
        image.SetColorTableEntry(entries - 1, 255, 255, 255);
        entryInk[static_cast<size_t>(entries - 1)] = false;
    }
    if (mode == 0 || mode == 1) {
        image.SetColorTableEntry(0, 0, 0, 0);
        entryInk[0] = true;
    }
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const bool want = ink[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
            int index;
            do index = std::uniform_int_distribution<int>(0, entries - 1)(rng);
            while (entryInk[static_cast<size_t>(index)] != want);
            // SetPixel would take the first entry of the colour; any entry of the kind will do.
            uint8_t* row = image.RowBits(y + 1);
            if (depth == 8) {
                row[x] = static_cast<uint8_t>(index);
            } else if (depth == 4) {
                uint8_t& b = row[x >> 1];
                b = static_cast<uint8_t>((x & 1) ? ((b & 0xF0) | index) : ((b & 0x0F) | (index << 4)));
            } else if (index) {
                row[x >> 3] = static_cast<uint8_t>(row[x >> 3] | (0x80 >> (x & 7)));
            }
        }
    return image;
}

// Black pixels of a black-on-white picture as a map, true = ink.
inline std::vector<bool> BlackMap(const core::DibImage& image) {
    const int32_t w = image.GetWidth(), h = image.GetHeight();
    std::vector<bool> map(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int32_t y = 1; y <= h; ++y)
        for (int32_t x = 1; x <= w; ++x) {
            uint8_t r = 255, g = 255, b = 255;
            image.GetPixel(x, y, &r, &g, &b);
            map[static_cast<size_t>(y - 1) * static_cast<size_t>(w) + static_cast<size_t>(x - 1)] = r == 0 && g == 0 && b == 0;
        }
    return map;
}

// Number of 8-connected ink components of a map.
inline int Components8(const std::vector<bool>& map, int32_t w, int32_t h) {
    std::vector<int> label(map.size(), 0);
    int count = 0;
    std::vector<int32_t> stack;
    for (int32_t start = 0; start < w * h; ++start) {
        if (!map[static_cast<size_t>(start)] || label[static_cast<size_t>(start)]) continue;
        label[static_cast<size_t>(start)] = ++count;
        stack.assign(1, start);
        while (!stack.empty()) {
            const int32_t i = stack.back();
            stack.pop_back();
            const int32_t x = i % w, y = i / w;
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    const int32_t nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    const int32_t j = ny * w + nx;
                    if (map[static_cast<size_t>(j)] && !label[static_cast<size_t>(j)]) {
                        label[static_cast<size_t>(j)] = count;
                        stack.push_back(j);
                    }
                }
        }
    }
    return count;
}

// Whether any 2 x 2 square of the map is all ink.
inline bool HasInkSquare(const std::vector<bool>& map, int32_t w, int32_t h) {
    auto at = [&](int32_t x, int32_t y) { return map[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]; };
    for (int32_t y = 0; y + 1 < h; ++y)
        for (int32_t x = 0; x + 1 < w; ++x)
            if (at(x, y) && at(x + 1, y) && at(x, y + 1) && at(x + 1, y + 1)) return true;
    return false;
}

// ---- working rasters and runs ---------------------------------------------------------

// A filled raster with its margin from an ink map of w x h: ink cells get any value but 255,
// everything else (the margin included) is 255.
inline core::WorkImage* RasterFromInk(std::mt19937& rng, const std::vector<bool>& ink, int32_t w, int32_t h) {
    core::WorkImage* p = core::NewWorkImage(h + 3, w + 3);
    std::uniform_int_distribution<int> value(0, 254);
    for (int32_t r = 0; r < h + 3; ++r)
        for (int32_t c = 0; c < w + 3; ++c) {
            const bool inside = r >= 1 && r <= h && c >= 1 && c <= w;
            const bool isInk = inside && ink[static_cast<size_t>(r - 1) * static_cast<size_t>(w) + static_cast<size_t>(c - 1)];
            p->pRow[r][c] = isInk ? static_cast<uint8_t>(value(rng)) : 255;
        }
    return p;
}

inline core::WorkImage* CopyRaster(const core::WorkImage& p) {
    core::WorkImage* q = core::NewWorkImage(p.nRows, p.nCols);
    for (int32_t r = 0; r < p.nRows; ++r) std::memcpy(q->pRow[r], p.pRow[r], static_cast<size_t>(p.nCols));
    return q;
}

// The first row where two rasters of one size differ, or -1.
inline int32_t FirstDifferentRow(const core::WorkImage& a, const core::WorkImage& b) {
    for (int32_t r = 0; r < a.nRows; ++r)
        if (std::memcmp(a.pRow[r], b.pRow[r], static_cast<size_t>(a.nCols)) != 0) return r;
    return -1;
}

// Pumps of a run's record: one per checkpoint.
inline int64_t CountPumps(const std::vector<core::HeadlessPlatform::Event>& events) {
    int64_t n = 0;
    for (const auto& e : events) n += e.type == core::HeadlessPlatform::EventType::Pump;
    return n;
}

// One whole thinning of a copy of `input` under a headless platform that presses Cancel at the
// cancelAt-th checkpoint (0: never): the picture, the record and the result.
struct ThinRun {
    core::DibImage picture;
    std::vector<core::HeadlessPlatform::Event> events;
    int result = -1;
};

inline ThinRun RunThin(const core::DibImage& input, int16_t method, core::Variant kernel, int64_t cancelAt = 0) {
    core::HeadlessPlatform platform;
    core::ScopedPlatform installed(platform);
    platform.CancelAtCheck(cancelAt);
    ThinRun run{Copy(input), {}, -1};
    run.result = skeleton::Thin(run.picture, method, rastovec::testing::Window(), kernel);
    run.events = platform.Events();
    return run;
}

}  // namespace rastovec::thin_testing
