#include "data/windows/tfmsprobj.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

TfmSprObj::TfmSprObj(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSprObj"));
    setWindowTitle(QStringLiteral("Справочник объектов"));
    auto* layout = new QVBoxLayout(this);
    btProg = new QPushButton(QStringLiteral("Программатор прибора"), this);
    btProg->setObjectName(QStringLiteral("btProg"));
    layout->addWidget(btProg);
    btSMS = new QPushButton(QStringLiteral("Настройка шаблона SMS-уведомлений"), this);
    btSMS->setObjectName(QStringLiteral("btSMS"));
    layout->addWidget(btSMS);
}

}  // namespace corvane
