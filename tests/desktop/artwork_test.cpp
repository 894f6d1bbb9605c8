// The painted pictures: every toolbar picture drawn and told apart at normal and high pixel
// density, the splash and product pictures of their logical sizes, the zoom cursor's hot spot.

#include "desktop/artwork.h"
#include "tests/desktop/qt_runtime_dir.h"

#include <QApplication>
#include <QBitmap>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace rastovec::desktop {
namespace {

// Pixels that are not fully transparent.
int PaintedPixels(const QImage& image) {
    // The count is in device pixels, since width() and height() ignore the device pixel ratio: a
    // 16 x 16 picture at ratio 2 can reach 32 * 32 = 1024.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int painted = 0;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            // The comparison adds 0 or 1, so a faint antialiased rim pixel counts as much as an
            // opaque one.
            painted += qAlpha(argb.pixel(x, y)) != 0;
        }
    }
    return painted;
}

// Alpha is part of the value: the same red, green and blue at two opacities count as two colours,
// and a transparent background adds one of its own.
std::set<QRgb> Colours(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    std::set<QRgb> colours;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            colours.insert(argb.pixel(x, y));
        }
    }
    return colours;
}

class ToolbarIconAtRatio : public ::testing::TestWithParam<qreal> {};

TEST_P(ToolbarIconAtRatio, EveryPictureIsPaintedAtDevicePixelsAndAllDiffer) {
    const qreal ratio = GetParam();
    // The cast is exact for the whole-number ratios used here; a fractional ratio could be
    // truncated and would need a rounding rule that agrees with Qt's.
    const int devicePixels = static_cast<int>(kToolbarIconSize * ratio);
    std::vector<QImage> images;
    for (int index = 0; index < kToolbarImageCount; ++index) {
        const QIcon icon = ToolbarIcon(index);
        ASSERT_FALSE(icon.isNull()) << "picture " << index;
        const QPixmap pixmap = icon.pixmap(QSize(kToolbarIconSize, kToolbarIconSize), ratio);
        // Drawn at the screen's density, not scaled up from 16 x 16.
        EXPECT_EQ(pixmap.size(), QSize(devicePixels, devicePixels)) << "picture " << index;
        EXPECT_DOUBLE_EQ(pixmap.devicePixelRatio(), ratio) << "picture " << index;
        const QImage image = pixmap.toImage();
        // Simple line pictures: something drawn, yet not a filled square.
        const int painted = PaintedPixels(image);
        // Integer division sets the lower limit: at 32 device pixels a side, more than 102 and
        // fewer than 1024 pixels must be painted.
        EXPECT_GT(painted, devicePixels * devicePixels / 10) << "picture " << index;
        EXPECT_LT(painted, devicePixels * devicePixels) << "picture " << index;
        // QImage treats different formats as unequal, so one common format makes sure that a
        // difference found below comes from the pixels.
        images.push_back(image.convertToFormat(QImage::Format_ARGB32));
    }
    // Starting b at a + 1 compares each pair once and never a picture with itself, which would
    // always fail.
    for (size_t a = 0; a < images.size(); ++a) {
        for (size_t b = a + 1; b < images.size(); ++b) {
            EXPECT_NE(images[a], images[b]) << "pictures " << a << " and " << b << " are the same";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ratios, ToolbarIconAtRatio, ::testing::Values(1.0, 2.0));

TEST(ToolbarIcon, TwiceTheDensityShowsFinerDetailThanScaling) {
    // A picture painted for 2x has sharp edges of its own: it is not the 1x picture with each
    // pixel doubled.
    for (int index = 0; index < kToolbarImageCount; ++index) {
        const QImage low = ToolbarIcon(index).pixmap(QSize(16, 16), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage high = ToolbarIcon(index).pixmap(QSize(16, 16), 2.0).toImage().convertToFormat(QImage::Format_ARGB32);
        // The fast transformation takes the nearest pixel, so each low pixel becomes a plain 2 x 2
        // block. Smooth scaling would blend neighbours, and the pictures would then differ for
        // that reason alone.
        const QImage doubled = low.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        EXPECT_NE(high, doubled) << "picture " << index;
    }
}

TEST(ToolbarIcon, DisabledFormIsGreyAndFainter) {
    for (int index = 0; index < kToolbarImageCount; ++index) {
        const QIcon icon = ToolbarIcon(index);
        const QImage normal = icon.pixmap(QSize(16, 16), 1.0, QIcon::Normal).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage disabled = icon.pixmap(QSize(16, 16), 1.0, QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32);
        // The loop reads both images at the same x and y, so unequal sizes must end the test here.
        ASSERT_EQ(disabled.size(), normal.size());
        int normalAlpha = 0;
        int disabledAlpha = 0;
        for (int y = 0; y < disabled.height(); ++y) {
            for (int x = 0; x < disabled.width(); ++x) {
                const QRgb pixel = disabled.pixel(x, y);
                // Grey means three equal channels. Transparent pixels are held to this as well,
                // because alpha is not looked at first.
                EXPECT_EQ(qRed(pixel), qGreen(pixel)) << "picture " << index;
                EXPECT_EQ(qGreen(pixel), qBlue(pixel)) << "picture " << index;
                // The sums judge the picture as a whole; a single pixel may keep its opacity. At
                // most 16 * 16 * 255 = 65280 is reached, well within an int.
                normalAlpha += qAlpha(normal.pixel(x, y));
                disabledAlpha += qAlpha(pixel);
            }
        }
        EXPECT_LT(disabledAlpha, normalAlpha) << "picture " << index;
        // Without this, a disabled form that vanished completely would pass the checks above.
        EXPECT_GT(disabledAlpha, 0) << "picture " << index;
    }
}

TEST(ToolbarIcon, PaintsIntoAPainterAtTheTargetsDensity) {
    QImage target(64, 64, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter is opened, this makes its units logical: 64 pixels at ratio 2 are 32
    // units, so the 32 x 32 rectangle below covers the whole target.
    target.setDevicePixelRatio(2.0);
    // A new QImage holds uninitialised memory, which would otherwise be counted as painted.
    target.fill(Qt::transparent);
    QPainter painter(&target);
    ToolbarIcon(0).paint(&painter, QRect(0, 0, 32, 32));
    painter.end();
    EXPECT_GT(PaintedPixels(target), 64 * 64 / 10);
}

// Valid indexes run from 0 to kToolbarImageCount - 1; the nearest value beyond each end is tried.
TEST(ToolbarIcon, IndexOutsideTheToolbarGivesANullIcon) {
    EXPECT_TRUE(ToolbarIcon(-1).isNull());
    EXPECT_TRUE(ToolbarIcon(kToolbarImageCount).isNull());
}

// The parameter is a function, not an icon, so that the icon is made only when the test body runs,
// with the application object in place.
class ProgramIcon : public ::testing::TestWithParam<QIcon (*)()> {};

TEST_P(ProgramIcon, PaintedAtLargeAndSmallSizes) {
    const QIcon icon = GetParam()();
    ASSERT_FALSE(icon.isNull());
    for (int side : {16, 32, 256}) {
        const QPixmap pixmap = icon.pixmap(QSize(side, side), 1.0);
        EXPECT_EQ(pixmap.size(), QSize(side, side));
        EXPECT_GT(Colours(pixmap.toImage()).size(), 4u) << side;
    }
}

INSTANTIATE_TEST_SUITE_P(ApplicationAndDocument, ProgramIcon, ::testing::Values(&ApplicationIcon, &DocumentIcon));

TEST(DocumentIcon, DiffersFromTheApplicationIcon) {
    EXPECT_NE(DocumentIcon().pixmap(QSize(32, 32), 1.0).toImage(), ApplicationIcon().pixmap(QSize(32, 32), 1.0).toImage());
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
struct PictureCase {
    const char* name;
    QPixmap (*picture)(qreal);
    QSize logical;
};

class PictureAtRatio : public ::testing::TestWithParam<std::tuple<PictureCase, qreal>> {};

TEST_P(PictureAtRatio, HasItsLogicalSizeAndTheDensityAskedFor) {
    const auto& [picture, ratio] = GetParam();
    const QPixmap pixmap = picture.picture(ratio);
    EXPECT_EQ(pixmap.deviceIndependentSize().toSize(), picture.logical) << picture.name;
    // At ratio 2 the 400 x 200 splash must have 800 x 400 pixels, and the 309 x 164 product
    // picture 618 x 328.
    EXPECT_EQ(pixmap.size(), picture.logical * ratio) << picture.name;
    EXPECT_DOUBLE_EQ(pixmap.devicePixelRatio(), ratio) << picture.name;
    // A real picture: many colours, opaque throughout.
    const QImage image = pixmap.toImage();
    EXPECT_GT(Colours(image).size(), 50u) << picture.name;
    EXPECT_EQ(PaintedPixels(image), image.width() * image.height()) << picture.name;
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, PictureAtRatio,
    ::testing::Combine(::testing::Values(PictureCase{"splash", &SplashPicture, QSize(400, 200)},
                                         PictureCase{"product", &ProductPicture, QSize(309, 164)}),
                       ::testing::Values(1.0, 2.0)),
    [](const auto& info) {
        // Gives names such as splash_1x and product_2x. Printing the ratio itself could bring in a
        // dot, which a test name may not contain.
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) > 1 ? "_2x" : "_1x");
    });

TEST(Pictures, DefaultFormsFollowTheScreen) {
    const qreal ratio = qApp->devicePixelRatio();
    EXPECT_DOUBLE_EQ(SplashPicture().devicePixelRatio(), ratio);
    EXPECT_DOUBLE_EQ(ProductPicture().devicePixelRatio(), ratio);
}

class ZoomCursorAtRatio : public ::testing::TestWithParam<qreal> {};

TEST_P(ZoomCursorAtRatio, ThirtyTwoSquareWithItsHotSpotInTheLens) {
    const qreal ratio = GetParam();
    const QCursor cursor = ZoomCursor(ratio);
    EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
    // The hot spot is in logical units, so it is the same at both ratios.
    EXPECT_EQ(cursor.hotSpot(), QPoint(7, 5));
    const QPixmap pixmap = cursor.pixmap();
    EXPECT_EQ(pixmap.deviceIndependentSize().toSize(), QSize(32, 32));
    EXPECT_EQ(pixmap.size(), QSize(32, 32) * ratio);
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    // Black and white only where painted (grey only at antialiased rims), transparent around.
    int black = 0;
    int white = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Partly transparent rim pixels are left out; only opaque ones must be grey and can
            // count as black or white.
            if (qAlpha(pixel) == 255) {
                EXPECT_EQ(qRed(pixel), qGreen(pixel));
                EXPECT_EQ(qGreen(pixel), qBlue(pixel));
                black += qGray(pixel) < 64;
                white += qGray(pixel) > 192;
            }
        }
    }
    EXPECT_GT(black, 0);
    EXPECT_GT(white, 0);
    EXPECT_EQ(qAlpha(image.pixel(image.width() - 1, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(0, image.height() - 1)), 0);
    // The hot spot is the cross at the lens's centre.
    const QPoint hot(static_cast<int>(7.5 * ratio), static_cast<int>(5.5 * ratio));
    // The added half aims at the middle of logical pixel (7, 5): device pixel (7, 5) at ratio 1
    // and (15, 11) at ratio 2.
    EXPECT_LT(qGray(image.pixel(hot)), 128) << hot.x() << "," << hot.y();
}

INSTANTIATE_TEST_SUITE_P(Ratios, ZoomCursorAtRatio, ::testing::Values(1.0, 2.0));

} // namespace
} // namespace rastovec::desktop

int main(int argc, char** argv) {
    // Also when CTest lists the cases at build time, without the tests' environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // Qt reads the variable while QApplication is constructed, so it must be set before that.
        // A value already given from outside is kept.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Qt's own dialogs, which a test can drive, whatever the desktop would offer.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    rastovec::testing::UseScratchRuntimeDir();
    // Pixmaps and cursors need a living application object, so it is made before the tests run and
    // outlasts them all.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
