// make_drawing: writes a synthetic scanned line drawing as a BMP file.
//   make_drawing OUT.bmp [--size a3|a0|WxH] [--depth 1|8|24] [--seed N] [--density D]
#include "core/binary_file.h"
#include "drawing.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Turns the command line into DrawingOptions, has MakeDrawing fill an image and saves it under the
// first argument. Options are read as pairs of name and value, and those not given keep the
// struct's defaults. The exit status is 2 for arguments it turns down, 1 when the picture cannot
// be made or written, and 0 once the file is committed.
int main(int argc, char** argv) {
    using namespace rastovec;
    // A leading dash means an option stands where the output name belongs.
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: make_drawing OUT.bmp [--size a3|a0|WxH] [--depth 1|8|24] [--seed N] [--density D]\n");
        return 2;
    }
    bench::DrawingOptions o;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string opt = argv[i], val = argv[i + 1];
        if (opt == "--size") {
            // The named sizes are landscape sheets at 300 dpi: A0's 1189 mm come to 14043 pixels.
            if (val == "a3") o.width = 4961, o.height = 3508;
            else if (val == "a0") o.width = 14043, o.height = 9933;
            else if (std::sscanf(val.c_str(), "%dx%d", &o.width, &o.height) != 2) return 2;
        } else if (opt == "--depth") {
            o.depth = static_cast<uint16_t>(std::atoi(val.c_str()));
        } else if (opt == "--density") {
            o.density = std::atof(val.c_str());
        } else if (opt == "--seed") {
            o.seed = static_cast<uint32_t>(std::strtoul(val.c_str(), nullptr, 10));
        } else {
            std::fprintf(stderr, "make_drawing: unknown option %s\n", opt.c_str());
            return 2;
        }
    }
    core::DibImage image;
    if (!bench::MakeDrawing(o, image)) {
        std::fprintf(stderr, "make_drawing: cannot make a %dx%d picture of depth %d\n", o.width, o.height, o.depth);
        return 1;
    }
    core::SafeSaveFile file;
    // Commit must come last: it is reached only when Open and Write have both succeeded.
    if (!file.Open(argv[1]) || !image.Write(file) || !file.Commit()) {
        std::fprintf(stderr, "make_drawing: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
