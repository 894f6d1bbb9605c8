// The start-up splash: template 169 with the splash picture, centred, closed by its timer or
// by the first key or mouse-button press anywhere in the program, which it swallows.
#pragma once

class QWidget;

namespace rastovec::desktop {

// The start-up splash (template 169, picture from artwork.h); a key or mouse-button press
// anywhere in the program closes it and is swallowed; not shown while the main window is
// minimised. The splash belongs to the main window and closes itself.
void ShowSplash(QWidget* mainWindow, int milliseconds = 5000);

// The splash window while it is shown, nullptr otherwise.
QWidget* CurrentSplash();

}  // namespace rastovec::desktop
