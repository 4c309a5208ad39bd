/*
 * Stacks the fuel gauge over the tank buttons in one column without margins and adds that column
 * to the row of the instruments frame.
 */
#include "analysis/windows/fuel_column.h"

#include "analysis/windows/fuel_gauge.h"
#include "analysis/windows/tank_buttons.h"
#include "monitor/windows/instruments_frame.h"

#include <QBoxLayout>
#include <QFrame>

namespace corvane {

FuelColumn::FuelColumn(QFrame& frame) : QWidget(&frame)
{
    setObjectName(QStringLiteral("paFuel"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    gauge = new FuelGauge(this);
    gauge->setFixedSize(180, 175);
    tanks = new TankButtons(this);
    box->addWidget(gauge, 0, Qt::AlignHCenter);
    box->addWidget(tanks, 0, Qt::AlignHCenter);
    // A frame without such a row still owns the column as its child.
    if (QBoxLayout* row = instrumentsRow(frame))
        row->addWidget(this);
}

}  // namespace corvane
