// The dialog-template loader: builds a Qt dialog from a template of res/, every control
// created by its kind at its place converted from dialog units, and found by its numeric id.
#pragma once

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>

#include "res/dialog_templates.h"

class QDialog;
class QWidget;
class QPixmap;

namespace rastovec::desktop {

// The base units of a dialog font: the average character width (the width of the 52 letters
// A-Z a-z divided by 52, rounded to the nearest pixel) and the character height. A dialog
// unit is a quarter of the first horizontally and an eighth of the second vertically.
struct DialogUnits {
    int baseWidth = 0;
    int baseHeight = 0;

    // x * baseWidth / 4 and y * baseHeight / 8, rounded to the nearest pixel (halves away
    // from zero), as the system's own dialog manager scales.
    int ToPixelsX(int x) const;
    int ToPixelsY(int y) const;
    QRect ToPixels(int x, int y, int width, int height) const;
};

DialogUnits DialogUnitsOf(const QFont& font);

// The font a template's dialog really uses: its face and point size when the system has it,
// otherwise the nearest sans-serif face the font system substitutes.
QFont DialogFontOf(const res::DialogTemplate& dialog);

// Builds the dialog of template `templateId`: a window owned by `parent` (destroyed with it),
// with its caption, client size, window frame by style and every control in template order
// (which is also the tab order); a template centred on the screen is placed there. Nothing
// is shown. Returns nullptr when there is no such template; the caller owns the result.
QDialog* BuildTemplateDialog(unsigned templateId, QWidget* parent = nullptr);
QDialog* BuildTemplateDialog(const res::DialogTemplate& dialog, QWidget* parent = nullptr);

// The control with numeric id `controlId` of a dialog built here (objectName "id<N>",
// property "controlId"), nullptr when it has none. IDC_STATIC finds nothing.
QWidget* FindControlWidget(const QWidget* dialog, int controlId);
// The numeric id of a control built here, 0 for any other widget.
int ControlIdOf(const QWidget* widget);
// The template a dialog was built from, nullptr for any other widget.
const res::DialogTemplate* TemplateOf(const QWidget* dialog);
// The dialog units a dialog was built with.
DialogUnits UnitsOf(const QWidget* dialog);

// A template's "&" mnemonic marker removed and "&&" made a literal "&", for texts that show
// no mnemonic (labels).
QString WithoutMnemonic(const char* text);

// The picture of a bitmap resource (the splash and the product picture); a null pixmap for
// an id without one.
QPixmap BitmapResource(unsigned imageId);

}  // namespace rastovec::desktop
