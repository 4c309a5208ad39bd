#include "data/windows/tfmaddobject.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace corvane {

TfmAddObject::TfmAddObject(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAddObject"));
    setWindowTitle(QStringLiteral("Объект"));
    auto* layout = new QVBoxLayout(this);
    Label8 = new QLabel(QStringLiteral("IMEI:"), this);
    Label8->setObjectName(QStringLiteral("Label8"));
    layout->addWidget(Label8);
    edimei = new QLineEdit(this);
    edimei->setObjectName(QStringLiteral("edimei"));
    layout->addWidget(edimei);
    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    layout->addWidget(Label4);
    edImeis = new QLineEdit(this);
    edImeis->setObjectName(QStringLiteral("edImeis"));
    layout->addWidget(edImeis);
    Label11 = new QLabel(this);
    Label11->setObjectName(QStringLiteral("Label11"));
    layout->addWidget(Label11);
    edPass = new QLineEdit(this);
    edPass->setObjectName(QStringLiteral("edPass"));
    layout->addWidget(edPass);
    lbCount = new QLabel(this);
    lbCount->setObjectName(QStringLiteral("lbCount"));
    layout->addWidget(lbCount);
    edCount = new QLineEdit(this);
    edCount->setObjectName(QStringLiteral("edCount"));
    layout->addWidget(edCount);
}

}  // namespace corvane
