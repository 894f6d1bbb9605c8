// time_ops: times one operation of the engines on a BMP file, the way the benchmark script
// compares us with the peer tools on the very same pictures. The picture is loaded once; each
// run works on a fresh copy and only the operation itself is timed.
//   time_ops OP PICTURE.bmp [--threads N] [--repeat R]
//   OP: grey | thin-zhang-suen | thin-stentiford | canny | negative | despeckle (specks of 4 or
//       fewer pixels) | fill-holes (16 pixels) | snap-edges | prune (length 10, a thinned
//       picture) | edges (simple, threshold 40) | deskew (the skew measured and turned back) |
//       turn (turned by 2.5 degrees, the deskew with its angle given) | thin-best (the best
//       combination) | convert (rastovec-cli convert's one-touch thinning and tracing) | trace (a
//       thinned picture, with the document's line output) | write-dxf
//       (a thinned picture: its polylines traced untimed, then the DXF file written to a
//       scratch file beside the picture, which is removed)
// Prints "OP seconds" (the best of the runs).
#include "app/rasto_view.h"
#include "app/vector_file_commands.h"
#include "core/binary_file.h"
#include "core/dib_image.h"
#include "core/parallel.h"
#include "core/window_progress.h"
#include "ops/clean_ops.h"
#include "ops/extract_ops.h"
#include "ops/onetouch.h"
#include "ops/picture_ops.h"
#include "ops/raster_ops.h"
#include "ops/thin_chain.h"
#include "vector/vector_data.h"

#include <chrono>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>

int main(int argc, char** argv) {
    using namespace rastovec;
    if (argc < 3) {
        std::fprintf(stderr, "usage: time_ops OP PICTURE.bmp [--threads N] [--repeat R]\n");
        return 2;
    }
    const std::string op = argv[1];
    int repeat = 3;
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::string opt = argv[i];
        if (opt == "--threads") core::SetWorkerThreads(std::atoi(argv[i + 1]));
        else if (opt == "--repeat") repeat = std::max(1, std::atoi(argv[i + 1]));
    }
    const std::map<std::string, std::function<bool(core::DibImage&)>> ops = {
        // Through the operations the front ends call, with the desktop's progress sink (the
        // default platform records nothing, so progress costs what it costs in a quiet run).
        {"grey", [](core::DibImage& d) {
             core::WindowProgress progress;
             return ops::Grey(d, progress).Succeeded();
         }},
        {"thin-zhang-suen", [](core::DibImage& d) {
             core::WindowProgress progress;
             return ops::Thin(d, {ops::ThinMethod::ZhangSuen}, progress).Succeeded();
         }},
        {"thin-stentiford", [](core::DibImage& d) {
             core::WindowProgress progress;
             return ops::Thin(d, {ops::ThinMethod::Stentiford}, progress).Succeeded();
         }},
        {"canny", [](core::DibImage& d) {
             core::WindowProgress progress;
             return ops::Canny(d, {}, progress).Succeeded();
         }},
        {"negative", [](core::DibImage& d) {
             core::WindowProgress progress;
             return ops::Negative(d, progress).Succeeded();
         }},
        {"despeckle", [](core::DibImage& d) {
             core::WindowProgress progress;
             return ops::Despeckle(d, {4, 0}, progress).result.Succeeded();
         }},
        {"fill-holes", [](core::DibImage& d) {
             core::WindowProgress progress;
             return ops::FillHoles(d, {16}, progress).Succeeded();
         }},
        {"snap-edges", [](core::DibImage& d) {
             core::WindowProgress progress;
             return ops::SnapEdges(d, progress).Succeeded();
         }},
        {"prune", [](core::DibImage& d) {
             core::WindowProgress progress;
             return ops::Prune(d, {10}, progress).Succeeded();
         }},
        {"edges", [](core::DibImage& d) {
             core::WindowProgress progress;
             return ops::SimpleEdges(d, {}, progress).Succeeded();
         }},
        {"deskew", [](core::DibImage& d) {
             core::WindowProgress progress;
             return ops::Deskew(d, {}, progress).Succeeded();
         }},
        {"turn", [](core::DibImage& d) {
             core::WindowProgress progress;
             return ops::Deskew(d, {2.5}, progress).Succeeded();
         }},
        {"thin-best", [](core::DibImage& d) {
             core::WindowProgress progress;
             return ops::ThinBest(d, progress).Succeeded();
         }},
        {"convert", [](core::DibImage& d) {
             // rastovec-cli convert's conversion: one-touch Stentiford thinning and tracing.
             core::WindowProgress progress;
             vector::CVectorData vectors;
             return ops::OneTouch(d, vectors, {}, progress).Succeeded() && !vectors.m_polylines.empty();
         }},
        {"trace", [](core::DibImage& d) {
             app::CRastoDoc doc;
             doc.m_dibImage = std::move(d);
             app::CRastoView view(doc);
             view.OnVectorise();
             return view.m_nLastResult != 0;
         }},
    };
    // write-dxf times the writer alone: the tracing before it is not part of the figure.
    std::unique_ptr<app::CRastoDoc> traced;
    const std::string scratch = std::string(argv[2]) + ".time_ops.dxf";
    const auto writeDxf = [&](core::DibImage& d) -> double {
        if (!traced) {
            traced = std::make_unique<app::CRastoDoc>();
            traced->m_dibImage = std::move(d);
            app::CRastoView view(*traced);
            view.OnVectorise();
            if (!view.m_nLastResult) return -1.0;
        }
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = app::WriteVectorFile(*traced, scratch) == 1;
        const std::chrono::duration<double> dt = std::chrono::steady_clock::now() - t0;
        std::filesystem::remove(scratch);
        return ok ? dt.count() : -1.0;
    };
    const auto it = ops.find(op);
    if (it == ops.end() && op != "write-dxf") {
        std::fprintf(stderr, "time_ops: unknown operation %s\n", op.c_str());
        return 2;
    }
    std::vector<uint8_t> bytes;
    if (!core::ReadWholeFile(argv[2], bytes)) {
        std::fprintf(stderr, "time_ops: cannot read %s\n", argv[2]);
        return 2;
    }
    double best = std::numeric_limits<double>::infinity();
    for (int r = 0; r < repeat; ++r) {
        core::MemoryFile file(bytes);
        core::DibImage image;
        if (!image.Read(file)) {
            std::fprintf(stderr, "time_ops: %s is not a readable BMP\n", argv[2]);
            return 2;
        }
        double seconds = -1.0;
        if (op == "write-dxf") {
            seconds = writeDxf(image);
        } else {
            const auto t0 = std::chrono::steady_clock::now();
            if (it->second(image)) seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        }
        if (seconds < 0) {
            std::fprintf(stderr, "time_ops: %s failed\n", op.c_str());
            return 1;
        }
        best = std::min(best, seconds);
    }
    std::printf("%s %.4f\n", op.c_str(), best);
    return 0;
}
