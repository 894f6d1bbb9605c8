// Where a new document window goes in the main window's MDI area: inside it, at a size that
// shows the picture at 1:1 when it fits, each new window offset from the one before.
#pragma once

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <functional>
#include <vector>

namespace rastovec::desktop {

// The geometry, in the area's viewport coordinates, of a new document window. Its picture
// shows at 1:1 when that fits in three quarters of the room, and what does not fit is cut to
// three quarters (decoration is what the window adds around the picture: frame, title bar,
// scroll bars). The index-th window (index counts the windows already there) sits `step`
// pixels further right and down than the one before; when it would leave the room the offsets
// start again at the top-left corner, so every window lies wholly inside a room of at least
// its size. A window is never smaller than minimum (unless the room is).
QRect NewDocumentWindowGeometry(QSize room, QSize picture, QSize decoration, int index, int step,
                                QSize minimum = QSize(240, 180));

// Places the document windows of one MDI area and keeps them placed while the area settles:
// the main window shows before the window system has given it its final size (a maximised
// window gets it some time after it is shown), so a window placed at first is placed again
// whenever the area's size changes, for as long as it still has the geometry it was given.
// Once the user (or Cascade, Tile, maximising) has moved or resized it, it is left alone.
class DocumentWindowPlacer : public QObject {
public:
    explicit DocumentWindowPlacer(QMdiArea& area);

    // Places a window of the area that shows a picture of this size (in pixels); `placed` is
    // called after the window has its geometry, each time it is placed.
    void Place(QMdiSubWindow& window, QSize picture, std::function<void()> placed = {});
    // The room the windows have: the area's viewport.
    QSize Room() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Placed {
        QPointer<QMdiSubWindow> window;
        QSize picture;
        int index = 0;
        QRect geometry;  // as given; a window that no longer has it was placed by someone else
        std::function<void()> placed;
    };
    void Apply(Placed& placed);

    QMdiArea& m_area;
    QWidget* m_viewport;  // the area's viewport, watched for its size
    std::vector<Placed> m_placed;
};

}  // namespace rastovec::desktop
