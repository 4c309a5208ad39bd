/*
 * Lets a caller gate an action behind one password: OK runs a comparison and accepts the dialog on
 * a match, and Cancel rejects it. The field is emptied at each showing, so one dialog object can
 * be shown again.
 */
#include "shell/windows/tfmpassword.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

TfmPassword::TfmPassword(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmPassword"));
    setWindowTitle(QStringLiteral("Пароль"));

    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    auto* buttons = new QDialogButtonBox(this);
    btOK = buttons->addButton(QStringLiteral("ОК"), QDialogButtonBox::AcceptRole);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setDefault(true);
    btCancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    connect(btOK, &QPushButton::clicked, this, &TfmPassword::btOKClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edPassword);
    layout->addWidget(buttons);
}

void TfmPassword::showEvent(QShowEvent* event)
{
    // Cleared before the base class shows the dialog, so nothing typed at an earlier showing
    // reappears.
    edPassword->clear();
    QDialog::showEvent(event);
    edPassword->setFocus();
}

void TfmPassword::btOKClick()
{
    // The comparison is exact: case counts and spaces are not trimmed. On a mismatch the dialog
    // stays open with the typed text.
    if (edPassword->text() == QLatin1String(kServiceAccessCode))
        accept();
}

}  // namespace corvane
