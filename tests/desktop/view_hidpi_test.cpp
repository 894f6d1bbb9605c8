// The view on a screen of two device pixels to a window pixel: every device pixel of the
// grabbed window is its window pixel's picture colour (the picture is scaled up without
// blending, crisp), at 1:1, 1:3 and 3:1.
#include "tests/desktop/view_fixture.h"
#include "tests/desktop/view_reference.h"

namespace rastovec::desktop::testing {
namespace {

// The QApplication made on a screen of device pixel ratio 2.
class DoubleDensityEnvironment : public QtEnvironment {
public:
    void SetUp() override {
        qputenv("QT_SCALE_FACTOR", "2");
        QtEnvironment::SetUp();
    }
};
[[maybe_unused]] ::testing::Environment* const kQt = ::testing::AddGlobalTestEnvironment(new DoubleDensityEnvironment);

TEST_F(ViewFixture, AtDoubleDensityEveryDevicePixelIsItsPicturePixel) {
    MakeDepthPicture(doc, 700, 500, 8);
    for (const float zoom : {1.0f, 1.0f / 3, 3.0f}) {
        auto widget = MakeWidget(200, 150);
        ASSERT_DOUBLE_EQ(widget->devicePixelRatioF(), 2.0);
        widget->View().m_fZoom = zoom;
        widget->View().ApplyZoom(130, 90);
        QApplication::processEvents();
        const QPixmap grabbed = widget->viewport()->grab();
        ASSERT_EQ(grabbed.size(), QSize(400, 300)) << "zoom " << zoom;
        const QImage shown = grabbed.toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(DifferingPixels(shown, widget->View(), 2), 0) << "zoom " << zoom;
    }
}

}  // namespace
}  // namespace rastovec::desktop::testing
