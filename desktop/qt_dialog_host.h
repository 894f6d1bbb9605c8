// The dialog host on Qt: a model's dialog built from its template, the controls' state
// mirrored between the model (by control id) and the widgets, and the widgets' events turned
// into the model's notifications.
#pragma once

#include <QObject>
#include <QPointer>

#include <vector>

#include "app/dialog_host.h"
#include "res/dialog_templates.h"

class QAbstractButton;
class QDialog;
class QWidget;

namespace rastovec::desktop {

// Binds one model to one dialog built by BuildTemplateDialog for the model's template. The
// model holds the state: it is copied to the widgets after the initialisation and after each
// notification, and from the widgets before OK and before each notification. When the model
// ends the dialog (OK accepted, Cancel), the dialog is closed with that result.
class DialogBinding : public QObject {
public:
    DialogBinding(app::DialogModel& model, QDialog& dialog);
    ~DialogBinding() override;

    // Seeds the model with the template's texts and list kinds, runs OnInitDialog and shows
    // its state in the widgets.
    void Initialise();
    void ToModel();    // widgets -> model
    void FromModel();  // model -> widgets, the focus included

protected:
    // Swallows the press on a button that the focus was refused to (see OnFocusChanged).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Connect();
    void OnButton(int controlId);
    void OnListDoubleClick(int controlId);
    // A slider moved or an edit typed into: the model hears it and the other controls follow.
    void OnValueChanged(int controlId);
    void OnFocusChanged(QWidget* now);
    void ChooseColour(int controlId);
    // Gives the focus to the control the model names, without telling the model again.
    void FocusModelControl();
    void EndIfModelEnded();

    app::DialogModel& m_model;
    QPointer<QDialog> m_pDialog;
    // The template's controls with their widgets, found once when the binding is made.
    struct BoundControl {
        const res::DialogControl* control;
        QWidget* widget;
    };
    std::vector<BoundControl> m_controls;
    bool m_bSyncing = false;  // the widgets are being set from the model
    bool m_bInModel = false;  // the model is handling a notification
    // A button the focus could not move to: the press that tried is not its click.
    QPointer<QAbstractButton> m_pRefusedButton;
};

class QtDialogHost : public app::DialogHost {
public:
    explicit QtDialogHost(QWidget* parent = nullptr);
    void SetParent(QWidget* parent);
    // Shows the model's dialog application-modal over the parent and returns IDOK or IDCANCEL.
    int DoModal(app::DialogModel& dialog) override;

private:
    QPointer<QWidget> m_pParent;
};

}  // namespace rastovec::desktop
