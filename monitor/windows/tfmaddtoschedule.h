#pragma once
// Putting an object on a schedule: the objects of the main object tree, the
// schedules by group with their first and last point times, the start date
// and time (editable only with the right to correct them) suggested from
// the chosen schedule less `spTime` minutes, and the way to a list of dates
// (TfmSPeriod).
#include "monitor/schedule_choice.h"

#include <QDialog>
#include <QStringList>
#include <QVector>

#include <functional>

class QDateEdit;
class QPushButton;
class QSpinBox;
class QTimeEdit;
class QTreeWidget;

namespace corvane {

class TfmSPeriod;

class TfmAddToSchedule : public QDialog {
    Q_OBJECT
public:
    explicit TfmAddToSchedule(QWidget* parent = nullptr);

    // Fills the lists; the pickers are enabled only when timesAllowed. The
    // period dialog's date list is emptied.
    void setup(const QStringList& objectCaptions, const QVector<ScheduleGroupChoice>& groups, bool timesAllowed,
               double now, TfmSPeriod* period);

    QTreeWidget* cbObject = nullptr;
    QTreeWidget* cbSchedule = nullptr;
    QDateEdit* dtDate = nullptr;
    QTimeEdit* dtTime = nullptr;
    QSpinBox* spTime = nullptr;
    QPushButton* TeButton1 = nullptr;       // OK
    QPushButton* TeButton2 = nullptr;       // Отмена
    QPushButton* AdvGlowButton1 = nullptr;  // for a period

    void cbScheduleClick();
    void TeButton1Click();
    void AdvGlowButton1Click();

    // The period dialog shown modally; true on its OK. Tests answer it.
    std::function<bool(TfmSPeriod&)> askPeriod;

    // Results.
    qint32 objectId = 0;
    QString objectCaption;
    ScheduleChoice schedule;
    double startValue = 0;  // date and time; for a period a time of day
    double stopValue = 0;   // for a period: a time of day
    bool byPeriod = false;  // the period dialog was confirmed with dates

private:
    bool takeChoice();
    double now_ = 0;
    TfmSPeriod* period_ = nullptr;
    QVector<ScheduleChoice> schedulesByItem_;
};

}  // namespace corvane
