#pragma once

class QWindow;

namespace velmor::host {

// Makes `window` the program's main window before it is shown: titled
// "Velmor Devis", with the program's icon, its outer rectangle (title bar and
// borders included) at (10, 10) and 1280 × 720 logical units.
void prepareMainWindow(QWindow &window);

} // namespace velmor::host
