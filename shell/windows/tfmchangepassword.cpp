/*
 * Collects old and new credentials in nine line edits and reports only whether OK or Cancel closed
 * the window. The settings are read at each show and never written here, and the repeated fields
 * are not compared. Hiding the window leaves the texts in place, so the caller reads them after
 * exec() returns and before the next show resets them.
 */
#include "shell/windows/tfmchangepassword.h"

#include "shell/settings.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

TfmChangePassword::TfmChangePassword(const Settings* settings, QWidget* parent)
    : QDialog(parent), settings_(settings)
{
    setObjectName(QStringLiteral("fmChangePassword"));
    setWindowTitle(QStringLiteral("Смена логина и пароля"));

    auto* form = new QFormLayout;
    // Takes the member pointer by reference, so each call both creates the edit and stores it in
    // its member. Captions are Cyrillic and need fromUtf8, while object names are plain Latin.
    const auto field = [this, form](QLineEdit*& edit, const char* name, const char* caption,
                                    bool secret) {
        edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        if (secret)
            edit->setEchoMode(QLineEdit::Password);
        form->addRow(QString::fromUtf8(caption), edit);
    };
    field(edOldLogin, "edOldLogin", "Старый логин:", false);
    field(edNewLogin1, "edNewLogin1", "Новый логин:", false);
    field(edNewLogin2, "edNewLogin2", "Повтор логина:", false);
    field(edOldPassword, "edOldPassword", "Старый пароль:", true);
    field(edNewPassword1, "edNewPassword1", "Новый пароль:", true);
    field(edNewPassword2, "edNewPassword2", "Повтор пароля:", true);
    field(edOldHPass, "edOldHPass", "Старый пароль прибора:", true);
    field(edNewHPass1, "edNewHPass1", "Новый пароль прибора:", true);
    field(edNewHPass2, "edNewHPass2", "Повтор пароля прибора:", true);

    auto* buttons = new QDialogButtonBox(this);
    btOK = buttons->addButton(QStringLiteral("ОК"), QDialogButtonBox::AcceptRole);
    btOK->setObjectName(QStringLiteral("btOK"));
    btCancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void TfmChangePassword::showEvent(QShowEvent* event)
{
    // Without settings the three login fields start empty.
    const QString login = settings_ ? settings_->serviceLogin : QString();
    // The new login and its repeat start equal to the old one, so a user who changes only a
    // password need not retype them.
    for (QLineEdit* e : {edOldLogin, edNewLogin1, edNewLogin2})
        e->setText(login);
    for (QLineEdit* e : {edOldPassword, edNewPassword1, edNewPassword2, edOldHPass, edNewHPass1,
                         edNewHPass2})
        e->clear();
    QDialog::showEvent(event);
}

}  // namespace corvane
