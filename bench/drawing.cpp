// The drawing generator: strokes are drawn as short anti-aliased segments into a grey sheet,
// which is then stored at the asked depth.
#include "drawing.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace rastovec::bench {

namespace {

// Renders a random line drawing in two stages, first as ink coverage, then as pixel values.
// MakeDrawing creates the image, has DrawContent fill a Sheet with strokes, and blends that
// coverage with paper tone, noise and specks row by row. Segment and Arc both break their strokes
// into short pieces, and Piece alone writes coverage. One generator seeded from the options runs
// through both stages, so adding, dropping or moving a random draw changes what is drawn after it.
constexpr double kPi = 3.14159265358979323846;

class Sheet {
public:
    Sheet(int32_t w, int32_t h) : m_w(w), m_h(h), m_ink(static_cast<size_t>(w) * h, 0) {}
    int32_t W() const { return m_w; }
    int32_t H() const { return m_h; }
    // Ink coverage 0 ... 255 per pixel; strokes only ever add.
    std::vector<uint8_t>& Ink() { return m_ink; }

    // Cutting a long stroke keeps the boxes that Piece scans small: a 960 pixel diagonal becomes
    // 20 little boxes instead of one some 680 pixels square. The division by 48 is truncated, so
    // 100 pixels give two pieces of 50, and a zero length still gives one.
    void Segment(double x0, double y0, double x1, double y1, double width) {
        const double len = std::hypot(x1 - x0, y1 - y0);
        const int pieces = std::max(1, static_cast<int>(len / 48.0));
        for (int i = 0; i < pieces; ++i) {
            const double t0 = static_cast<double>(i) / pieces, t1 = static_cast<double>(i + 1) / pieces;
            Piece(x0 + (x1 - x0) * t0, y0 + (y1 - y0) * t0, x0 + (x1 - x0) * t1, y0 + (y1 - y0) * t1, width);
        }
    }
    // Angles are in radians and may run either way. Chords of about 6 pixels stand in for the
    // curve: a full circle of radius 100 is 628 pixels round and gets 104 of them. The minimum of
    // 8 keeps tiny circles from collapsing.
    void Arc(double cx, double cy, double r, double a0, double a1, double width) {
        const int steps = std::max(8, static_cast<int>(std::abs(a1 - a0) * r / 6.0));
        double px = cx + r * std::cos(a0), py = cy + r * std::sin(a0);
        for (int i = 1; i <= steps; ++i) {
            const double a = a0 + (a1 - a0) * i / steps;
            const double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
            Piece(px, py, x, y, width);
            px = x, py = y;
        }
    }

private:
    // Inks each pixel by its distance to the nearest point of the segment, which also rounds the
    // ends. Clipping the box to the sheet lets callers draw past the edges; a piece wholly outside
    // gets an empty range.
    void Piece(double x0, double y0, double x1, double y1, double width) {
        const double half = width / 2.0;
        const int xa = std::max(0, static_cast<int>(std::floor(std::min(x0, x1) - half - 1)));
        const int xb = std::min(m_w - 1, static_cast<int>(std::ceil(std::max(x0, x1) + half + 1)));
        const int ya = std::max(0, static_cast<int>(std::floor(std::min(y0, y1) - half - 1)));
        const int yb = std::min(m_h - 1, static_cast<int>(std::ceil(std::max(y0, y1) + half + 1)));
        const double dx = x1 - x0, dy = y1 - y0;
        const double ll = dx * dx + dy * dy;
        for (int y = ya; y <= yb; ++y) {
            uint8_t* row = m_ink.data() + static_cast<size_t>(y) * m_w;
            for (int x = xa; x <= xb; ++x) {
                // Position along the segment, 0 at its start and 1 at its end. A zero-length piece
                // would divide by zero here, so it is drawn as a dot.
                double t = ll > 0 ? ((x - x0) * dx + (y - y0) * dy) / ll : 0.0;
                t = std::clamp(t, 0.0, 1.0);
                const double d = std::hypot(x - (x0 + t * dx), y - (y0 + t * dy));
                // Full ink up to half a pixel inside the stroke's edge, fading to none half a
                // pixel outside. At width 2, a pixel 1 away from the centre line gets 0.5, stored
                // as 128, and one 2 away gets 0.
                const double cover = std::clamp(half + 0.5 - d, 0.0, 1.0);
                const auto v = static_cast<uint8_t>(cover * 255.0 + 0.5);
                // Keeping the larger value instead of adding stops soft edges from darkening where
                // pieces join or strokes cross.
                if (v > row[x]) row[x] = v;
            }
        }
    }

    int32_t m_w, m_h;
    std::vector<uint8_t> m_ink;
};

void DrawContent(Sheet& s, std::mt19937& rng, double density) {
    auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    auto stroke = [&] { return static_cast<double>(std::uniform_int_distribution<int>(2, 9)(rng)); };
    const double w = s.W(), h = s.H();
    // Features keep their size on sheets larger than A3 (the same 300 dpi drawing, more of it);
    // smaller sheets are drawn at a reduced scale.
    const double scale = std::min(1.0, std::min(w, h) / 3508.0);
    const double megapixels = w * h / 1e6;
    // An A3 sheet of 17.4 megapixels at density 1 gets 382 features.
    const int count = std::max(4, static_cast<int>(density * 22.0 * megapixels));

    // The frame and its title block.
    const double m = 40 * scale + 4;
    // The margin is at least 4, which is as far as a 7 pixel stroke reaches with its soft edge
    // (3.5 + 0.5), so the frame is not cut off on small sheets.
    s.Segment(m, m, w - m, m, 7);
    s.Segment(w - m, m, w - m, h - m, 7);
    s.Segment(w - m, h - m, m, h - m, 7);
    s.Segment(m, h - m, m, m, 7);
    // Two sides are enough, as the frame supplies the other two.
    s.Segment(w - m - 900 * scale, h - m - 260 * scale, w - m, h - m - 260 * scale, 5);
    s.Segment(w - m - 900 * scale, h - m - 260 * scale, w - m - 900 * scale, h - m, 5);

    for (int i = 0; i < count; ++i) {
        const double cx = uni(m + 20, w - m - 20), cy = uni(m + 20, h - m - 20);
        const double size = uni(40, 420) * scale + 8;
        switch (std::uniform_int_distribution<int>(0, 6)(rng)) {
            case 0: {  // a room: rectangle with a door gap
                const double ww = size * uni(0.6, 1.6), hh = size * uni(0.6, 1.6), sw = stroke();
                s.Segment(cx, cy, cx + ww, cy, sw);
                s.Segment(cx + ww, cy, cx + ww, cy + hh, sw);
                s.Segment(cx + ww, cy + hh, cx + ww * 0.55, cy + hh, sw);
                s.Segment(cx + ww * 0.3, cy + hh, cx, cy + hh, sw);
                s.Segment(cx, cy + hh, cx, cy, sw);
                // The door's swing is centred on one end of the gap and ends at the other. With ww
                // at 400, the gap runs from 120 to 220 and the radius is 100.
                s.Arc(cx + ww * 0.3, cy + hh, ww * 0.25, -kPi / 2, 0, 2);
                break;
            }
            case 1:  // a circle
                s.Arc(cx, cy, size * 0.5, 0, 2 * kPi, stroke());
                break;
            case 2:  // a long wall or road
                if (uni(0, 1) < 0.5) s.Segment(cx, cy, std::min(w - m, cx + size * 4), cy, stroke());
                else s.Segment(cx, cy, cx, std::min(h - m, cy + size * 4), stroke());
                break;
            case 3: {  // a diagonal with a junction
                const double a = uni(0, kPi), sw = stroke();
                const double ex = cx + std::cos(a) * size * 2, ey = cy + std::sin(a) * size * 2;
                s.Segment(cx, cy, ex, ey, sw);
                // The branch leaves the midpoint at a right angle, since (sin a, -cos a) is
                // perpendicular to (cos a, sin a), and is half as long as the main stroke.
                s.Segment((cx + ex) / 2, (cy + ey) / 2, (cx + ex) / 2 + std::sin(a) * size, (cy + ey) / 2 - std::cos(a) * size, sw);
                break;
            }
            case 4: {  // hatching
                const double sw = uni(2, 3.5);
                for (int k = 0; k < 8; ++k) s.Segment(cx + k * size / 8, cy, cx + k * size / 8 + size / 3, cy + size / 3, sw);
                break;
            }
            case 5: {  // lettering: a row of little glyphs
                const double gh = uni(18, 40) * scale + 6, sw = uni(2, 3.5);
                for (int k = 0; k < 8; ++k) {
                    // Glyphs span up to 0.6 gh between centre lines, so this pitch leaves 0.2 gh
                    // to the next one.
                    const double gx = cx + k * gh * 0.8;
                    const int shape = std::uniform_int_distribution<int>(0, 3)(rng);
                    if (shape == 0) s.Arc(gx + gh * 0.3, cy + gh * 0.5, gh * 0.3, 0, 2 * kPi, sw);
                    // Shape 0 gets this stem beside its ring; shape 1 is the stem alone.
                    if (shape <= 1) s.Segment(gx, cy, gx, cy + gh, sw);
                    if (shape == 2) s.Segment(gx, cy + gh, gx + gh * 0.3, cy, sw), s.Segment(gx + gh * 0.3, cy, gx + gh * 0.6, cy + gh, sw);
                    if (shape == 3) s.Segment(gx, cy, gx + gh * 0.6, cy, sw), s.Segment(gx + gh * 0.3, cy, gx + gh * 0.3, cy + gh, sw);
                }
                break;
            }
            default:  // an arc
                // The start lies below pi and the end above it, so the sweep runs forward and
                // stays short of a full turn.
                s.Arc(cx, cy, size, uni(0, kPi), uni(kPi, 2 * kPi), stroke());
                break;
        }
    }
}

}  // namespace

bool MakeDrawing(const DrawingOptions& o, core::DibImage& image) {
    if (!image.Create(o.width, o.height, o.depth)) return false;
    std::mt19937 rng(o.seed);
    Sheet sheet(o.width, o.height);
    DrawContent(sheet, rng, o.density);

    if (o.depth == 8) {
        for (int i = 0; i < 256; ++i) image.SetColorTableEntry(i, static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i));
    } else if (o.depth == 1) {
        image.SetColorTableEntry(0, 0, 0, 0);
        image.SetColorTableEntry(1, 255, 255, 255);
    }
    // Paper tone varies slowly across the sheet; ink is dark grey; speckle sprinkles both.
    std::uniform_int_distribution<int> noise(-6, 6);
    // Noise and speck are drawn for every pixel at every depth, so one seed gives the same grey
    // values whichever depth is stored. Each kind of speck has a chance of 0.00015, about 2,600 on
    // an A3 sheet.
    std::uniform_real_distribution<double> speck(0.0, 1.0);
    const std::vector<uint8_t>& ink = sheet.Ink();
    for (int32_t y = 0; y < o.height; ++y) {
        uint8_t* row = image.RowBits(y + 1);
        for (int32_t x = 0; x < o.width; ++x) {
            const double paper = 238 + 10 * std::sin(x * 0.0011 + y * 0.0007);
            const double cover = ink[static_cast<size_t>(y) * o.width + x] / 255.0;
            // Half-covered paper of tone 238 comes to 136 before the noise, which leaves it on the
            // light side of the 128 used at depth 1.
            int v = static_cast<int>(paper * (1 - cover) + 35 * cover) + noise(rng);
            const double s = speck(rng);
            if (s < 0.00015) v = 40;        // a dark speck on the paper
            else if (s > 0.99985) v = 250;  // a pinhole in the ink
            v = std::clamp(v, 0, 255);
            // The clamps below matter at the light end: a grey of 254 plus 3 would otherwise wrap
            // round to 1.
            if (o.depth == 24) {
                // Scanners tint a little: blue paper, slightly warm ink.
                row[3 * x] = static_cast<uint8_t>(std::clamp(v + 3, 0, 255));
                row[3 * x + 1] = static_cast<uint8_t>(v);
                // Red, the last byte, goes from 2 below the grey on bare paper to 6 above it in
                // full ink: a grey of 35 is stored as 38, 35, 41.
                row[3 * x + 2] = static_cast<uint8_t>(std::clamp(v - 2 + static_cast<int>(8 * cover), 0, 255));
            } else if (o.depth == 8) {
                row[x] = static_cast<uint8_t>(v);
            } else if (v >= 128) {
                // Entry 1 is white and the leftmost pixel is the top bit, so x = 10 sets 0x20 in
                // byte 1. Dark pixels write nothing, which relies on rows that start zeroed.
                row[x >> 3] = static_cast<uint8_t>(row[x >> 3] | (0x80 >> (x & 7)));
            }
        }
    }
    return true;
}

}  // namespace rastovec::bench
