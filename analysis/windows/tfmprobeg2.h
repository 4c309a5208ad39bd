#pragma once
// "Перерасчет пробега по объектам": the odometers of the ticked objects
// recomputed from their stored positions. One row per object (group,
// number, name, mileage, last calculation), ticked when the object is
// active; three buttons tick all, none or invert; "Пересчитать" recomputes
// every ticked row (a recalculation never lowers the odometer), stores the
// snapshots and ends with the service-plan reminder. The planner runs the
// same without the button panel (runForPlanner).
#include "analysis/mileage.h"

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
    virtual QSqlDatabase mileageDatabase() = 0;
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
    // AdvGlowButton2Click: the ticked rows recomputed and stored. A
    // failure stops the run (the host shows it); false with *error then.
    bool recalculate(QString* error = nullptr);
    // The planner's silent run: the active objects, no button panel.
    bool runForPlanner(QString* error);

    QFrame* pa = nullptr;  // the button panel
    QTreeWidget* lvObjects = nullptr;
    QToolButton* btAll = nullptr;
    QToolButton* btNone = nullptr;
    QToolButton* btInvert = nullptr;
    QPushButton* AdvGlowButton2 = nullptr;
    QFrame* paWait = nullptr;
    QProgressBar* pbWait = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void paintRow(int row);

    MileageHost* host_ = nullptr;
};

}  // namespace corvane
