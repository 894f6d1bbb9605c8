// Test helper: a dialog template or control looked up by id, a failed expectation (and an empty
// stand-in) when it is missing, and the first control showing a text.
#pragma once

#include "res/dialog_templates.h"

#include <gtest/gtest.h>

#include <string>

namespace rastovec::res {

inline const DialogTemplate& Template(unsigned id) {
    const DialogTemplate* dialog = FindDialogTemplate(id);
    EXPECT_NE(dialog, nullptr) << "template " << id;
    static const DialogTemplate kEmpty{0, "", 0, 0, {"", 0}, DialogStyle::None, {}};
    return dialog != nullptr ? *dialog : kEmpty;
}

inline const DialogControl& Control(unsigned dialog, int id) {
    const DialogControl* control = FindControl(Template(dialog), id);
    EXPECT_NE(control, nullptr) << "control " << id << " of template " << dialog;
    static const DialogControl kEmpty{0, ControlKind::StaticLeft, "", 0, 0, 0, 0,
                                      ControlStyle::None, 0};
    return control != nullptr ? *control : kEmpty;
}

// The first control of `dialog` showing `text`, or nullptr.
inline const DialogControl* ControlWithText(const DialogTemplate& dialog, const std::string& text) {
    for (const DialogControl& control : dialog.controls) {
        if (text == control.text) {
            return &control;
        }
    }
    return nullptr;
}

}  // namespace rastovec::res
