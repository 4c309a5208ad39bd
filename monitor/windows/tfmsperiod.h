#pragma once
// Putting an object on a schedule for a list of dates: the calendar, the
// sorted date list without repeats, and the minutes before the first and
// after the last planned point.
#include <QDate>
#include <QDialog>
#include <QVector>

class QCalendarWidget;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace corvane {

class TfmSPeriod : public QDialog {
    Q_OBJECT
public:
    explicit TfmSPeriod(QWidget* parent = nullptr);

    QCalendarWidget* cal = nullptr;
    QListWidget* lbList = nullptr;
    QPushButton* AdvGlowButton1 = nullptr;  // "Добавить дату в список"
    QPushButton* AdvGlowButton2 = nullptr;  // "Удалить дату из списка"
    QPushButton* btOk = nullptr;
    QPushButton* btCancel = nullptr;
    QSpinBox* spTime1 = nullptr;
    QSpinBox* spTime2 = nullptr;

    // The calendar's selected date into the list (not twice, sorted).
    void put_dt();
    void removeSelected();
    // A double click on the calendar adds its date unless it is today.
    void calDblClick(const QDate& today);
    QVector<QDate> dates() const;
    void clearDates();

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace corvane
