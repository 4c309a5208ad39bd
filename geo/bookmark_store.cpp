/*
 * Reads and writes the bookmarks table on the connection it is given. readTreeRows builds on
 * readBookmarkRows and fills in missing group names, while saveCheckStates splits the cache into
 * batches and sends each as up to two updates through setChecked. Failures come back as false, a
 * report or an empty optional, with the statement's error text where the caller can receive it.
 */
#include "geo/bookmark_store.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace corvane {

namespace {

void setError(QString* error, const QSqlQuery& q)
{
    if (error)
        *error = q.lastError().text();
}

QString idList(const std::vector<qint32>& ids)
{
    QString s;
    // Eight characters per id is only a guess to save reallocations; longer ids still fit.
    s.reserve(int(ids.size()) * 8);
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i)
            s += QLatin1Char(',');
        s += QString::number(ids[i]);
    }
    return s;
}

bool setChecked(QSqlDatabase& db, const std::vector<qint32>& ids, bool checked, QString* error)
{
    // An empty list would produce "IN ()", which standard SQL does not allow, and there is nothing
    // to update anyway. A batch with every entry checked comes here with an empty off list.
    if (ids.empty())
        return true;
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("UPDATE bookmarks SET checked=? WHERE id IN (%1)").arg(idList(ids)))) {
        setError(error, q);
        return false;
    }
    q.addBindValue(checked ? 1 : 0);
    if (!q.exec()) {
        setError(error, q);
        return false;
    }
    return true;
}

}  // namespace

bool readBookmarkRows(QSqlDatabase db, std::vector<BookmarkRow>& rows, QString* error)
{
    // Cleared first, so a failed query leaves no rows from an earlier read.
    rows.clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The photo's length is compared in the query, so the picture data itself is not fetched for
    // every row. IFNULL turns a missing photo into length 0, and so into no photo.
    if (!q.exec(QStringLiteral("SELECT id, b_group, b_name, b_lon, b_lat, b_level, "
                               "IFNULL(LENGTH(photo), 0) > 0, comment, checked, radius "
                               "FROM bookmarks ORDER BY id"))) {
        setError(error, q);
        return false;
    }
    while (q.next()) {
        BookmarkRow r;
        r.id = q.value(0).toInt();
        r.group = q.value(1).toString();
        r.name = q.value(2).toString();
        r.lon = q.value(3).toDouble();
        r.lat = q.value(4).toDouble();
        r.level = q.value(5).toInt();
        r.hasPhoto = q.value(6).toInt() != 0;
        r.comment = q.value(7).toString();
        r.checked = q.value(8).toInt() != 0;
        // Only a NULL radius becomes 100; a stored 0 stays 0.
        r.radius = q.value(9).isNull() ? 100 : q.value(9).toInt();
        rows.push_back(std::move(r));
    }
    return true;
}

bool writeBookmarkGroup(QSqlDatabase db, qint32 id, const QString& group, QString* error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE bookmarks SET b_group=? WHERE id=?"));
    q.addBindValue(group);
    q.addBindValue(id);
    if (!q.exec()) {
        setError(error, q);
        return false;
    }
    return true;
}

bool readTreeRows(QSqlDatabase db, std::vector<BookmarkRow>& rows, QString* error)
{
    if (!readBookmarkRows(db, rows, error))
        return false;
    const QString undefined = undefinedGroupName();
    for (BookmarkRow& r : rows)
        if (r.group.isEmpty()) {
            // Set in the list before the table is written, so the caller gets the name whether or
            // not the update works.
            r.group = undefined;
            // A row that cannot be rewritten still shows in the group.
            writeBookmarkGroup(db, r.id, undefined);
        }
    return true;
}

CheckSaveReport saveCheckStates(QSqlDatabase db, const std::vector<recc>& cache, ProgressSink* progress)
{
    CheckSaveReport report;
    const int total = int(cache.size());
    std::vector<qint32> on;
    std::vector<qint32> off;
    // A cache of 1200 entries goes out as batches of 500, 500 and 200. An empty cache skips the
    // loop and reports success with no batches.
    for (int start = 0; start < total; start += kCheckBatch) {
        const int end = std::min(total, start + kCheckBatch);
        on.clear();
        off.clear();
        for (int i = start; i < end; ++i)
            (cache[size_t(i)].checked ? on : off).push_back(cache[size_t(i)].id);
        // If the first update fails, the second is not tried. The report then lists only the
        // batches completed before this one.
        if (!setChecked(db, on, true, &report.error) || !setChecked(db, off, false, &report.error)) {
            report.ok = false;
            return report;
        }
        report.batches.push_back(end - start);
        if (progress)
            progress->progress(end, total);
    }
    return report;
}

std::optional<BookmarkDetails> readBookmarkDetails(QSqlDatabase db, qint32 id)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT b_name, photo, comment FROM bookmarks WHERE id=?"));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return std::nullopt;
    BookmarkDetails d;
    d.name = q.value(0).toString();
    d.photo = q.value(1).toByteArray();
    d.comment = q.value(2).toString();
    return d;
}

}  // namespace corvane
