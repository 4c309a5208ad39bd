#pragma once
// The control points in the running program: refresh_control_points starts
// the worker with copies of the settings, the connection and the tracked
// objects; its progress goes to panel 4 of the status bar, alarm 241 to the
// alarm list and, at its end, the names it found to the tracked objects'
// last positions and, when it raised alarms, the control-point events flag
// (Session::ctrlEventsChanged) that the plan timer turns into a reload of
// the alarm list. calc_control_points names the unnamed positions after the
// settlements directory in the settlements worker, with the processing box
// (its caption from the worker) and the controls locked until it answers;
// the break button and the program's close stop it.
#include "analysis/control_points_worker.h"
#include "analysis/settlement_points_worker.h"
#include "shell/seams.h"

#include <QObject>

#include <memory>

namespace corvane {

class App;
class DataModule;
class LongOperation;
class Objects;
class ZoomControl;

class ControlPointsWiring : public QObject, public AnalysisControlPoints {
public:
    ControlPointsWiring(App& app, Objects& objects, DataModule& data, ZoomControl* zoom);
    ~ControlPointsWiring() override;

    void refresh_control_points(bool onlyNew) override;
    void calc_control_points(QObject* context, SettlementPointsAsker* asker) override;
    bool calc_control_points_to_end() override;

    ControlPointsWorker worker;
    SettlementPointsWorker settlements;

    // The names of a finished run given to the tracked objects, paired by
    // id_obj; an object whose last position moved meanwhile keeps its own.
    static void writeBack(Objects& objects, const std::vector<CtrlObjectEntry>& entries);

private:
    void raiseAlarms(const QVector<qint32>& ids);

    App& app_;
    Objects& objects_;
    DataModule& data_;
    ZoomControl* zoom_;
    // The controls locked while the settlements computation runs.
    std::unique_ptr<LongOperation> operation_;
    // The running run wrote alarm 241; at its end the control-point events
    // flag is set.
    bool alarmRaised_ = false;
};

}  // namespace corvane
