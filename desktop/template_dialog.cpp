// The dialog-template loader: dialog units to pixels by the font's base units, one widget per
// control by kind, radio groups, window frames by style.
#include "desktop/template_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSlider>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>

#include <cmath>

#include "desktop/artwork.h"
#include "res/resource_ids.h"

namespace rastovec::desktop {

using res::ControlKind;
using res::ControlStyle;
using res::DialogControl;
using res::DialogStyle;
using res::DialogTemplate;

namespace {

// These dynamic properties carry what the builder knew over to the later lookups:
// BuildTemplateDialog writes the template id and both base units on the window, AddControls writes
// the id on each control, and TemplateOf, UnitsOf and ControlIdOf read them back. The data lives
// and dies with its widget, so no table needs clearing.
constexpr char kTemplateProperty[] = "templateId";
constexpr char kControlIdProperty[] = "controlId";
constexpr char kBaseWidthProperty[] = "dialogBaseWidth";
constexpr char kBaseHeightProperty[] = "dialogBaseHeight";

// value * numerator / denominator rounded to the nearest integer, halves away from zero.
int MulDivRounded(int value, int numerator, int denominator) {
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    // Division truncates towards zero, so half the divisor is added to a positive product and
    // subtracted from a negative one. 7 * 6 / 4 gives (42 + 2) / 4 = 11, and -7 * 6 / 4 gives (-42
    // - 2) / 4 = -11. The 64-bit product keeps two large ints from overflowing.
    const long long rounded = product >= 0 ? (product + half) / denominator : (product - half) / denominator;
    return static_cast<int>(rounded);
}

Qt::FocusPolicy FocusPolicyOf(const DialogControl& control) {
    // A control without TabStop can still take focus by a click; the Tab key just passes it by.
    return HasStyle(control.style, ControlStyle::TabStop) ? Qt::StrongFocus : Qt::ClickFocus;
}

QWidget* MakeButton(const DialogControl& control, QWidget* parent) {
    switch (control.kind) {
    case ControlKind::CheckBox:
        return new QCheckBox(QString::fromUtf8(control.text), parent);
    case ControlKind::RadioButton: {
        auto* radio = new QRadioButton(QString::fromUtf8(control.text), parent);
        // Exclusivity comes from the template's groups, not from sharing a parent.
        radio->setAutoExclusive(false);
        return radio;
    }
    // Both push-button kinds land here, since MakeControl sends no others. The text keeps its "&",
    // which Qt buttons read as the mnemonic marker themselves.
    default: {
        auto* button = new QPushButton(QString::fromUtf8(control.text), parent);
        // In a QDialog push buttons are auto-default, so a focused one would take over Enter. With
        // that off, Enter stays with the button the template marks as default.
        button->setAutoDefault(false);
        button->setDefault(control.kind == ControlKind::DefaultPushButton);
        button->setFlat(HasStyle(control.style, ControlStyle::Flat));
        return button;
    }
    }
}

QWidget* MakeStatic(const DialogControl& control, QWidget* parent) {
    auto* label = new QLabel(WithoutMnemonic(control.text), parent);
    // Without this QLabel guesses the format, and a text that looks like markup would be shown as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    const Qt::Alignment horizontal = control.kind == ControlKind::StaticCentre ? Qt::AlignHCenter : Qt::AlignLeft;
    label->setAlignment(horizontal | Qt::AlignTop);
    return label;
}

// The style decides the widget class: MultiLine gives a QPlainTextEdit, anything else a QLineEdit.
// Code that casts the result of FindControlWidget has to match the template's style.
QWidget* MakeEdit(const DialogControl& control, QWidget* parent) {
    const bool readOnly = HasStyle(control.style, ControlStyle::ReadOnly);
    const bool border = HasStyle(control.style, ControlStyle::Border);
    if (HasStyle(control.style, ControlStyle::MultiLine)) {
        auto* edit = new QPlainTextEdit(parent);
        edit->setReadOnly(readOnly);
        if (!border) edit->setFrameShape(QFrame::NoFrame);
        return edit;
    }
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(readOnly);
    edit->setFrame(border);
    // The pattern also accepts an empty text, so the field can be cleared, and it limits neither
    // length nor value. Whoever reads the number must handle both an empty and an overflowing
    // text. The edit owns the validator.
    if (HasStyle(control.style, ControlStyle::Number))
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    return edit;
}

QWidget* MakeList(const DialogControl& control, QWidget* parent) {
    auto* list = new QListWidget(parent);
    // The order of the entries is the model's (a sorted list sorts as it inserts).
    list->setSortingEnabled(false);
    list->setSelectionMode(HasStyle(control.style, ControlStyle::MultipleSel) ? QAbstractItemView::MultiSelection
                                                                              : QAbstractItemView::SingleSelection);
    list->setVerticalScrollBarPolicy(HasStyle(control.style, ControlStyle::VScroll) ? Qt::ScrollBarAsNeeded
                                                                                    : Qt::ScrollBarAlwaysOff);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (!HasStyle(control.style, ControlStyle::Border)) list->setFrameShape(QFrame::NoFrame);
    return list;
}

// Creates the widget and its kind-specific state only; name, id, focus and place are set by
// AddControls. A picture must already have its pixmap on return, because PlaceOf measures it next.
QWidget* MakeControl(const DialogControl& control, QWidget* parent) {
    switch (control.kind) {
    case ControlKind::PushButton:
    case ControlKind::DefaultPushButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
        return MakeButton(control, parent);
    case ControlKind::GroupBox: {
        auto* group = new QGroupBox(WithoutMnemonic(control.text), parent);
        // Only a frame drawn behind the controls: it takes no clicks and no focus.
        group->setAttribute(Qt::WA_TransparentForMouseEvents);
        return group;
    }
    case ControlKind::StaticLeft:
    case ControlKind::StaticCentre:
        return MakeStatic(control, parent);
    case ControlKind::Edit:
        return MakeEdit(control, parent);
    case ControlKind::ListBox:
        return MakeList(control, parent);
    case ControlKind::Picture: {
        auto* picture = new QLabel(parent);
        picture->setPixmap(BitmapResource(control.imageId));
        if (HasStyle(control.style, ControlStyle::CentreImage)) picture->setAlignment(Qt::AlignCenter);
        return picture;
    }
    case ControlKind::Slider: {
        auto* slider = new QSlider(Qt::Horizontal, parent);
        slider->setRange(control.low, control.high);
        // The slider starts at zero or at the end of the range nearest to it: -100..100 starts at
        // 0, 10..50 at 10, -50..-10 at -10. std::clamp requires that low is not above high.
        slider->setValue(std::clamp(0, control.low, control.high));
        return slider;
    }
    case ControlKind::ProgressBar: {
        auto* bar = new QProgressBar(parent);
        bar->setTextVisible(false);
        bar->setRange(0, 100);  // the bar's own default range
        bar->setValue(0);
        return bar;
    }
    }
    // Reached for a kind value that no case handles. AddControls uses the result unchecked, so a
    // plain widget is returned instead of nullptr.
    return new QWidget(parent);
}

// Kinds that only display something get no focus, even when their style has TabStop. A kind not
// listed here counts as focusable.
bool TakesFocus(ControlKind kind) {
    return kind != ControlKind::GroupBox && kind != ControlKind::StaticLeft && kind != ControlKind::StaticCentre &&
           kind != ControlKind::Picture && kind != ControlKind::ProgressBar;
}

// Where a control goes: its rectangle, except that a picture not centred takes its bitmap's
// size at the rectangle's top-left corner, as a picture control does.
QRect PlaceOf(const DialogControl& control, const DialogUnits& units, const QWidget* widget) {
    QRect place = units.ToPixels(control.x, control.y, control.width, control.height);
    if (control.kind == ControlKind::Picture && !HasStyle(control.style, ControlStyle::CentreImage)) {
        // The cast relies on MakeControl making a QLabel for each Picture. The size is taken in
        // device-independent pixels, so a 400 x 200 bitmap with a pixel ratio of 2 fills 200 x
        // 100. A null pixmap leaves the template's rectangle as it is.
        const QPixmap picture = static_cast<const QLabel*>(widget)->pixmap();
        if (!picture.isNull()) place.setSize(picture.deviceIndependentSize().toSize());
    }
    return place;
}

Qt::WindowFlags WindowFlagsOf(DialogStyle style) {
    // The order of the tests matters: Child wins over every other style, and a window without
    // Caption is frameless even if it has SystemMenu.
    if (HasStyle(style, DialogStyle::Child)) return Qt::Widget;
    if (!HasStyle(style, DialogStyle::Caption)) return Qt::Dialog | Qt::FramelessWindowHint;
    // CustomizeWindowHint turns off Qt's default title-bar hints, so the close button appears only
    // when SystemMenu adds it below.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (HasStyle(style, DialogStyle::SystemMenu)) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    return flags;
}

void AddControls(const DialogTemplate& dialog, const DialogUnits& units, QDialog* window) {
    QButtonGroup* radioGroup = nullptr;
    // Creation order is significant: Qt appends each new child to the tab chain and stacks it
    // above its earlier siblings.
    for (const DialogControl& control : dialog.controls) {
        QWidget* widget = MakeControl(control, window);
        // FindControlWidget searches for this exact name, so the format must stay the same in both
        // places.
        widget->setObjectName(QStringLiteral("id%1").arg(control.id));
        widget->setProperty(kControlIdProperty, control.id);
        widget->setFocusPolicy(TakesFocus(control.kind) ? FocusPolicyOf(control) : Qt::NoFocus);
        widget->setGeometry(PlaceOf(control, units, widget));

        // A control that starts a group ends the radio group before it.
        const bool startsGroup = HasStyle(control.style, ControlStyle::Group);
        if (startsGroup) radioGroup = nullptr;
        if (control.kind == ControlKind::RadioButton) {
            // Radio buttons share a group until a control with the Group style comes, whatever its
            // kind. For radio A (Group), radio B, check box (Group), radio C, the buttons A and B
            // exclude each other and C starts a group of its own. A control without Group in
            // between does not split them.
            if (!radioGroup) {
                radioGroup = new QButtonGroup(window);
                radioGroup->setExclusive(true);
            }
            // With the control id as button id, the group's checkedId() answers directly in
            // template ids.
            radioGroup->addButton(static_cast<QRadioButton*>(widget), control.id);
        }
    }
}

}  // namespace

int DialogUnits::ToPixelsX(int x) const { return MulDivRounded(x, baseWidth, 4); }
int DialogUnits::ToPixelsY(int y) const { return MulDivRounded(y, baseHeight, 8); }

QRect DialogUnits::ToPixels(int x, int y, int width, int height) const {
    // Position and size are rounded separately, so the right edge can differ from a converted x +
    // width. With baseWidth 6, x = 1 and width = 1 each become 2, ending at 4, while 2 units
    // convert to 3.
    return QRect(ToPixelsX(x), ToPixelsY(y), ToPixelsX(width), ToPixelsY(height));
}

DialogUnits DialogUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    static const QString kLetters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int total = metrics.horizontalAdvance(kLetters);
    // Dividing by 26, adding one and halving rounds total / 52 to the nearest pixel: 340 gives 13,
    // then 14 / 2 = 7 (6.54 rounded), and 330 gives 12, then 13 / 2 = 6 (6.35 rounded).
    return {(total / 26 + 1) / 2, metrics.height()};
}

QFont DialogFontOf(const DialogTemplate& dialog) {
    QFont font(QString::fromUtf8(dialog.font.face), dialog.font.pointSize);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QDialog* BuildTemplateDialog(unsigned templateId, QWidget* parent) {
    const DialogTemplate* dialog = res::FindDialogTemplate(templateId);
    return dialog ? BuildTemplateDialog(*dialog, parent) : nullptr;
}

QDialog* BuildTemplateDialog(const DialogTemplate& dialog, QWidget* parent) {
    auto* window = new QDialog(parent, WindowFlagsOf(dialog.style));
    const QFont font = DialogFontOf(dialog);
    // The controls inherit this font, and the units below are measured from the same one. If the
    // two differed, texts would no longer fit the rectangles laid out for them.
    window->setFont(font);
    const DialogUnits units = DialogUnitsOf(font);
    window->setProperty(kTemplateProperty, dialog.id);
    window->setProperty(kBaseWidthProperty, units.baseWidth);
    window->setProperty(kBaseHeightProperty, units.baseHeight);
    window->setWindowTitle(QString::fromUtf8(dialog.caption));

    const QSize client(units.ToPixelsX(dialog.width), units.ToPixelsY(dialog.height));
    // For a sizable window this is just the starting size. The controls have fixed geometry and no
    // layout, so they stay put when it is resized.
    if (HasStyle(dialog.style, DialogStyle::SizingFrame)) window->resize(client);
    else window->setFixedSize(client);
    AddControls(dialog, units, window);

    if (HasStyle(dialog.style, DialogStyle::CentreOnScreen)) {
        QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            // It is the client area that is centred, within the part of the screen that task bars
            // leave free. A 400 x 300 client on a free area of 1920 x 1040 at the origin goes to
            // (760, 370).
            QRect frame(QPoint(), client);
            frame.moveCenter(screen->availableGeometry().center());
            window->move(frame.topLeft());
        }
    }
    return window;
}

QWidget* FindControlWidget(const QWidget* dialog, int controlId) {
    // Controls with this id cannot be told apart by name, so a search would return an arbitrary
    // one of them.
    if (!dialog || controlId == res::IDC_STATIC) return nullptr;
    // Looking at direct children only keeps a dialog embedded in this one from answering with a
    // control of the same id.
    return dialog->findChild<QWidget*>(QStringLiteral("id%1").arg(controlId), Qt::FindDirectChildrenOnly);
}

int ControlIdOf(const QWidget* widget) {
    if (!widget) return 0;
    const QVariant id = widget->property(kControlIdProperty);
    return id.isValid() ? id.toInt() : 0;
}

const DialogTemplate* TemplateOf(const QWidget* dialog) {
    if (!dialog) return nullptr;
    const QVariant id = dialog->property(kTemplateProperty);
    // The template is looked up again by its id. A dialog built from a DialogTemplate passed in
    // directly is therefore answered from the resource table, not with that object.
    return id.isValid() ? res::FindDialogTemplate(id.toUInt()) : nullptr;
}

DialogUnits UnitsOf(const QWidget* dialog) {
    // The dialog must not be null. A widget not built here has neither property and yields units
    // of 0 x 0, with which every conversion gives 0.
    return {dialog->property(kBaseWidthProperty).toInt(), dialog->property(kBaseHeightProperty).toInt()};
}

QString WithoutMnemonic(const char* text) {
    const QString in = QString::fromUtf8(text);
    QString out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == QLatin1Char('&')) {
            // The increment consumes the second "&" of a pair, so it is not taken for a marker in
            // turn: "A && B" becomes "A & B" and "&&&X" becomes "&X". A lone "&" at the end is
            // dropped.
            if (i + 1 < in.size() && in[i + 1] == QLatin1Char('&')) out += in[++i];
            continue;
        }
        out += in[i];
    }
    return out;
}

QPixmap BitmapResource(unsigned imageId) {
    switch (imageId) {
    case res::IDB_SPLASH:
        return SplashPicture();
    case res::IDB_PRO_EDITION:
        return ProductPicture();
    default:
        // PlaceOf tests for this null pixmap and then keeps the template's size.
        return QPixmap();
    }
}

}  // namespace rastovec::desktop
