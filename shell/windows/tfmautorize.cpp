/*
 * Asks for a user and a password, and closes as accepted once Users confirms that the two match.
 * The position in cbLogins is itself the user index handed to Users, so the list must keep the
 * order of Users::logins(). It is filled on construction and again at each grantsRefreshed. Both
 * pointers may be null: without users the list stays empty and OK accepts nothing, without a
 * balloon a refusal shows no message.
 */
#include "shell/windows/tfmautorize.h"

#include "shell/message_balloon.h"
#include "shell/users.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

TfmAutorize::TfmAutorize(Users* users, MessageBalloon* balloon, QWidget* parent)
    : QDialog(parent), users_(users), balloon_(balloon)
{
    setObjectName(QStringLiteral("fmAutorize"));
    setWindowTitle(QStringLiteral("Авторизация"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    cbLogins = new QComboBox(this);
    cbLogins->setObjectName(QStringLiteral("cbLogins"));
    cbLogins->setMinimumWidth(220);
    form->addRow(QStringLiteral("Пользователь:"), cbLogins);
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    edPassword->setMaxLength(kLoginLength);
    form->addRow(QStringLiteral("Пароль:"), edPassword);
    layout->addLayout(form);
    chRepair = new QCheckBox(QStringLiteral("Проверка и ремонт таблиц базы данных"), this);
    chRepair->setObjectName(QStringLiteral("chRepair"));
    layout->addWidget(chRepair);

    auto* buttons = new QDialogButtonBox(this);
    // The role does not close the dialog: the box's accepted signal is left unconnected, so OK has
    // to pass through btOKClick.
    btOK = buttons->addButton(QStringLiteral("ОК"), QDialogButtonBox::AcceptRole);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setDefault(true);
    btCancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    layout->addWidget(buttons);

    // Enter in the list or the password field goes to the default button (OK);
    // Escape rejects the dialog.
    connect(btOK, &QPushButton::clicked, this, &TfmAutorize::btOKClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    if (users_) {
        connect(users_, &Users::grantsRefreshed, this, &TfmAutorize::fillLogins);
        fillLogins();
    }
}

// Gives -1 while the list is empty.
int TfmAutorize::selectedUser() const
{
    return cbLogins->currentIndex();
}

void TfmAutorize::selectUser(int index)
{
    // An index outside the list selects entry 0: with three logins, both 5 and -1 give 0. On an
    // empty list nothing becomes selected.
    cbLogins->setCurrentIndex(index >= 0 && index < cbLogins->count() ? index : 0);
}

void TfmAutorize::fillLogins()
{
    // The user chosen stays chosen when the list is refilled (a language
    // switch renames the administrator).
    const int chosen = cbLogins->currentIndex();
    cbLogins->clear();
    if (users_)
        cbLogins->addItems(users_->logins());
    // The choice is kept by position, not by name, and was read before clear() reset it to -1.
    // With position 2 chosen and only two logins left, entry 0 is selected.
    cbLogins->setCurrentIndex(chosen > 0 && chosen < cbLogins->count() ? chosen : 0);
}

void TfmAutorize::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    edPassword->setFocus();
}

void TfmAutorize::btOKClick()
{
    if (users_ && users_->passwordMatches(selectedUser(), edPassword->text())) {
        accept();
        return;
    }
    // A refusal leaves the typed password and the selected user as they were.
    if (balloon_)
        balloon_->ask(QString::fromUtf8(Users::kWrongPasswordTitle),
                      QString::fromUtf8(Users::kWrongPasswordText), BalloonKind::Error,
                      BalloonButtons::Ok);
}

}  // namespace corvane
