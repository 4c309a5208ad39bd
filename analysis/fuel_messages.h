#pragma once
// The raw fuel-sensor messages of an object (codes 4 and 6) as the list of
// `fmPointsFuel` shows them, and the supply texts of a both-tanks message.
#include "shell/data_source.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <vector>

namespace corvane {

// "(Питание прибора:12 в. Чувств.входа:5 в. U бортовое=13.2в)": 12 в with
// bit 7 of the low byte of `satellite`, else 24 в; 5 в with bit 6, else
// 10 в; the voltage by supply_voltage in its shortest decimal form.
QString supplyText(qint64 satellite);
// "U бортовое=13.2в" (report 4's information column).
QString boardVoltageText(qint64 satellite);

// One row of the list.
struct rcc {
    qint32 number = 0;
    double time = 0;   // stored time less tzOffset (no daylight correction)
    qint32 tank1 = 0;  // raw values
    qint32 tank2 = -1; // -1: no tank 2
    QString info;
};

// A row from a level message: code 4 has tank 1 only and "---"; code 6
// splits `speed` and carries the supply text.
rcc rccOf(int message, qint64 speed, qint64 satellite);

enum class FuelSortOrder { None, Ascending, Descending };

// Sorts by the raw value of tank 1 or 2 (a row without tank 2 counts as
// -1); None leaves the rows as they are (newest first).
void sortFuelRows(std::vector<rcc>& rows, FuelSortOrder order, int tank);

// The five cells of a row: number, "dd-mm-yyyy hh:mm:ss", tank 1, tank 2
// or "---", information.
QStringList rccCells(const rcc& row);

// The level messages of the object between the stored moments b1 and b2
// (both included), newest first, numbered from their count down to 1. A
// query that fails gives none (and *error).
std::vector<rcc> readFuelSensorMessages(QSqlDatabase& db, DataSource source, qint32 idObj, double b1, double b2,
                                        double tzOffset, QString* error = nullptr);

}  // namespace corvane
