#include "analysis/windows/tfmprobeg.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace corvane {

TfmProbeg::TfmProbeg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmProbeg"));
    setWindowTitle(QStringLiteral("Пробег"));
    auto* layout = new QVBoxLayout(this);
    dt1 = new QDateEdit(this);
    dt1->setObjectName(QStringLiteral("dt1"));
    dt1->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    layout->addWidget(dt1);
    tm1 = new QTimeEdit(this);
    tm1->setObjectName(QStringLiteral("tm1"));
    tm1->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    layout->addWidget(tm1);
    edPr1 = new QLineEdit(this);
    edPr1->setObjectName(QStringLiteral("edPr1"));
    layout->addWidget(edPr1);
    dt2 = new QDateEdit(this);
    dt2->setObjectName(QStringLiteral("dt2"));
    dt2->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    layout->addWidget(dt2);
    tm2 = new QTimeEdit(this);
    tm2->setObjectName(QStringLiteral("tm2"));
    tm2->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    layout->addWidget(tm2);
    edPr2 = new QLineEdit(this);
    edPr2->setObjectName(QStringLiteral("edPr2"));
    layout->addWidget(edPr2);
}

}  // namespace corvane
