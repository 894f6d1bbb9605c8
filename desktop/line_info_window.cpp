// The line information tool window: its rows of labels and values.
#include "desktop/line_info_window.h"

#include <QGridLayout>
#include <QLabel>

namespace rastovec::desktop {

LineInfoWindow::LineInfoWindow(QWidget* owner) : QWidget(owner, Qt::Tool) {
    setObjectName(QStringLiteral("lineInfoWindow"));
    m_pGrid = new QGridLayout(this);
    m_pGrid->setSizeConstraint(QLayout::SetFixedSize);  // as large as its rows, no larger
}

void LineInfoWindow::SetRows(const QString& title, const std::vector<core::InfoRow>& rows) {
    setWindowTitle(title);
    // Wide enough that the window manager can show the whole title beside its buttons: the
    // values' column takes the title's width, the labels' column stands for the buttons.
    m_pGrid->setColumnMinimumWidth(1, fontMetrics().horizontalAdvance(title));
    while (m_rows.size() > rows.size()) {
        delete m_rows.back().first;
        delete m_rows.back().second;
        m_rows.pop_back();
    }
    while (m_rows.size() < rows.size()) {
        auto* label = new QLabel(this);
        auto* value = new QLabel(this);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);  // a value can be copied
        const int row = static_cast<int>(m_rows.size());
        m_pGrid->addWidget(label, row, 0);
        m_pGrid->addWidget(value, row, 1, Qt::AlignRight);
        m_rows.emplace_back(label, value);
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        m_rows[i].first->setText(QString::fromStdString(rows[i].label));
        m_rows[i].second->setText(QString::fromStdString(rows[i].value));
    }
}

QString LineInfoWindow::Text() const {
    QString text;
    for (const auto& [label, value] : m_rows) text += label->text() + QLatin1Char('\t') + value->text() + QLatin1Char('\n');
    return text;
}

}  // namespace rastovec::desktop
