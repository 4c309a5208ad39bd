#pragma once
// The header block that reports 3 and 4 write above their grids (and into
// reportHeaderLines): the period line, the object line, the drivers line
// when a driver is ticked, an empty line, the three signal-loss counts and
// an empty line. The texts are the named texts of each report.
#include "analysis/report_period.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane {

// The named texts (restr numbers) of one report's header block.
struct HeaderTextIds {
    int period, object, objectTail, driver, drivers;
    int gsm, gsmUnit, sat, satUnit, power, powerUnit;
};
// Report 3 (restr565..575) and report 4 (restr579, 581..590).
HeaderTextIds report3HeaderTexts();
HeaderTextIds report4HeaderTexts();

struct HeaderObject {
    qint32 idObj = 0;
    QString name;
    QString gosNumber;
};

// Messages of the object in the period: with online = 0 (GSM), with code
// 118 (SAT) and with code 112 or 114 (power).
struct SignalLosses {
    qint64 gsm = 0;
    qint64 sat = 0;
    qint64 power = 0;
};

// The lines of the block. `start` and `end` are the local period moments.
QStringList reportHeaderBlock(const HeaderTextIds& texts, double start, double end, const HeaderObject& object,
                              const QStringList& tickedDrivers, const SignalLosses& losses);

// The counts over every message of the object in the period (one query).
// None, with *error, when the query fails.
std::optional<SignalLosses> countSignalLosses(QSqlDatabase& db, DataSource source, qint32 idObj,
                                              const PeriodBounds& bounds, QString* error = nullptr);

}  // namespace corvane
