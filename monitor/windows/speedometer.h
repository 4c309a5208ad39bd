#pragma once
// The speedometer of the instruments panel (`speedometer`, 180 x 180): a
// dial of 270 degrees from 0 to its maximum with a scale, the needle at the
// value and the value written as "0000" under the hub.
#include <QString>
#include <QWidget>

namespace corvane {

class Speedometer : public QWidget {
    Q_OBJECT
public:
    explicit Speedometer(QWidget* parent = nullptr);

    void setReading(int maximum, int value, const QString& unit);
    int maximum() const { return maximum_; }
    int value() const { return value_; }
    // The unit written on the dial.
    const QString& unit() const { return unit_; }
    // The value as the dial writes it: four digits.
    QString valueText() const;

    QSize sizeHint() const override { return QSize(180, 180); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int maximum_ = 200;
    int value_ = 0;
    QString unit_;
};

}  // namespace corvane
