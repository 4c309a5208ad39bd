#pragma once
// Adding or editing a service-plan item ("Событие"): the object, the due
// date and/or the due odometer reading, the description. "Применить"
// closes with OK only when an object is chosen, a description is written
// and a condition holds; an odometer text that is not a positive whole
// number unticks its condition.
#include "monitor/service_plan.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace corvane {

class TfmAddPlan : public QDialog {
    Q_OBJECT
public:
    explicit TfmAddPlan(QWidget* parent = nullptr);

    QComboBox* cbObjects = nullptr;
    QCheckBox* chDate = nullptr;
    QDateEdit* dp = nullptr;
    QCheckBox* chKm = nullptr;
    QLineEdit* edKm = nullptr;
    QPlainTextEdit* Memo = nullptr;
    QPushButton* TeButton151 = nullptr;  // "Применить"
    QPushButton* TeButton1 = nullptr;    // "Закрыть"

    // The object rows: "id: name" and ", plate" when there is one.
    void setObjects(const QStringList& items);
    // For adding: nothing chosen, empty description, both conditions off,
    // the date picker on today.
    void resetForAdd(double today);
    // For editing: the item's values.
    void showItem(const PlanItem& item, double today);

    // "Применить": true (and accept) when the values make an item.
    bool TeButton151Click();
    // The values as an item (object, description, conditions, date, km).
    PlanItem value() const;

private:
    void syncEnabled();
};

}  // namespace corvane
