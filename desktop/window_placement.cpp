// Placement of new document windows in the MDI area, and their placing again while the area
// settles to its final size.
#include "desktop/window_placement.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QStyle>

#include <algorithm>

namespace rastovec::desktop {

QRect NewDocumentWindowGeometry(QSize room, QSize picture, QSize decoration, int index, int step, QSize minimum) {
    const QSize cap(room.width() * 3 / 4, room.height() * 3 / 4);
    QSize size = (picture.boundedTo(cap) + decoration).boundedTo(cap).expandedTo(minimum).boundedTo(room);
    size = size.expandedTo(QSize(1, 1));
    // How many offsets fit before the window would stick out; the first one always does.
    step = std::max(step, 1);
    const int across = std::max(0, room.width() - size.width()) / step;
    const int down = std::max(0, room.height() - size.height()) / step;
    const int places = std::min(across, down) + 1;
    const int place = std::max(index, 0) % places;
    return QRect(QPoint(place * step, place * step), size);
}

DocumentWindowPlacer::DocumentWindowPlacer(QMdiArea& area) : QObject(&area), m_area(area), m_viewport(area.viewport()) {
    m_viewport->installEventFilter(this);
}

QSize DocumentWindowPlacer::Room() const { return m_area.viewport()->size(); }

void DocumentWindowPlacer::Place(QMdiSubWindow& window, QSize picture, std::function<void()> placed) {
    std::erase_if(m_placed, [](const Placed& placed) { return !placed.window; });
    // The offset counts the other windows of the area, so the n-th open window takes the n-th
    // place whatever was closed before.
    int others = 0;
    for (QMdiSubWindow* other : m_area.subWindowList())
        if (other != &window && !other->isHidden()) ++others;
    Placed entry{&window, picture, others, QRect(), std::move(placed)};
    Apply(entry);
    m_placed.push_back(std::move(entry));
}

void DocumentWindowPlacer::Apply(Placed& placed) {
    QMdiSubWindow& window = *placed.window;
    // A window that opens maximised (another one is) is the area's to size.
    if (window.isMaximized() || window.isMinimized()) {
        placed.geometry = QRect();
        if (placed.placed) placed.placed();
        return;
    }
    // Around the picture: the window's frame and title bar, and the view's frame and scroll
    // bars, from the style, so that they are right before anything has been laid out.
    window.ensurePolished();
    const QMargins margins = window.contentsMargins();
    QSize decoration(margins.left() + margins.right(), margins.top() + margins.bottom());
    if (const auto* view = qobject_cast<const QAbstractScrollArea*>(window.widget())) {
        const int bars = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
        decoration += QSize(2 * view->frameWidth() + bars, 2 * view->frameWidth() + bars);
    }
    const int step = std::max(margins.top(), window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window));
    placed.geometry = NewDocumentWindowGeometry(Room(), placed.picture, decoration, placed.index, step);
    window.setGeometry(placed.geometry);
    placed.geometry = window.geometry();
    if (placed.placed) placed.placed();
}

bool DocumentWindowPlacer::eventFilter(QObject* watched, QEvent* event) {
    // The viewport is compared as it was taken: while the area is being destroyed its children
    // still send events here, and the area is no longer one to ask.
    if (watched == m_viewport && event->type() == QEvent::Resize) {
        for (Placed& placed : m_placed)
            if (placed.window && placed.geometry.isValid() && placed.window->geometry() == placed.geometry) Apply(placed);
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace rastovec::desktop
