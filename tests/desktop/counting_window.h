// Test helper: a window that counts the key and mouse presses it receives, to tell whether
// input reached it.
#pragma once

#include <QWidget>

namespace rastovec::desktop {

class CountingWindow : public QWidget {
public:
    int keys = 0;
    int clicks = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++keys; }
    void mousePressEvent(QMouseEvent*) override { ++clicks; }
};

}  // namespace rastovec::desktop
