#pragma once
#include <functional>
// The page "Движение объектов" of the schedule panel: the open runs
// (lvSchedule, row k is entry k of activeRuns), the planned points of the
// selected run in their status colours (lvPoints), putting an object on a
// schedule and taking it off, the point list's refresh and the
// acknowledgement of a point. The runs and the put-on dialog's schedules
// are read on a worker: the page says that it reads, and why its lists are
// not filled while a table another workstation holds keeps them.
#include "monitor/windows/tfmaddtoschedule.h"

#include <QDate>
#include <QPointer>
#include <QVector>
#include <QWidget>

class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace corvane {

class ScheduleRunsControl;
class TfmSPeriod;
class TfmStopSchedule;
class TfmTimePoint;

// What the page needs from the program around it.
class RunsPageHost {
public:
    virtual ~RunsPageHost() = default;
    virtual QString login() = 0;
    virtual bool timesAllowed() = 0;           // the right to correct the times
    virtual QStringList objectCaptions() = 0;  // "id: name" in tree order
    virtual double now() = 0;                  // local date and time
    virtual void completed(const QString& what) = 0;  // the "done" balloon
    virtual void failed(const QString& what) = 0;     // an error balloon
    // The check of the points (on demand); false when none was started
    // (nothing to check). The button that started it waits for its end.
    virtual bool startCheck() = 0;
};

// The put-on choice.
struct PutOnChoice {
    qint32 objectId = 0;
    QString objectCaption;
    qint64 scheduleId = 0;
    QString scheduleName;
    double startValue = 0;
    double stopValue = 0;
    bool byPeriod = false;
    QVector<QDate> dates;
};

// The questions the commands ask: the dialogs in the program, answers in tests.
class RunsAsk {
public:
    virtual ~RunsAsk() = default;
    virtual bool askPutOn(PutOnChoice& c, const QStringList& objects, const QVector<ScheduleGroupChoice>& groups,
                          bool timesAllowed, double now) = 0;
    virtual bool askTakeOff(double base, bool timesAllowed, double* stop) = 0;
    virtual bool askComment(QString* text) = 0;
    virtual bool askPassTime(double* when) = 0;
};

struct RunsDialogs : RunsAsk {
    QPointer<TfmAddToSchedule> add;
    QPointer<TfmSPeriod> period;
    QPointer<TfmStopSchedule> stop;
    // The comment dialog, which the geo windows own: true with the text on OK.
    std::function<bool(QString*)> comment;
    QPointer<TfmTimePoint> time;
    bool askPutOn(PutOnChoice& c, const QStringList& objects, const QVector<ScheduleGroupChoice>& groups,
                  bool timesAllowed, double now) override;
    bool askTakeOff(double base, bool timesAllowed, double* stop) override;
    bool askComment(QString* text) override;
    bool askPassTime(double* when) override;
};

class ScheduleRunsPage : public QWidget {
    Q_OBJECT
public:
    ScheduleRunsPage(ScheduleRunsControl& control, RunsPageHost& host, QWidget* parent = nullptr);

    void setAsk(RunsAsk* ask) { ask_ = ask ? ask : &dialogs_; }
    RunsDialogs& dialogs() { return dialogs_; }

    QPushButton* AdvGlowButton3 = nullptr;   // put on
    QPushButton* AdvGlowButton4 = nullptr;   // take off
    QPushButton* AdvGlowButton42 = nullptr;  // "Обновить список точек"
    QPushButton* btKvitPoint = nullptr;
    QPushButton* btGraph = nullptr;  // "Положение объектов на линии"
    QMenu* pmKvitPoint = nullptr;
    QTreeWidget* lvSchedule = nullptr;
    QTreeWidget* lvPoints = nullptr;
    // Over the lists: "reading", or why they are not filled.
    QLabel* lbRead = nullptr;

    void refresh_active_schedule();
    void lvScheduleClick();
    // Reads the schedules, then asks the put-on dialog.
    void AdvGlowButton3Click();
    void AdvGlowButton4Click();
    void AdvGlowButton42Click();
    void kvit_point(int mode);

    // The run of the selected row of lvSchedule, -1 without one.
    int selectedRun() const;
    // The end of a check: the buttons enabled again.
    void checkEnded();

protected:
    // A put-on still reading its schedules when the page goes asks nothing.
    void hideEvent(QHideEvent* event) override;

private:
    // The put-on dialog over the schedules read.
    void putOn(const QVector<ScheduleGroupChoice>& choices);
    // After a command: the runs read again, then the check of the points
    // (`button` waits for its end) or the point list as it is.
    void rebuildAndCheck(QPushButton* button);

    ScheduleRunsControl& control_;
    RunsPageHost& host_;
    RunsDialogs dialogs_;
    RunsAsk* ask_ = &dialogs_;
    class ReadNote* note_ = nullptr;
};

}  // namespace corvane
