/*
 * Looks through the application's top-level widgets for a visible QFileDialog, passing over hidden
 * ones, and gives null without one.
 */
#include "file_dialog.h"

#include <QApplication>
#include <QFileDialog>

namespace velmor::test {

QFileDialog *shownFileDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

} // namespace velmor::test
