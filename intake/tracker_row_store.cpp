#include "intake/tracker_row_store.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <deque>

#include "intake/row_statement.h"
#include "shell/strings.h"

namespace corvane {

namespace {

QString rowKey(const QString& idObj, const QString& datetime, const QString& date, const QString& time)
{
    return idObj + QLatin1Char('|') + datetime + QLatin1Char('|') + date + QLatin1Char('|') + time;
}

}  // namespace

TrackerRowStore::TrackerRowStore(ConnectionParams params) : m_params(std::move(params)) {}

TrackerRowStore::~TrackerRowStore() { close(); }

bool TrackerRowStore::open(QString* error)
{
    close();
    m_name = ConnectionFactory::uniqueName(QStringLiteral("tracker_store"));
    m_db = ConnectionFactory(m_params).openThreadConnection(m_name, error);
    if (!m_db.isOpen())
        return false;
    // Once only: opened again after a lost connection, the table may hold
    // rows of the statement that was running, which must lie above it.
    if (!m_floorKnown) {
        QSqlQuery q(m_db);
        if (q.exec(QStringLiteral("SELECT MAX(id) FROM gps_coords")) && q.next()) {
            m_floor = q.value(0).toLongLong();
            m_floorKnown = true;
        }
    }
    return true;
}

void TrackerRowStore::close()
{
    m_db = QSqlDatabase();
    if (!m_name.isEmpty())
        ConnectionFactory::closeThreadConnection(m_name);
    m_name.clear();
}

qint64 TrackerRowStore::connectionId()
{
    QSqlQuery q(m_db);
    return q.exec(QStringLiteral("SELECT CONNECTION_ID()")) && q.next() ? q.value(0).toLongLong() : 0;
}

bool TrackerRowStore::insert(const PendingRows& rows, QString* error)
{
    if (rows.isEmpty())
        return true;
    QSqlQuery q(m_db);
    if (!q.exec(insert_statement(rows, TableForm::Shared, 0, true))) {
        *error = q.lastError().text();
        return false;
    }
    ++m_inserts;
    // The first id of the statement's rows: those stored next lie above it.
    const qint64 first = q.lastInsertId().toLongLong();
    if (first > 0) {
        m_floor = std::max(m_floor, first + rows.size() - 1);
        m_floorKnown = true;
    }
    return true;
}

bool TrackerRowStore::alive()
{
    QSqlQuery ping(m_db);
    return m_db.isOpen() && ping.exec(QStringLiteral("SELECT 1"));
}

bool TrackerRowStore::findStored(const PendingRows& rows, QVector<qint64>* ids, QString* error)
{
    ids->fill(0, rows.size());
    QSet<QString> distinct;
    QStringList objects;
    for (const pending_row& r : rows)
        if (!distinct.contains(r.id_obj)) {
            distinct.insert(r.id_obj);
            objects << sqlQuote(r.id_obj);
        }
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT id, id_obj, CAST(datetime AS CHAR), CAST(date AS CHAR), CAST(time AS CHAR) "
                               "FROM gps_coords WHERE id > %1 AND id_obj IN (%2) ORDER BY id")
                    .arg(m_floor)
                    .arg(objects.join(QLatin1Char(','))))) {
        *error = q.lastError().text();
        return false;
    }
    QHash<QString, std::deque<qint64>> found;
    while (q.next())
        found[rowKey(q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), q.value(4).toString())]
            .push_back(q.value(0).toLongLong());
    // The rows of one statement go in in order, so equal rows are matched
    // first to first.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const pending_row& r = rows[i];
        const auto it = found.find(rowKey(r.id_obj, r.datetime, r.date, r.time));
        if (it != found.end() && !it->empty()) {
            (*ids)[i] = it->front();
            it->pop_front();
        }
    }
    return true;
}

bool TrackerRowStore::remove(const QVector<qint64>& ids, QString* error)
{
    QStringList list;
    for (qint64 id : ids)
        if (id > 0)
            list << QString::number(id);
    if (list.isEmpty())
        return true;
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("DELETE FROM gps_coords WHERE id IN (%1)").arg(list.join(QLatin1Char(','))))) {
        *error = q.lastError().text();
        return false;
    }
    return true;
}

void TrackerRowStore::store(QVector<Packet>& packets)
{
    PendingRows all;
    for (const Packet& p : packets)
        all += p.rows;
    QString error;
    if (insert(all, &error)) {
        for (Packet& p : packets)
            p.stored = true;
        return;
    }
    recover(packets, all, error);
}

void TrackerRowStore::recover(QVector<Packet>& packets, const PendingRows& all, const QString& firstError)
{
    auto fail = [&](const QString& why) {
        for (Packet& p : packets)
            p.error = why;
    };
    // A lost connection is opened again once; the statement may have been
    // run all the same.
    if (!alive()) {
        QString why;
        if (!open(&why)) {
            fail(firstError + QStringLiteral("; ") + why);
            return;
        }
    }
    QVector<qint64> ids;
    QString error;
    if (!findStored(all, &ids, &error)) {
        fail(firstError + QStringLiteral("; ") + error);
        return;
    }
    qsizetype at = 0;
    for (Packet& p : packets) {
        const qsizetype n = p.rows.size();
        PendingRows missing;
        for (qsizetype i = 0; i < n; ++i)
            if (ids[at + i] == 0)
                missing.append(p.rows[i]);
        QVector<qint64> in = ids.mid(at, n);
        at += n;
        if (missing.isEmpty() || insert(missing, &error)) {
            p.stored = true;
            continue;
        }
        // Refused: what went in of it comes out again, so that the packet,
        // sent again, is stored once.
        p.error = error;
        QVector<qint64> late;
        QString why;
        if (!alive() && !open(&why)) {
            p.error += QStringLiteral("; ") + why;
            continue;
        }
        if (findStored(missing, &late, &why)) {
            in += late;
            remove(in, &why);
        }
    }
}

}  // namespace corvane
