#pragma once
// "Перерасчет пробега по объектам": the odometers of the ticked objects
// recomputed from their stored positions. One row per object (group,
// number, name, mileage, last calculation), ticked when the object is
// active; three buttons tick all, none or invert; "Пересчитать" recomputes
// every ticked row (a recalculation never lowers the odometer), stores the
// snapshots and ends with the service-plan reminder. The planner runs the
// same without the button panel (runForPlanner).
//
// Each ticked object is recalculated and written by the window's store off
// the main thread, one object per request; the row and the object follow
// its answer, and the next object is asked for then.
#include "analysis/mileage.h"
#include "analysis/odometer_store.h"
#include "data/connection.h"

#include <QDialog>
#include <QHash>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace corvane {

class MileageHost {
public:
    virtual ~MileageHost() = default;
    virtual Objects& mileageObjects() = 0;
    // The parameters the window's store opens its connection with.
    virtual ConnectionParams mileageConnection() = 0;
    // The query of one object (data source, tzOffset, the filter in force).
    virtual MileageQuery mileageQuery(const obj& o) = 0;
    // The group names by id.
    virtual QHash<qint32, QString> groupNames() = 0;
    // The object at `index` of allObjects got a new mileage (the directory
    // list shows it).
    virtual void mileageChanged(int index) = 0;
    virtual void vplan() = 0;
    virtual void mileageFailed(const QString& text) = 0;
};

class TfmProbeg2 : public QDialog {
    Q_OBJECT
public:
    explicit TfmProbeg2(QWidget* parent = nullptr);

    void setHost(MileageHost* host) { host_ = host; }

    // FormShow: the rows of allObjects.
    void fillRows();
    // The three small buttons by their tag: 0 all, 1 none, 2 invert.
    void checkButtonClick(int tag);
    // AdvGlowButton2Click: the run over the ticked rows started; it ends
    // with recalculationFinished (the button waits meanwhile).
    void startRecalculation();
    bool running() const { return ticket_ != 0; }
    // The run, waited for: the ticked rows recomputed and stored. A failure
    // stops the run (the host shows it); false with *error then. False too
    // when the wait gave up because the program is ending.
    bool recalculate(QString* error = nullptr);
    // The planner's silent run: the active objects, no button panel. The
    // planner runs its tasks one after the other and takes this one's
    // outcome before it goes on, so this waits (see recalculate).
    bool runForPlanner(QString* error);

    QFrame* pa = nullptr;  // the button panel
    QTreeWidget* lvObjects = nullptr;
    QToolButton* btAll = nullptr;
    QToolButton* btNone = nullptr;
    QToolButton* btInvert = nullptr;
    QPushButton* AdvGlowButton2 = nullptr;
    QFrame* paWait = nullptr;
    QProgressBar* pbWait = nullptr;

signals:
    // The run ended: every ticked row done, or stopped by a failure
    // (`error`), or given up because the program is ending.
    void recalculationFinished(bool ok, const QString& error);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void paintRow(int row);
    // The next ticked row asked for, or the run ended.
    void askNext();
    void recalculated(quint64 ticket, const MileageOutcome& outcome);
    void fail(const QString& error);
    void finish();

    MileageHost* host_ = nullptr;
    OdometerStore store_;
    quint64 ticket_ = 0;  // the row's answer awaited; 0: no run
    int row_ = -1;        // the row asked for
    qint32 askedId_ = 0;  // its object
    QString askedName_;
    bool ok_ = true;
    QString failure_;
};

}  // namespace corvane
