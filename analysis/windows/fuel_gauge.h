#pragma once
// The fuel gauge of the main window (`FuelLevel`): a dial from 0 to the
// capacity shown, the needle at the latest level, the consumption text in
// the middle.
#include "analysis/fuel_level.h"

#include <QString>
#include <QWidget>

namespace corvane {

class FuelGauge : public QWidget {
    Q_OBJECT
public:
    explicit FuelGauge(QWidget* parent = nullptr);

    void setReading(const FuelGaugeReading& reading);
    const FuelGaugeReading& reading() const { return m_reading; }

    QSize sizeHint() const override { return QSize(140, 120); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FuelGaugeReading m_reading;
};

}  // namespace corvane
