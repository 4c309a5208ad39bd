#include "intake/windows/tfmservice.h"

#include <QCheckBox>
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
}

}  // namespace corvane
