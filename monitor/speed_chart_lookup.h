#pragma once
// The speed chart click's lookup of the position a chart point stands for,
// read on a worker with a connection of its own: a table another
// workstation holds must not freeze the program while the dispatcher
// clicks the chart. Every lookup carries a ticket that its answer repeats,
// so the chart can tell the answer of an earlier click from the one it
// waits for. Lookups run in the order they were asked and every lookup is
// answered, queued to the thread of this object: with the place, with none
// when no position is within a second of the moment, or with the
// statement's or the connection's error. The destructor drops the lookups
// not yet started and waits for the one running (a held table's wait is
// cut by the worker).
#include "data/db_worker.h"
#include "monitor/speed_chart.h"

#include <QObject>
#include <QString>

namespace corvane {

class SpeedChartPlaceLookup : public QObject {
    Q_OBJECT
public:
    explicit SpeedChartPlaceLookup(QObject* parent = nullptr);
    ~SpeedChartPlaceLookup() override;

    // The position nearest to the local moment `local` of the object in
    // `lookup`. Answer: answered.
    quint64 find(const SpeedChartLookup& lookup, double local);

signals:
    // `found` false: no place (lon and lat are 0); `error` set when the
    // statement failed or the connection did not open.
    void answered(quint64 ticket, bool found, double lon, double lat, const QString& error);

private:
    quint64 lastTicket_ = 0;
    DbWorker worker_{QStringLiteral("speed_chart_lookup")};
};

}  // namespace corvane
