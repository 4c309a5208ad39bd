#include "shell/windows/tfmautorize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace corvane {

TfmAutorize::TfmAutorize(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAutorize"));
    setWindowTitle(QStringLiteral("Авторизация"));
    auto* layout = new QVBoxLayout(this);
    cbLogins = new QComboBox(this);
    cbLogins->setObjectName(QStringLiteral("cbLogins"));
    layout->addWidget(cbLogins);
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    layout->addWidget(edPassword);
    chRepair = new QCheckBox(QStringLiteral("Проверка и ремонт таблиц базы данных"), this);
    chRepair->setObjectName(QStringLiteral("chRepair"));
    layout->addWidget(chRepair);
}

}  // namespace corvane
