// The progress window on Qt: template 138 with its caption, status line, bar and Cancel
// button, and the tips window (template 180) that may open beside it.
#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

#include "core/platform.h"

class QDialog;
class QProgressBar;

namespace rastovec::desktop {

class QtPlatform;
class TipsWindow;

class ProgressWindowQt : public QObject, public core::ProgressWindow {
public:
    // Built, shown and centred on the screen at once; owned by the platform's main window.
    ProgressWindowQt(QtPlatform& platform, core::ProgressWindowOwner& owner);
    ~ProgressWindowQt() override;

    void SetCaption(std::string_view text) override;
    void SetItemText(int controlId, std::string_view text) override;
    void SetRange(uint16_t lower, uint16_t upper) override;
    // Positions outside the range are held at its ends, as the bar does.
    void SetPos(int position) override;
    void ShowTips() override;

    QDialog* Dialog() const { return m_pDialog; }
    TipsWindow* Tips() const { return m_pTips.get(); }

protected:
    // Escape and a close request from the window system are the Cancel button.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QtPlatform& m_platform;
    core::ProgressWindowOwner& m_owner;
    QPointer<QDialog> m_pDialog;
    QPointer<QProgressBar> m_pBar;
    std::unique_ptr<TipsWindow> m_pTips;
    int m_nLower = 0;
    int m_nUpper = 100;
};

}  // namespace rastovec::desktop
