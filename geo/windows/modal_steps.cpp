/*
 * Runs modal dialogs, directly or through a replaceable runner, and passes on their answers.
 */
#include "geo/windows/modal_steps.h"

#include <QColor>
#include <QColorDialog>
#include <QDialog>

namespace corvane {

int runDialog(const DialogRunner& runner, QDialog* dialog)
{
    return runner ? runner(dialog) : dialog->exec();
}

bool chooseColourInDialog(QWidget* parent, QColor& colour)
{
    // Cancelling gives an invalid colour, and the caller's value then stays.
    const QColor chosen = QColorDialog::getColor(colour, parent);
    if (!chosen.isValid())
        return false;
    colour = chosen;
    return true;
}

}  // namespace corvane
