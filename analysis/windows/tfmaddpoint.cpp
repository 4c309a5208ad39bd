#include "analysis/windows/tfmaddpoint.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace corvane {

TfmAddPoint::TfmAddPoint(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAddPoint"));
    setWindowTitle(QStringLiteral("Точка калибровки"));
    auto* layout = new QVBoxLayout(this);
    lbUE = new QLabel(QStringLiteral("Значение в у.е. датчика:"), this);
    lbUE->setObjectName(QStringLiteral("lbUE"));
    layout->addWidget(lbUE);
    edUE = new QLineEdit(this);
    edUE->setObjectName(QStringLiteral("edUE"));
    layout->addWidget(edUE);
    lbLitres = new QLabel(QStringLiteral("Значение в литрах:"), this);
    lbLitres->setObjectName(QStringLiteral("lbLitres"));
    layout->addWidget(lbLitres);
    edLitres = new QLineEdit(this);
    edLitres->setObjectName(QStringLiteral("edLitres"));
    layout->addWidget(edLitres);
}

}  // namespace corvane
