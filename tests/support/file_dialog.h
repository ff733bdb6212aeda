#pragma once

class QFileDialog;

namespace velmor::test {

// The system's file dialog on screen, once there is one.
QFileDialog *shownFileDialog();

} // namespace velmor::test
