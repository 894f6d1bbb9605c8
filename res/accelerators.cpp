// Accelerator table 128: the program's key bindings.
//
// Undo has Alt+Backspace and Ctrl+Z, Redo Ctrl+Y and Ctrl+Shift+Z. Copy, Cut and Paste are
// bound although nothing handles them: like their disabled menu items, their keys do nothing. F6 and Shift+F6 are the framework's next and previous
// pane keys, also without a handler in this program.

#include "res/accelerators.h"

#include "res/resource_ids.h"
#include "res/string_ids.h"

namespace rastovec::res {
namespace {

constexpr KeyModifiers kNone = KeyModifiers::None;
constexpr KeyModifiers kCtrl = KeyModifiers::Ctrl;
constexpr KeyModifiers kShift = KeyModifiers::Shift;
constexpr KeyModifiers kAlt = KeyModifiers::Alt;

constexpr Accelerator kMainEntries[] = {
    {Key::O, kCtrl, ID_FILE_OPEN_IMAGE},
    {Key::E, kCtrl, ID_FILE_REVERT_REOPEN},
    {Key::S, kCtrl, ID_FILE_SAVE_IMAGE},
    {Key::I, kCtrl, ID_FILE_OPEN_VECTOR},
    {Key::P, kCtrl, ID_FILE_PRINT},
    {Key::D, kCtrl, ID_VIEW_ZOOM_IN},
    {Key::A, kCtrl, ID_VIEW_ZOOM_OUT},
    {Key::R, kCtrl, ID_VIEW_ZOOM_RESET},
    {Key::D0, kCtrl, ID_VIEW_ZOOM_FIT},
    {Key::F2, kNone, ID_VIEW_REDRAW},
    {Key::F10, kNone, ID_VECTOR_ONE_TOUCH},
    {Key::F3, kNone, ID_VECTOR_ASSIGN_ELEVATION},
    {Key::F7, kNone, ID_VECTOR_QUERY_LINE_INFO},
    {Key::F4, kAlt, ID_APP_EXIT},
    {Key::C, kCtrl, ID_EDIT_COPY},
    {Key::Insert, kCtrl, ID_EDIT_COPY},
    {Key::X, kCtrl, ID_EDIT_CUT},
    {Key::Delete, kShift, ID_EDIT_CUT},
    {Key::V, kCtrl, ID_EDIT_PASTE},
    {Key::Insert, kShift, ID_EDIT_PASTE},
    {Key::Backspace, kAlt, ID_EDIT_UNDO},
    {Key::Z, kCtrl, ID_EDIT_UNDO},
    {Key::Y, kCtrl, ID_EDIT_REDO},
    {Key::Z, kCtrl | kShift, ID_EDIT_REDO},
    {Key::F6, kNone, ID_NEXT_PANE},
    {Key::F6, kShift, ID_PREV_PANE},
};

constexpr AcceleratorTable kTables[] = {
    {IDR_MAINFRAME, kMainEntries},
};

} // namespace

const AcceleratorTable* FindAcceleratorTable(unsigned id) {
    for (const AcceleratorTable& table : kTables) {
        if (table.id == id) {
            return &table;
        }
    }
    return nullptr;
}

} // namespace rastovec::res
