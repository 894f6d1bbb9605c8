// LineInfoWindow: the small tool window Query Line Info fills in: a caption and a table of
// labels and values, one row each. A tool window of the main window (it stays above it and
// goes with it), shown by the platform layer (QtPlatform::ShowInfoWindow).
#pragma once

#include "core/platform.h"

#include <QWidget>

#include <vector>

class QGridLayout;
class QLabel;

namespace rastovec::desktop {

class LineInfoWindow : public QWidget {
    Q_OBJECT
public:
    explicit LineInfoWindow(QWidget* owner);

    // Shows the rows under the caption, in place of those shown before.
    void SetRows(const QString& title, const std::vector<core::InfoRow>& rows);
    // What the window shows: a "label\tvalue\n" line per row.
    QString Text() const;

private:
    QGridLayout* m_pGrid = nullptr;
    std::vector<std::pair<QLabel*, QLabel*>> m_rows;
};

}  // namespace rastovec::desktop
