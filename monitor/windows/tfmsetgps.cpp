#include "monitor/windows/tfmsetgps.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace corvane {

TfmSetGPS::TfmSetGPS(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSetGPS"));
    setWindowTitle(QStringLiteral("Настройки SAT"));
    auto* layout = new QVBoxLayout(this);
    cbTime = new QComboBox(this);
    cbTime->setObjectName(QStringLiteral("cbTime"));
    layout->addWidget(cbTime);
    spTime = new QSpinBox(this);
    spTime->setObjectName(QStringLiteral("spTime"));
    layout->addWidget(spTime);
    chContr1 = new QCheckBox(this);
    chContr1->setObjectName(QStringLiteral("chContr1"));
    layout->addWidget(chContr1);
    chContr2 = new QCheckBox(this);
    chContr2->setObjectName(QStringLiteral("chContr2"));
    layout->addWidget(chContr2);
    rb1 = new QRadioButton(this);
    rb1->setObjectName(QStringLiteral("rb1"));
    layout->addWidget(rb1);
    rb2 = new QRadioButton(this);
    rb2->setObjectName(QStringLiteral("rb2"));
    layout->addWidget(rb2);
    rbb1 = new QRadioButton(QStringLiteral("Все"), this);
    rbb1->setObjectName(QStringLiteral("rbb1"));
    layout->addWidget(rbb1);
    rbb2 = new QRadioButton(QStringLiteral("Только выделенные"), this);
    rbb2->setObjectName(QStringLiteral("rbb2"));
    layout->addWidget(rbb2);
    chPolygons = new QCheckBox(this);
    chPolygons->setObjectName(QStringLiteral("chPolygons"));
    layout->addWidget(chPolygons);
}

}  // namespace corvane
