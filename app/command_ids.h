// The command ids the menus, the toolbar and the router use. The names themselves are those
// of the string table (a command's prompt is the string with its id); which ids each menu bar
// and the toolbar carry is the resources' business (res/menus.h, res/toolbar.h).
#pragma once

#include "res/string_ids.h"

namespace rastovec::app {

// The status bar's coordinate pane: the main frame's update rule keeps it enabled.
inline constexpr unsigned ID_INDICATOR_COORDINATES = res::IDS_INDICATOR_COORDINATES;

}  // namespace rastovec::app
