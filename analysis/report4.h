#pragma once
// Report 4 (fuel levels): every level reading (codes 4 and 6) of the
// selected object in the period, one per distinct local moment, with the
// litres of tank 1 and tank 2 and the board voltage of a both-tanks
// reading; the header block above it and the title of the fuel chart.
//
// The readings are kept as rows (FuelReading); the grid's texts are made
// from them in the fixed formats ("dd-mm-yyyy", "hh:mm:ss", whole litres
// or "---"), and the fills-and-drains computation and the fuel chart read
// the rows.
#include "analysis/report_grid.h"
#include "analysis/report_header.h"
#include "analysis/report_period.h"
#include "data/fuel_conversion.h"

#include <QColor>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <vector>

namespace corvane {

struct FuelReading {
    double stored = 0;  // the message's stored time
    double local = 0;   // as shown
    qint32 tank1 = 0;   // litres
    qint32 tank2 = 0;
    bool hasTank2 = false;
    bool hasVoltage = false;  // a both-tanks reading
    double voltage = 0;       // its supply voltage
    QString info;       // "U бортовое=...в" or "---"
};

struct Report4Request {
    DataSource source = kDefaultDataSource;
    HeaderObject object;
    QStringList tickedDrivers;
    ReportPeriod period;
    TimeRule rule;
    TankParams tank1;
    TankParams tank2;
};

struct Report4 {
    QStringList header;      // the header block
    QStringList chartTitle;  // restr580, the period, object and drivers lines
    std::vector<FuelReading> readings;
    QString error;           // the count query failed: no readings either
    bool ok() const { return error.isEmpty(); }
};

// The reading of one level message at local time `local`.
FuelReading fuelReading(int message, qint64 speed, qint64 satellite, const TankParams& tank1,
                        const TankParams& tank2);

// refresh_report4's work on a connection (any thread).
Report4 buildReport4(QSqlDatabase& db, const Report4Request& request);

// The chart title from the header block: restr580, then its period, object
// and (when there) drivers lines.
QStringList fuelChartTitle(const QStringList& header, bool withDrivers);

// The six cells of data row k (from 1).
QStringList report4Cells(int k, const FuelReading& r);
// The grid: the title row, then one row per reading (one empty row when
// there is none).
ReportGrid report4Grid(const std::vector<FuelReading>& readings);
// sgRep4DrawCell's background of a data cell outside column 0 (grid row
// from 1): odd rows RGB 219, 253, 254, even rows RGB 253, 253, 184.
QColor report4CellColour(int gridRow);
// edFuel's text of a reading: "<date time>- В баке<litres>литров".
QString fuelClickText(const FuelReading& r);

}  // namespace corvane
