#pragma once
// Control points after the settlements directory (calc_control_points):
// positions without a control point ("-" or "NOP") get the name of the
// nearest settlement within the capture box around them (the box measured
// at the pass's first position, about twice the radius wide and high, so a
// settlement up to the box corner is taken), as region + "\" + city, with
// the distance in metres. Ties go to the first settlement in table order;
// "NOP" positions without one become "-" at the end of the pass. The
// settlements are read once and searched through a grid.
//
// It runs on the calling thread (in the program, the settlements worker:
// settlement_points_worker.h) and lets no events run. Every 100 positions
// it gives the caption "k/N" (mode 6: "k/N (pass/passes)"). It asks whether
// to stop after every position; a stop drops the names collected since the
// last batch and skips the final "-".
#include <QSqlDatabase>
#include <QString>
#include <QVector>

namespace corvane {

struct SettlementPointsJob {
    double radiusKm = 10;
    bool perObjectTables = false;  // mode 6: one pass per object's table
    QVector<qint32> objectIds;
    int flushAbove = 500;
};

class SettlementPointsSteps {
public:
    virtual ~SettlementPointsSteps() = default;
    // The processing box's caption, every 100 positions.
    virtual void caption(const QString& text) = 0;
    // Asked after every position.
    virtual bool breakRequested() = 0;
    virtual void report(const QString& line) = 0;
};

struct SettlementPointsOutcome {
    bool completed = false;
    bool interrupted = false;
    int candidates = 0;
    int named = 0;
    int batches = 0;
};

SettlementPointsOutcome calcSettlementPoints(QSqlDatabase db, const SettlementPointsJob& job,
                                             SettlementPointsSteps& steps);

}  // namespace corvane
