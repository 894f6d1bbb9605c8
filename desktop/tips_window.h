// The tips window on Qt: template 180 beside its progress window, driven by the CTipsDlg
// model (its button opens the professional edition's page).
#pragma once

#include <QPointer>

#include <memory>

#include "app/tips_dlg.h"

class QDialog;
class QWidget;

namespace rastovec::desktop {

class DialogBinding;

class TipsWindow {
public:
    // Built as a window owned by `owner`, shown at once; the owner slides left by half its
    // width and the tips window sits to its right, top edges level.
    explicit TipsWindow(QWidget* owner);
    ~TipsWindow();
    TipsWindow(const TipsWindow&) = delete;
    TipsWindow& operator=(const TipsWindow&) = delete;

    QDialog* Dialog() const { return m_pDialog; }

private:
    app::CTipsDlg m_model;
    QPointer<QDialog> m_pDialog;
    std::unique_ptr<DialogBinding> m_pBinding;
};

}  // namespace rastovec::desktop
