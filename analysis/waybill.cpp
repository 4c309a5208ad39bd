/*
 * Keeps the remembered lines in a cp1251 file and derives a waybill's values from the report rows.
 * waybillValues() sets placeholders first and returns them when there are no rows; otherwise it
 * takes times, distance and trips from the rows and asks the database for the kilometres driven
 * before departure.
 */
#include "analysis/waybill.h"

#include "monitor/point_texts.h"
#include "shell/cp1251.h"
#include "shell/numtext.h"

#include <QFile>
#include <QSaveFile>

#include <cmath>

namespace corvane {

TravelLines readTravelFile(const QString& path)
{
    TravelLines out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QStringList lines = fromCp1251(f.readAll()).split(QStringLiteral("\r\n"));
    // The writer ends each line with CRLF, so the split yields an empty eighth piece, which the
    // bound drops.
    for (int i = 0; i < kTravelLines && i < lines.size(); ++i)
        out[size_t(i)] = lines[i];
    return out;
}

bool writeTravelFile(const QString& path, const TravelLines& lines, QString* error)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    QByteArray bytes;
    for (const QString& l : lines)
        bytes += toCp1251(l) + "\r\n";
    // The result needs no check here: QSaveFile remembers a write error and commit() then fails.
    f.write(bytes);
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

std::vector<WaybillTrip> waybillTrips(const std::vector<rep1Row>& rows)
{
    std::vector<WaybillTrip> out;
    // Mileage is a running total, so a trip is the difference of two neighbours: rows at 0, 12.5
    // and 20 give trips 1 and 2 of 12.5 and 7.5 km. Fewer than two rows give none.
    for (size_t i = 1; i < rows.size(); ++i)
        out.push_back({int(i), rows[i - 1].name + QStringLiteral(" - ") + rows[i].name,
                       okr2(2, rows[i].mileage - rows[i - 1].mileage)});
    return out;
}

qint32 waybillFuel(qint32 sensorFuelUsed, qint32 totalFuelUsed)
{
    return sensorFuelUsed >= 1 ? sensorFuelUsed : totalFuelUsed;
}

QString returnReading(const QString& departure, double mileage)
{
    bool ok = false;
    const double d = parseDouble(departure.trimmed(), &ok);
    if (!ok)
        return {};
    return NumText(okr2(1, d + okr2(2, mileage)));
}

WaybillValues waybillValues(QSqlDatabase& db, const WaybillRequest& r)
{
    WaybillValues v;
    v.ed67 = QString::number(waybillFuel(r.sensorFuelUsed, r.totalFuelUsed));
    const double d1 = std::trunc(r.period.date1);
    const double d2 = std::trunc(r.period.date2);
    // Times of day are cut off before comparing, so a period within one day shows a single date.
    v.ed9 = DateTimeToStr(d1) + (d2 != d1 ? QStringLiteral(" - ") + DateTimeToStr(d2) : QString());
    v.ed8 = r.object.name;
    v.ed391 = r.object.gos_number;
    QStringList drivers;
    for (const driv& d : r.object.drivers)
        if (d.selected)
            drivers << d.name;
    v.ed392 = drivers.join(QStringLiteral(", "));

    v.ed39 = QStringLiteral("0");
    v.ed92 = QStringLiteral("0");
    v.ed381 = QStringLiteral("0");
    v.ed60 = QStringLiteral("---");
    v.ed69 = QStringLiteral("---");
    if (r.rows.empty())
        return v;
    const double first = displayTime(r.rows.front().start, r.rule);
    const double last = displayTime(r.rows.back().start, r.rule);
    v.ed60 = TimeToStr(first);
    v.ed69 = TimeToStr(last);
    // The departure odometer: the base reading plus the distance from the
    // base moment to the departure.
    MileageQuery m = r.mileage;
    m.idObj = r.object.id_obj;
    m.applyTz = true;
    m.tzOffset = r.rule.tzOffset;
    m.seasonalTime = r.rule.seasonalTime;
    m.t1 = r.object.prtm1;
    m.t2 = first;
    probeg_result km;
    double departure = r.object.prkm1;
    // With no base moment, a departure not later than it, or a failed query, the reading stays at
    // the base figure prkm1.
    if (r.object.prtm1 > 0 && first > r.object.prtm1 && calc_probeg(db, m, km))
        departure += okr2(1, km.km);
    v.ed39 = NumText(departure);
    // The last row's running total is the distance of the whole report.
    const double mileage = r.rows.back().mileage;
    v.ed92 = NumText(okr2(1, mileage + departure));
    v.ed381 = NumText(okr2(2, mileage));
    v.trips = waybillTrips(r.rows);
    return v;
}

}  // namespace corvane
