// rastovec_make_icon OUT.png SIDE: writes the application icon, painted at SIDE x SIDE pixels,
// as a PNG file for installation beside the scalable one. Exit status 0 when written.
#include "desktop/artwork.h"

#include <QGuiApplication>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: rastovec_make_icon OUT.png SIDE\n");
        return 2;
    }
    const int side = std::atoi(argv[2]);
    if (side < 16 || side > 1024) {
        std::fprintf(stderr, "rastovec_make_icon: SIDE must lie between 16 and 1024\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QPixmap picture = rastovec::desktop::ApplicationIcon().pixmap(QSize(side, side), 1.0);
    if (picture.size() != QSize(side, side) || !picture.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "rastovec_make_icon: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
