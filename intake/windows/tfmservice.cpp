/*
 * Collects the login and password of a service. The demo button overwrites both fields, the apply
 * button reports a ticked chCab through the onNoPersonalAccount callback and then accepts, and the
 * cancel button rejects. The dialog does not store the login and password itself; they remain in
 * the public edits after it closes.
 */
#include "intake/windows/tfmservice.h"

#include "shell/options_sources.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

TfmService::TfmService(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmService"));
    setWindowTitle(QStringLiteral("Параметры авотризации на сервисе \"Tarvisk\""));
    auto* layout = new QVBoxLayout(this);
    lbLogin = new QLabel(QStringLiteral("Login Логин (авторизация):"), this);
    lbLogin->setObjectName(QStringLiteral("lbLogin"));
    layout->addWidget(lbLogin);
    edLogin = new QLineEdit(this);
    edLogin->setObjectName(QStringLiteral("edLogin"));
    layout->addWidget(edLogin);
    lbPassword = new QLabel(QStringLiteral("Password Пароль (авторизация):"), this);
    lbPassword->setObjectName(QStringLiteral("lbPassword"));
    layout->addWidget(lbPassword);
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    layout->addWidget(edPassword);
    chCab = new QCheckBox(QStringLiteral("Не использовать авторизацию через личный кабинет"), this);
    chCab->setObjectName(QStringLiteral("chCab"));
    layout->addWidget(chCab);
    btDemo = new QPushButton(QStringLiteral("Вставить параметры авторизации демо-группы"), this);
    btDemo->setObjectName(QStringLiteral("btDemo"));
    layout->addWidget(btDemo);
    connect(btDemo, &QPushButton::clicked, this, &TfmService::btDemoClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btApply = new QPushButton(QStringLiteral("Применить"), this);
    btApply->setObjectName(QStringLiteral("btApply"));
    btApply->setDefault(true);
    buttons->addWidget(btApply);
    AdvGlowButton1 = new QPushButton(QStringLiteral("Отмена"), this);
    AdvGlowButton1->setObjectName(QStringLiteral("AdvGlowButton1"));
    buttons->addWidget(AdvGlowButton1);
    layout->addLayout(buttons);
    // Enter confirms from any field; the demo button must not take it.
    btDemo->setAutoDefault(false);
    // An auto-default button takes over Enter while it has the focus. With this off, Enter applies
    // even when the focus is on the cancel button, which then needs Space or the mouse.
    AdvGlowButton1->setAutoDefault(false);
    connect(btApply, &QPushButton::clicked, this, &TfmService::btApplyClick);
    connect(AdvGlowButton1, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmService::showEvent(QShowEvent* event)
{
    // The widgets outlive a showing, so an old tick is cleared here; otherwise btApplyClick would
    // call the callback again without a new decision by the user.
    chCab->setChecked(false);
    QDialog::showEvent(event);
}

void TfmService::btDemoClick()
{
    // setText replaces whatever was typed before, and nothing is accepted until the apply button
    // is pressed.
    edLogin->setText(QString::fromLatin1(kDemoLogin));
    edPassword->setText(QString::fromLatin1(kDemoPassword));
}

void TfmService::btApplyClick()
{
    // The callback runs before accept, so the caller's change is complete when the dialog reports
    // its result. The second test is needed because calling an empty std::function throws. An
    // unticked box calls nothing, so this dialog never turns the personal account on.
    if (chCab->isChecked() && onNoPersonalAccount)
        onNoPersonalAccount();
    accept();
}

}  // namespace corvane
