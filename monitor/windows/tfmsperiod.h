#pragma once
// Putting an object on a schedule for a list of dates: the calendar, the
// sorted date list without repeats, and the minutes before the first and
// after the last planned point. A date is added by its button, by a double
// click on the calendar (not today) and by dragging it from the calendar
// onto the list, which takes drops from the calendar only.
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

    // The drag of a calendar date: its data type, whether the list takes a
    // drop from `source` (the calendar or one of its parts only), and the
    // drop itself (the calendar's selected date, as the button adds it).
    static QString dateMimeType();
    bool acceptsDropFrom(const QObject* source) const;
    void dropOnList();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startDateDrag();
    QPoint pressPos_;
    bool pressed_ = false;
};

}  // namespace corvane
