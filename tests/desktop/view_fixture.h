// Fixtures of the view's tests: one QApplication for the program, a document with a picture
// whose every pixel has a colour of its own, and a shown view widget of a known client size.
#pragma once

#include "app/rasto_doc.h"
#include "core/headless_platform.h"
#include "desktop/view_widget.h"
#include "tests/desktop/qt_runtime_dir.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace rastovec::desktop::testing {

// The program's QApplication, made before the first test and gone after the last.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "desktop_view_tests";
        static char* argv[] = {name, nullptr};
        // Qt's own dialogs, which a test can drive, whatever the desktop would offer.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        rastovec::testing::UseScratchRuntimeDir();
        m_app = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};

// Colour of picture pixel (x, y), 0-based from the top-left: unique for x < 42, y < 31.
inline QRgb PictureColour(int x, int y) { return qRgb(x * 6, y * 8, 100); }

inline void MakePicture(app::CRastoDoc& doc, int w, int h) {
    ASSERT_TRUE(doc.m_dibImage.Create(w, h, 24));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb c = PictureColour(x % 42, y % 31);
            doc.m_dibImage.SetPixel(x + 1, y + 1, static_cast<uint8_t>(qRed(c)), static_cast<uint8_t>(qGreen(c)),
                                    static_cast<uint8_t>(qBlue(c)));
        }
}

inline void AddLine(app::CRastoDoc& doc, std::vector<std::pair<double, double>> points) {
    vector::PointBuffer buffer;
    for (auto [x, y] : points) buffer.Add(x, y);
    doc.AddPolyline(buffer.View());
}

class ViewFixture : public ::testing::Test {
protected:
    // A widget of client size (cw, ch) on the document, shown and laid out.
    std::unique_ptr<ViewWidget> MakeWidget(int cw = 200, int ch = 150) {
        auto widget = std::make_unique<ViewWidget>(doc);
        widget->setFrameShape(QFrame::NoFrame);
        widget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        widget->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        widget->show();
        const QSize bars(widget->verticalScrollBar()->sizeHint().width(),
                         widget->horizontalScrollBar()->sizeHint().height());
        widget->resize(cw + bars.width(), ch + bars.height());
        QApplication::processEvents();
        return widget;
    }
    // What the client area shows now, repainted.
    static QImage Grab(ViewWidget& widget) {
        QApplication::processEvents();
        return widget.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    static void SendMouse(ViewWidget& widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
                          Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), widget.viewport()->mapToGlobal(QPointF(at)), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(widget.viewport(), &event);
        QApplication::processEvents();
    }
    static void Click(ViewWidget& widget, QPoint at) {
        SendMouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        SendMouse(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
    static void RightClick(ViewWidget& widget, QPoint at) {
        SendMouse(widget, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
        SendMouse(widget, QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
    }
    static void Move(ViewWidget& widget, QPoint at) {
        SendMouse(widget, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    }
    // The last text of a status pane.
    std::string Pane(int pane) const {
        std::string last;
        for (const auto& e : platform.EventsOf(core::HeadlessPlatform::EventType::StatusText))
            if (e.value1 == pane) last = e.text;
        return last;
    }
    // Number of pixels of a colour inside a rectangle of an image.
    static int Count(const QImage& image, const QRect& rect, QRgb colour) {
        int n = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                if (image.rect().contains(x, y) && (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) ++n;
        return n;
    }

    core::HeadlessPlatform platform;
    core::ScopedPlatform installed{platform};
    app::CRastoDoc doc;
};

}  // namespace rastovec::desktop::testing
