/*
 * Builds the button row, appends it to the caller's column and returns the buttons in the order
 * they appear.
 */
#include "shell/windows/dialog_buttons.h"

#include <QBoxLayout>
#include <QPushButton>

namespace corvane {

std::pair<QPushButton*, QPushButton*> addDialogButtons(QWidget* dialog, QBoxLayout* column, const char* okName,
                                                       const QString& okText, const char* cancelName,
                                                       const QString& cancelText, bool okDefault)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // The dialog is the parent of both buttons and deletes them, so the returned pointers are
    // valid no longer than the dialog.
    auto* ok = new QPushButton(okText, dialog);
    ok->setObjectName(QLatin1String(okName));
    if (okDefault)
        ok->setDefault(true);
    auto* cancel = new QPushButton(cancelText, dialog);
    cancel->setObjectName(QLatin1String(cancelName));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    column->addLayout(buttons);
    return {ok, cancel};
}

}  // namespace corvane
