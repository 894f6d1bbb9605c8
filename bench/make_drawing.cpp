// make_drawing: writes a synthetic scanned line drawing as a BMP file.
//   make_drawing OUT.bmp [--size a3|a0|WxH] [--depth 1|8|24] [--seed N] [--density D]
//   make_drawing OUT.bmp --tile-of IN.bmp [--size a3|a0|WxH]
// --tile-of fills the size with copies of IN.bmp side by side (cut at the right and bottom
// edges), in IN's depth and colours: a large sheet with the ink density of a small one, for
// measuring how a cost grows with the picture alone.
#include "core/binary_file.h"
#include "drawing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Fills a width x height picture of tile's depth and colour table with copies of tile.
bool TileInto(const rastovec::core::DibImage& tile, int32_t width, int32_t height, rastovec::core::DibImage& image) {
    const int32_t tw = tile.GetWidth(), th = tile.GetHeight();
    const int depth = tile.GetBitCount();
    if (tw <= 0 || th <= 0 || (depth != 1 && depth != 8 && depth != 24) || !image.Create(width, height, depth)) return false;
    if (depth <= 8) std::memcpy(image.GetColorTable(), tile.GetColorTable(), size_t{4} << depth);
    for (int32_t y = 1; y <= height; ++y) {
        const uint8_t* from = tile.RowBits((y - 1) % th + 1);
        uint8_t* to = image.RowBits(y);
        if (depth == 1) {
            std::memset(to, 0, static_cast<size_t>(image.GetStride()));
            for (int32_t x = 0; x < width; ++x) {
                const int32_t sx = x % tw;
                if (from[sx >> 3] & (0x80 >> (sx & 7))) to[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
            }
        } else {
            const int32_t bytes = depth / 8;
            for (int32_t x = 0; x < width; x += tw)
                std::memcpy(to + static_cast<ptrdiff_t>(x) * bytes, from, static_cast<size_t>(std::min(tw, width - x)) * bytes);
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace rastovec;
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: make_drawing OUT.bmp [--size a3|a0|WxH] [--depth 1|8|24] [--seed N] [--density D]"
                             " [--tile-of IN.bmp]\n");
        return 2;
    }
    bench::DrawingOptions o;
    std::string tileOf;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string opt = argv[i], val = argv[i + 1];
        if (opt == "--size") {
            if (val == "a3") o.width = 4961, o.height = 3508;
            else if (val == "a0") o.width = 14043, o.height = 9933;
            else if (std::sscanf(val.c_str(), "%dx%d", &o.width, &o.height) != 2) return 2;
        } else if (opt == "--depth") {
            o.depth = static_cast<uint16_t>(std::atoi(val.c_str()));
        } else if (opt == "--density") {
            o.density = std::atof(val.c_str());
        } else if (opt == "--tile-of") {
            tileOf = val;
        } else if (opt == "--seed") {
            o.seed = static_cast<uint32_t>(std::strtoul(val.c_str(), nullptr, 10));
        } else {
            std::fprintf(stderr, "make_drawing: unknown option %s\n", opt.c_str());
            return 2;
        }
    }
    core::DibImage image;
    if (!tileOf.empty()) {
        core::DiskFile in;
        core::DibImage tile;
        if (!in.Open(tileOf, core::DiskFile::Mode::Read) || !tile.Read(in)) {
            std::fprintf(stderr, "make_drawing: cannot read %s\n", tileOf.c_str());
            return 1;
        }
        if (!TileInto(tile, o.width, o.height, image)) {
            std::fprintf(stderr, "make_drawing: cannot make a %dx%d picture\n", o.width, o.height);
            return 1;
        }
    } else if (!bench::MakeDrawing(o, image)) {
        std::fprintf(stderr, "make_drawing: cannot make a %dx%d picture of depth %d\n", o.width, o.height, o.depth);
        return 1;
    }
    core::SafeSaveFile file;
    if (!file.Open(argv[1]) || !image.Write(file) || !file.Commit()) {
        std::fprintf(stderr, "make_drawing: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
