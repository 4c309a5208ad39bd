#pragma once
// Completing a service-plan item ("Завершить событие"): the item shown read
// only, the odometer at completion, and the completion date and time,
// which must be later than the time the item was added.
#include "monitor/service_plan.h"

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;

namespace corvane {

class TfmPlanComplete : public QDialog {
    Q_OBJECT
public:
    explicit TfmPlanComplete(QWidget* parent = nullptr);

    QLineEdit* edTimes = nullptr;
    QLineEdit* edObj = nullptr;
    QCheckBox* chDate = nullptr;
    QLineEdit* edDates = nullptr;
    QCheckBox* chKm = nullptr;
    QLineEdit* edDistances = nullptr;
    QPlainTextEdit* edDescriptions = nullptr;
    QLineEdit* edProbeg = nullptr;
    QDateEdit* dtComplete = nullptr;
    QTimeEdit* tmComplete = nullptr;
    QPushButton* TeButton151 = nullptr;  // "Завершить"
    QPushButton* TeButton1 = nullptr;    // "Отмена"

    // objectText: "id: \"name\" (plate)"; odometer: the object's reading.
    void setup(const PlanItem& item, const QString& objectText, double odometer, double now);
    // The chosen completion moment.
    double completion() const;
    qint64 probeg() const { return probeg_; }
    // "Завершить": true (and accept) when later than the time added.
    bool TeButton151Click();

private:
    double added_ = 0;
    qint64 probeg_ = 0;
};

}  // namespace corvane
