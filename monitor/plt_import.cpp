/*
 * Imports the points of a PLT track file into the position table of one object. importPlt checks
 * the header, then the connection, and reads line by line into a batch; each full batch, and the
 * rest at the end, goes through BatchWriter, which first drops points the table already held and
 * then inserts what is left. Every handled line ends up as stored, already present, skipped or
 * failed, and summary turns these counts and the way the import ended into a Russian message. The
 * steps object is optional and supplies the stop request and the message log.
 */
#include "monitor/plt_import.h"

#include "data/schema.h"
#include "data/sql_names.h"
#include "monitor/track_export.h"
#include "shell/daycount.h"
#include "shell/numtext.h"

#include <QMultiHash>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace corvane {
namespace {

struct PltRowTexts {
    QString date;  // yyyy-mm-dd
    QString time;  // hh:nn:ss
};

PltRowTexts rowTexts(double t)
{
    // The date comes from the rounded second, so a moment 0.1 s before midnight already belongs to
    // the next day.
    const qint64 secs = Round(t * 86400.0);
    const double day = std::floor(double(secs) / 86400.0);
    return {dec_date(day), timeText(t)};
}

// Two readings of one coordinate: the stored double and the file's.
bool sameDegrees(double a, double b)
{
    // A billionth of a degree is about 0.1 mm on the ground: enough to absorb rounding between the
    // file's text and the stored double, far too little to merge two places.
    return std::abs(a - b) < 1e-9;
}

// One writer serves one import. It must be created after the per-object table and before the first
// insert, because its constructor notes the highest id as the line between older rows and its own.
class BatchWriter {
public:
    BatchWriter(QSqlDatabase db, const PltImportTarget& target, PltImportSteps* steps)
        : db_(std::move(db)), target_(target), steps_(steps)
    {
        const double now = target.nowLocal;
        importMoment_ = dec_date(std::floor(now)) + QLatin1Char(' ') + timeText(now);
        // The rows the table held before this import: a point among them
        // is there already (an import run again) and is not stored twice.
        // Unknown when the table cannot be read; then nothing is stored,
        // since a point could not be told from one stored before.
        floor_ = lastId(&floorWhy_);
    }

    // Drops from `rows` the points the table held before the import (the
    // same object, moment and place of a position) and adds their number
    // to `present`. False with the reason when the check cannot be made:
    // the rows are then not to be stored.
    bool dropPresent(std::vector<PltPoint>& rows, int* present, QString* why)
    {
        if (rows.empty())
            return true;
        if (!floor_) {
            *why = floorWhy_;
            return false;
        }
        // An id of 0 means the table was empty, so there is nothing to compare with.
        if (*floor_ <= 0)
            return true;
        // The points needn't be in time order, so the range to read comes from the smallest and
        // largest moment of the batch.
        double first = rows.front().t, last = rows.front().t;
        for (const PltPoint& p : rows) {
            first = std::min(first, p.t);
            last = std::max(last, p.t);
        }
        const PltRowTexts from = rowTexts(first), to = rowTexts(last);
        QSqlQuery q(db_);
        q.setForwardOnly(true);
        if (target_.perObjectTable) {
            q.prepare(QStringLiteral("SELECT DATE_FORMAT(mtime, '%Y-%m-%d %H:%i:%s'), lat, lon FROM ") + table()
                      + QStringLiteral(" WHERE id <= ? AND message = 255 AND mtime BETWEEN ? AND ?"));
            // The id bound leaves out rows that this import stored in earlier batches. Two equal
            // points within one file are therefore both stored; only those from before the import
            // count as present.
            q.addBindValue(*floor_);
            q.addBindValue(from.date + QLatin1Char(' ') + from.time);
            q.addBindValue(to.date + QLatin1Char(' ') + to.time);
        } else {
            // The two columns are joined into the same text that rowTexts gives, since that text
            // is the key of the comparison. The range is by whole days, so rows outside the
            // batch's times are read too; they match no key and do no harm.
            q.prepare(QStringLiteral("SELECT CONCAT(DATE_FORMAT(date, '%Y-%m-%d'), ' ', TIME_FORMAT(time, '%H:%i:%s')), "
                                     "lat, lon FROM gps_coords WHERE id <= ? AND id_obj = ? AND message = 255 "
                                     "AND date BETWEEN ? AND ?"));
            q.addBindValue(*floor_);
            q.addBindValue(target_.idObj);
            q.addBindValue(from.date);
            q.addBindValue(to.date);
        }
        if (!q.exec()) {
            *why = q.lastError().text();
            return false;
        }
        // Several rows may share one second at different places, so a key must be able to hold
        // more than one pair of coordinates.
        QMultiHash<QString, std::pair<double, double>> held;
        while (q.next())
            held.insert(q.value(0).toString(), {q.value(1).toDouble(), q.value(2).toDouble()});
        // next() returns false both at the end and on an error. Taking a broken read for a
        // complete one would let points already in the table be stored again.
        if (q.lastError().isValid()) {  // the link dropped while reading
            *why = q.lastError().text();
            return false;
        }
        if (held.isEmpty())
            return true;
        const auto before = rows.size();
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [&](const PltPoint& p) {
                                      // A point is dropped when second, latitude and longitude all
                                      // agree. With a held row at 10:00:00, 50.1, 30.2, a point at
                                      // 10:00:00, 50.1, 30.3 is still stored.
                                      const PltRowTexts r = rowTexts(p.t);
                                      const auto [at, end] = held.equal_range(r.date + QLatin1Char(' ') + r.time);
                                      return std::any_of(at, end, [&](const std::pair<double, double>& ll) {
                                          return sameDegrees(ll.first, p.lat) && sameDegrees(ll.second, p.lon);
                                      });
                                  }),
                   rows.end());
        *present += int(before - rows.size());
        return true;
    }

    // Inserts the rows; returns the positions stored (the rest counted failed).
    std::vector<bool> insert(const std::vector<PltPoint>& rows, QString* why)
    {
        std::vector<bool> stored(rows.size(), false);
        if (rows.empty())
            return stored;
        // Must be read before the insert, since afterwards the new ids could not be told from the
        // old ones.
        const std::optional<qint64> before = lastId(nullptr);
        if (run(rows, 0, rows.size(), why)) {
            stored.assign(rows.size(), true);
            return stored;
        }
        // The tables are MyISAM: a refused multi-row INSERT keeps the rows
        // before the refused one. Those are counted by their new ids, and
        // the rest go one at a time, so only the refused rows are lost. A
        // stop asked meanwhile (a held table's wait cut at the program's
        // end) leaves the rest untried: each would wait for the table again.
        size_t kept = 0;
        // If the 21st of 50 rows is refused, 20 new rows are counted, the first 20 flags are set
        // and the loop goes on with the 21st by itself. The bounds keep the count within the batch
        // should other matching rows have arrived meanwhile.
        if (before)
            kept = std::min(rows.size(), size_t(std::max<qint64>(0, storedSince(*before))));
        for (size_t i = 0; i < kept; ++i)
            stored[i] = true;
        for (size_t i = kept; i < rows.size(); ++i) {
            // Rows left untried keep false and are counted as failed, with the reason of the last
            // refused insert.
            if (steps_ && steps_->stopAsked())
                break;
            stored[i] = run(rows, i, 1, why);
        }
        return stored;
    }

private:
    QString table() const
    {
        return target_.perObjectTable ? quoteIdentifier(perObjectTable(target_.idObj)) : QStringLiteral("gps_coords");
    }

    std::optional<qint64> lastId(QString* why)
    {
        QSqlQuery q(db_);
        // MAX over an empty table is NULL, which COALESCE turns into 0. So 0 means empty, while no
        // value means the table could not be read.
        if (!q.exec(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM ") + table()) || !q.next()) {
            if (why)
                *why = q.lastError().text();
            return std::nullopt;
        }
        return q.value(0).toLongLong();
    }

    // The rows of this import stored after id `after`.
    qint64 storedSince(qint64 after)
    {
        QSqlQuery q(db_);
        // These constants repeat what run writes into each row; if its tuple changes, this
        // condition must change with it, or kept rows are no longer counted.
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM ") + table()
                  + QStringLiteral(" WHERE id > ? AND id_obj = ? AND message = 255 AND satellite = 7 AND contr = 'NOP'"));
        q.addBindValue(after);
        q.addBindValue(target_.idObj);
        if (!q.exec() || !q.next())
            return 0;
        return q.value(0).toLongLong();
    }

    bool run(const std::vector<PltPoint>& rows, size_t from, size_t n, QString* why)
    {
        const bool perObject = target_.perObjectTable;
        QString sql = perObject ? QStringLiteral("INSERT INTO ") + quoteIdentifier(perObjectTable(target_.idObj))
                + QStringLiteral(" (id_obj,mtime,lat,lon,height,speed,message,satellite,contr,starter,online) VALUES ")
                                : QStringLiteral("INSERT INTO gps_coords (id_obj,datetime,date,time,lat,lon,height,speed,"
                                                 "message,satellite,contr,starter,online) VALUES ");
        // The question marks follow the column list: five per row in the per-object form, seven in
        // the common one, which adds the import moment and splits date from time. The binding loop
        // below must keep the same order and number, as values are matched by position across all
        // rows.
        const QString tuple = perObject ? QStringLiteral("(?,?,?,?,?,0,255,7,'NOP',0,1)")
                                        : QStringLiteral("(?,?,?,?,?,?,?,0,255,7,'NOP',0,1)");
        for (size_t i = 0; i < n; ++i) {
            if (i)
                sql += QLatin1Char(',');
            sql += tuple;
        }
        QSqlQuery q(db_);
        if (!q.prepare(sql)) {
            if (why)
                *why = q.lastError().text();
            return false;
        }
        for (size_t i = from; i < from + n; ++i) {
            const PltPoint& p = rows[i];
            const PltRowTexts r = rowTexts(p.t);
            q.addBindValue(target_.idObj);
            if (perObject) {
                q.addBindValue(r.date + QLatin1Char(' ') + r.time);
            } else {
                // `datetime` takes the moment of the import, the same for every row; the point's
                // own moment goes into `date` and `time`.
                q.addBindValue(importMoment_);
                q.addBindValue(r.date);
                q.addBindValue(r.time);
            }
            q.addBindValue(p.lat);
            q.addBindValue(p.lon);
            q.addBindValue(p.height);
        }
        if (!q.exec()) {
            if (why)
                *why = q.lastError().text();
            return false;
        }
        return true;
    }

    QSqlDatabase db_;
    PltImportTarget target_;
    PltImportSteps* steps_ = nullptr;
    QString importMoment_;
    // Without a value no row is stored, and floorWhy_ holds the reason.
    std::optional<qint64> floor_;
    QString floorWhy_;
};

}  // namespace

QString pltMessageText(const PltPoint& p)
{
    // The sign becomes a letter and the number is written without it: latitude -33.5 is S with
    // 33.5. Zero counts as N or E.
    return QStringLiteral(" ") + (p.lat >= 0 ? QStringLiteral("N") : QStringLiteral("S")) + NumText(std::abs(p.lat))
        + QStringLiteral(" ") + (p.lon >= 0 ? QStringLiteral("E") : QStringLiteral("W")) + NumText(std::abs(p.lon))
        + QStringLiteral(" alt=") + QString::number(p.height) + QStringLiteral(" sp=0 sat=7 key=On")
        + QStringLiteral(" (Online)");
}

QString PltImportResult::summary() const
{
    const QString title = QStringLiteral("Импорт трека из файла \"OziExplorer\": ");
    switch (end) {
    case End::Rejected:
        return title + QStringLiteral("файл отклонён, его заголовок не \"%1\" / \"%2\"; ничего не записано")
                           .arg(QLatin1String(kPltHeader1), QLatin1String(kPltHeader2));
    case End::BadCount:
        return title + QStringLiteral("файл отклонён, в его шестой строке нет числа точек; ничего не записано");
    case End::NoDatabase:
        return title + QStringLiteral("нет соединения с базой данных; ничего не записано");
    case End::Stopped:
        if (line == 0)
            return title + QStringLiteral("импорт остановлен до чтения файла: программа закрывается; ничего не записано");
        break;
    default:
        break;
    }
    QString s = title
        + QStringLiteral("записано %1 из %2, пропущено %3, не записано %4").arg(stored).arg(announced).arg(skipped).arg(failed);
    if (present > 0)
        s += QStringLiteral(", уже были в базе %1").arg(present);
    // At most one ending is added, and the reason for failed rows appears only if the import was
    // not stopped or broken off.
    if (end == End::Stopped)
        s += QStringLiteral("; импорт остановлен после строки %1: программа закрывается").arg(line);
    else if (end == End::Cut)
        s += QStringLiteral("; файл обрывается на строке %1").arg(line);
    else if (end == End::BadLine)
        s += QStringLiteral("; строка %1 не прочитана (%2), импорт остановлен").arg(line).arg(why);
    else if (failed > 0 && !why.isEmpty())
        s += QStringLiteral(" (%1)").arg(why);
    return s;
}

PltImportResult importPlt(QIODevice& file, QSqlDatabase db, const PltImportTarget& target, PltImportSteps* steps)
{
    PltImportResult result;
    // Asked before the file is touched. The header is then checked ahead of the connection, so a
    // wrong file is reported as such even without a database.
    if (steps && steps->stopAsked()) {
        result.end = PltImportResult::End::Stopped;
        return result;
    }
    PltReader reader(file);
    switch (reader.readHeader()) {
    case PltReader::Header::Rejected:
        result.end = PltImportResult::End::Rejected;
        return result;
    case PltReader::Header::BadCount:
        result.end = PltImportResult::End::BadCount;
        return result;
    case PltReader::Header::Ok:
        break;
    }
    result.announced = reader.count();
    if (!db.isValid() || !db.isOpen()) {
        result.end = PltImportResult::End::NoDatabase;
        return result;
    }
    if (target.perObjectTable) {
        QSqlQuery create(db);
        // The result is not looked at here: if the table is still missing, the writer cannot read
        // its highest id, and each batch is counted as failed with that reason.
        create.exec(perObjectTableStatement(target.idObj));
    }
    BatchWriter writer(db, target, steps);
    const bool log = steps && steps->messageLogOn();
    std::vector<PltPoint> batch;
    batch.reserve(kPltBatchRows);
    int handled = 0;
    const auto flush = [&] {
        QString why;
        std::vector<bool> stored;
        // dropPresent shrinks the batch itself, so the flags from insert line up with the batch by
        // index. If the check fails, the whole batch counts as failed rather than risk storing
        // points twice.
        if (writer.dropPresent(batch, &result.present, &why))
            stored = writer.insert(batch, &why);
        else {
            stored.assign(batch.size(), false);
            why = QStringLiteral("не удалось проверить, какие точки уже есть в базе: ") + why;
        }
        mess_auto_array entries;
        for (size_t i = 0; i < batch.size(); ++i) {
            if (!stored[i]) {
                ++result.failed;
                result.why = why;
                continue;
            }
            ++result.stored;
            // The log entry takes the point's moment less tzOffset, while the table row keeps the
            // moment as it was read.
            if (log)
                entries.push_back({batch[i].t - target.tzOffset, target.nowLocal, target.idObj, pltMessageText(batch[i])});
        }
        batch.clear();
        // Called even when no row was stored, so the progress moves on; handled is captured by
        // reference and is up to date at each flush.
        if (log)
            steps->batchDone(entries, handled, result.announced);
    };
    for (;;) {
        PltPoint p;
        QString why;
        const PltReader::Line l = reader.next(p, &why);
        if (l == PltReader::Line::End)
            break;
        if (l == PltReader::Line::Cut || l == PltReader::Line::Bad) {
            result.end = l == PltReader::Line::Cut ? PltImportResult::End::Cut : PltImportResult::End::BadLine;
            result.line = reader.lineNumber() + (l == PltReader::Line::Cut ? 1 : 0);
            result.why = why;
            break;
        }
        // Skipped lines count as handled, so the progress can reach the announced number.
        ++handled;
        if (l == PltReader::Line::Skipped) {
            ++result.skipped;
            continue;
        }
        batch.push_back(p);
        if (int(batch.size()) >= kPltBatchRows) {
            flush();
            // A stop is looked at right after a flush, when the batch is empty, so returning here
            // loses no point already read.
            if (steps && steps->stopAsked()) {
                result.end = PltImportResult::End::Stopped;
                result.line = reader.lineNumber();
                return result;
            }
        }
    }
    // Also reached after a cut or bad line, so the good points before it are still stored. An
    // empty batch passes through without a query.
    flush();
    return result;
}

}  // namespace corvane
