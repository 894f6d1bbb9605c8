// The dialog host on Qt: the binding between a dialog model and its template's widgets.
#include "desktop/qt_dialog_host.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QColorDialog>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QListWidget>
#include <QPlainTextEdit>

#include <memory>

#include "desktop/template_dialog.h"

namespace rastovec::desktop {

using res::ControlKind;
using res::ControlStyle;
using res::DialogControl;

namespace {

// Runs a model's dialog modally and keeps the model and the widgets in step. DoModal builds the
// dialog, binds it, has Initialise seed the model and then executes it; a user's action copies the
// widgets into the model, lets the model act and copies its state back. Two flags keep this from
// feeding on itself: m_bSyncing marks widget changes the binding makes, m_bInModel the time the
// model is at work. A non-zero GetEndResult means the dialog is over, and the button, list, value
// and focus handlers then return at once.
struct ScopedFlag {
    explicit ScopedFlag(bool& flag) : m_flag(flag), m_previous(flag) { m_flag = true; }
    // Puts back the earlier value, not false, so an inner scope that ends leaves an outer scope's
    // flag set.
    ~ScopedFlag() { m_flag = m_previous; }
    bool& m_flag;
    bool m_previous;
};

std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

// The dialog's control that holds `widget` (a list's viewport gives its list), 0 for none.
int OwningControl(const QDialog& dialog, QWidget* widget) {
    // Climbs until a direct child of the dialog is found: from a list's viewport, one step up
    // reaches the list, whose parent is the dialog. A widget of another window runs out of parents
    // and gives 0.
    for (QWidget* w = widget; w && w != &dialog; w = w->parentWidget())
        if (w->parentWidget() == &dialog) return ControlIdOf(w);
    return 0;
}

void ListToWidget(const app::DialogModel& model, int id, QListWidget& list) {
    const int count = model.ListGetCount(id);
    bool same = list.count() == count;
    // Stops at the first differing row. Rows are rebuilt only on a difference, because clear()
    // would also drop the selection and the scroll position.
    for (int i = 0; same && i < count; ++i) same = list.item(i)->text() == QString::fromStdString(model.ListGetText(id, i));
    if (!same) {
        list.clear();
        for (int i = 0; i < count; ++i) list.addItem(QString::fromStdString(model.ListGetText(id, i)));
    }
    const int caret = model.ListGetCaretIndex(id);
    if (list.currentRow() == caret) return;
    // In a multi-selection list the caret moves without touching the selected rows; in the other
    // modes setCurrentRow selects the row as well.
    if (list.selectionMode() == QAbstractItemView::MultiSelection)
        list.setCurrentRow(caret, QItemSelectionModel::NoUpdate);
    else
        list.setCurrentRow(caret);
}

}  // namespace

DialogBinding::DialogBinding(app::DialogModel& model, QDialog& dialog) : m_model(model), m_pDialog(&dialog) {
    Connect();
}

DialogBinding::~DialogBinding() = default;

void DialogBinding::Connect() {
    const res::DialogTemplate* dialog = TemplateOf(m_pDialog);
    if (!dialog) return;
    // Keeps pointers into the template and to the widgets, so both must outlive the binding's use
    // of them. A control without a widget is left out and is not mirrored.
    for (const DialogControl& control : dialog->controls)
        if (QWidget* widget = FindControlWidget(m_pDialog, control.id)) m_controls.push_back({&control, widget});
    for (const auto& [pControl, widget] : m_controls) {
        const DialogControl& control = *pControl;
        const int id = control.id;
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            connect(button, &QAbstractButton::clicked, this, [this, id] { OnButton(id); });
            // The filter sees a press before the button does, which lets eventFilter withhold it.
            button->installEventFilter(this);
        } else if (auto* list = qobject_cast<QListWidget*>(widget);
                   list && HasStyle(control.style, ControlStyle::Notify)) {
            connect(list, &QListWidget::itemDoubleClicked, this, [this, id] { OnListDoubleClick(id); });
        } else if (auto* slider = qobject_cast<QSlider*>(widget)) {
            // valueChanged also fires when the program sets the slider, so OnValueChanged relies
            // on m_bSyncing to tell the two apart. The textEdited signal used for edits comes from
            // the user's typing only.
            connect(slider, &QSlider::valueChanged, this, [this, id] { OnValueChanged(id); });
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            connect(edit, &QLineEdit::textEdited, this, [this, id] { OnValueChanged(id); });
        }
    }
    // This signal covers the whole application, so OnFocusChanged has to sort out widgets that are
    // not in this dialog.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { OnFocusChanged(now); });
    // Escape and the close box: the dialog's Cancel.
    connect(m_pDialog, &QDialog::rejected, this, [this] { m_model.PressCancel(); });
}

void DialogBinding::Initialise() {
    const res::DialogTemplate* dialog = TemplateOf(m_pDialog);
    if (!dialog) return;
    // The template's texts are the controls' first state, unless the caller wrote them.
    for (const DialogControl& control : dialog->controls) {
        if (control.id == res::IDC_STATIC) continue;
        if (control.kind == ControlKind::ListBox && HasStyle(control.style, ControlStyle::Sorted))
            m_model.SetListSorted(control.id, true);
        // Only an empty text is filled in, so what a caller wrote into the model before DoModal
        // wins over the template.
        if (m_model.GetItemText(control.id).empty() && *control.text)
            m_model.SetItemText(control.id, control.text);
    }
    // Runs after the seeding, so the model can replace template texts, and before FromModel, so
    // the widgets show the result.
    m_model.OnInitDialog();
    FromModel();
}

void DialogBinding::ToModel() {
    // Sliders travel as decimal text: one standing at 40 is stored as "40". Labels and the
    // captions of plain push buttons are not read back, since the user cannot change them.
    for (const auto& [control, widget] : m_controls) {
        const int id = control->id;
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) m_model.SetItemText(id, Utf8(edit->text()));
        else if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) m_model.SetItemText(id, Utf8(text->toPlainText()));
        else if (auto* list = qobject_cast<QListWidget*>(widget)) m_model.ListSetCaretIndex(id, list->currentRow());
        else if (auto* slider = qobject_cast<QSlider*>(widget)) m_model.SetItemText(id, std::to_string(slider->value()));
        else if (auto* button = qobject_cast<QAbstractButton*>(widget); button && button->isCheckable())
            m_model.CheckDlgButton(id, button->isChecked() ? 1 : 0);
    }
}

void DialogBinding::FromModel() {
    if (!m_pDialog) return;
    // Setting a slider below emits valueChanged. Without this flag OnValueChanged would run
    // ToModel halfway through and overwrite model values that have not reached their widgets yet.
    m_bSyncing = true;
    // Exclusive groups refuse to clear their checked button; the model decides here.
    const auto groups = m_pDialog->findChildren<QButtonGroup*>(Qt::FindDirectChildrenOnly);
    for (QButtonGroup* group : groups) group->setExclusive(false);
    for (const auto& [control, widget] : m_controls) {
        const int id = control->id;
        const QString text = QString::fromStdString(m_model.GetItemText(id));
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            // An unchanged text is not set again, because setText would move the cursor to the
            // end.
            if (edit->text() != text) edit->setText(text);
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
            if (plain->toPlainText() != text) plain->setPlainText(text);
        } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
            ListToWidget(m_model, id, *list);
        } else if (auto* slider = qobject_cast<QSlider*>(widget)) {
            bool number = false;
            const int value = text.toInt(&number);
            // Text that is not a whole number, such as "" or "abc", leaves the slider where it is.
            if (number && slider->value() != value) slider->setValue(value);
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            if (button->text() != text) button->setText(text);
            if (button->isCheckable()) button->setChecked(m_model.IsDlgButtonChecked(id) != 0);
        } else if (auto* label = qobject_cast<QLabel*>(widget); label && control->kind != ControlKind::Picture) {
            label->setText(WithoutMnemonic(text.toUtf8().constData()));
        }
    }
    for (QButtonGroup* group : groups) group->setExclusive(true);
    m_bSyncing = false;
    FocusModelControl();
}

void DialogBinding::OnValueChanged(int controlId) {
    // Ignores changes the binding itself makes, and late ones after the model has ended.
    if (m_bSyncing || m_model.GetEndResult() != 0) return;
    ToModel();
    m_model.OnChanged(controlId);
    // The other controls follow (a slider's edit, an edit's slider); the one being worked
    // keeps what the user is doing with it, and the focus stays where it is.
    m_bSyncing = true;
    // If typing makes the model store "40" under a slider's id, that slider moves to 40 here.
    // FromModel is not used, since it would also rewrite the edit being typed in and set the
    // focus.
    for (const auto& [control, widget] : m_controls) {
        if (control->id == controlId) continue;
        const QString text = QString::fromStdString(m_model.GetItemText(control->id));
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            if (edit->text() != text) edit->setText(text);
        } else if (auto* slider = qobject_cast<QSlider*>(widget)) {
            bool number = false;
            const int value = text.toInt(&number);
            if (number && slider->value() != value) slider->setValue(value);
        }
    }
    m_bSyncing = false;
}

void DialogBinding::FocusModelControl() {
    const int id = m_model.GetFocusControl();
    QWidget* widget = FindControlWidget(m_pDialog, id);
    if (!widget || m_pDialog->focusWidget() == widget) return;
    // setFocus can report the change at once through focusChanged; the flag makes OnFocusChanged
    // ignore it, so the model does not get its own choice back as a user's move.
    m_bSyncing = true;
    widget->setFocus(Qt::OtherFocusReason);
    m_bSyncing = false;
}

void DialogBinding::EndIfModelEnded() {
    // A dialog not yet shown is left alone: DoModal checks the end result itself before exec. For
    // a visible one, done() hides it and makes exec return.
    if (m_pDialog && m_model.GetEndResult() != 0 && m_pDialog->isVisible()) m_pDialog->done(m_model.GetEndResult());
}

void DialogBinding::OnButton(int controlId) {
    if (m_model.GetEndResult() != 0) return;
    // The model must see what the widgets hold now before it handles the button, or OK would work
    // on old values.
    ToModel();
    // Focus moves a message box makes while the model works are not the user's: the model's
    // focus is put back afterwards.
    const ScopedFlag inModel(m_bInModel);
    if (controlId == app::IDOK) {
        m_model.PressOK();
    } else if (controlId == app::IDCANCEL) {
        m_model.PressCancel();
    } else if (m_model.IsColourButton(controlId)) {
        ChooseColour(controlId);
    } else {
        m_model.OnClicked(controlId);
    }
    // After an accepted OK or a Cancel the widgets are not refreshed, as the dialog is about to
    // close; a refused OK shows the model's state and focus again.
    if (m_model.GetEndResult() == 0) FromModel();
    EndIfModelEnded();
}

void DialogBinding::ChooseColour(int controlId) {
    // The chooser opens with black, as the models expect; only OK hands a colour over.
    const QColor colour = QColorDialog::getColor(Qt::black, m_pDialog);
    // The chooser runs its own event loop, in which the dialog may be destroyed, hence the second
    // test.
    if (!colour.isValid() || !m_pDialog) return;  // closed with Cancel: nothing chosen
    // The model keeps colours as 0x00BBGGRR.
    const uint32_t packed = static_cast<uint32_t>(colour.red()) | static_cast<uint32_t>(colour.green()) << 8 |
                            static_cast<uint32_t>(colour.blue()) << 16;
    m_model.OnColourChosen(controlId, packed);
}

void DialogBinding::OnListDoubleClick(int controlId) {
    if (m_model.GetEndResult() != 0) return;
    ToModel();
    const ScopedFlag inModel(m_bInModel);
    m_model.OnDoubleClick(controlId);
    FromModel();
    EndIfModelEnded();
}

bool DialogBinding::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && m_pRefusedButton && watched == m_pRefusedButton) {
        // Cleared with the first press, so just one is swallowed and the next works as usual.
        // Without its press the button emits no clicked signal on release.
        m_pRefusedButton = nullptr;
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void DialogBinding::OnFocusChanged(QWidget* now) {
    // A null `now` means that no widget of the application has the focus, for example after a
    // switch to another program; that is no move between controls.
    if (m_bSyncing || m_bInModel || !m_pDialog || !now || m_model.GetEndResult() != 0) return;
    m_pRefusedButton = nullptr;
    const int id = OwningControl(*m_pDialog, now);
    // The last test also covers focus coming back to the control the model already names, as when
    // the window is activated again.
    if (id == 0 || id == res::IDC_STATIC || id == m_model.GetFocusControl()) return;
    ToModel();
    {
        const ScopedFlag inModel(m_bInModel);
        m_model.MoveFocus(id);
    }
    // The model shows a refusal by still naming another control after MoveFocus. FromModel below
    // then returns the focus there through FocusModelControl.
    if (m_model.GetFocusControl() != id) {
        // The control left refused and kept the focus: a button pressed on the way there
        // does not take effect. The press that moved the focus reaches the button only
        // after this, so it is swallowed there (see eventFilter).
        m_pRefusedButton = qobject_cast<QAbstractButton*>(FindControlWidget(m_pDialog, id));
    }
    FromModel();
    EndIfModelEnded();
}

// ---- host -----------------------------------------------------------------------------

QtDialogHost::QtDialogHost(QWidget* parent) : m_pParent(parent) {}

void QtDialogHost::SetParent(QWidget* parent) { m_pParent = parent; }

int QtDialogHost::DoModal(app::DialogModel& model) {
    // The dialog may be destroyed together with its parent while exec runs; the QPointer then
    // turns null and the delete at the end does nothing.
    QPointer<QDialog> dialog = BuildTemplateDialog(static_cast<unsigned>(model.DialogId()), m_pParent);
    if (!dialog) {
        model.PressCancel();
        return app::IDCANCEL;
    }
    dialog->setWindowModality(Qt::ApplicationModal);
    {
        // The binding ends with this block, before the dialog is deleted, so its connections are
        // gone by the time the dialog is torn down.
        DialogBinding binding(model, *dialog);
        binding.Initialise();
        // OnInitDialog may already have ended the model; the dialog is then not shown at all.
        if (model.GetEndResult() == 0) dialog->exec();
    }
    // Closed without OK or Cancel (its owner went away): nothing is taken.
    if (model.GetEndResult() == 0) model.PressCancel();
    delete dialog.data();
    return model.GetEndResult();
}

}  // namespace rastovec::desktop
