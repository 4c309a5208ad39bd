#include "intake/tracker_row_store.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>
#include <algorithm>
#include <deque>

#include "data/main_link.h"
#include "intake/row_statement.h"
#include "shell/strings.h"

namespace corvane {

namespace {

QString recordKey(const QString& idObj, const QString& date, const QString& time)
{
    return idObj + QLatin1Char('|') + date + QLatin1Char('|') + time;
}

QString rowKey(const QString& idObj, const QString& datetime, const QString& date, const QString& time)
{
    return idObj + QLatin1Char('|') + datetime + QLatin1Char('|') + date + QLatin1Char('|') + time;
}

}  // namespace

TrackerRowStore::TrackerRowStore(ConnectionParams params, std::shared_ptr<StoreDoubts> doubts, bool simAsZero,
                                 QString prefix)
    : m_params(std::move(params)), m_simAsZero(simAsZero), m_prefix(std::move(prefix)), m_doubts(std::move(doubts))
{
}

TrackerRowStore::~TrackerRowStore() { close(); }

bool TrackerRowStore::open(QString* error)
{
    close();
    if (m_abandoned && m_abandoned->load()) {
        if (error)
            *error = QStringLiteral("сервер сообщений остановлен");
        return false;
    }
    m_name = ConnectionFactory::uniqueName(m_prefix);
    m_db = ConnectionFactory(m_params).openThreadConnection(m_name, error);
    if (!m_db.isOpen())
        return false;
    m_connectionId = connectionId();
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
    if (!q.exec(insert_statement(rows, TableForm::Shared, 0, m_simAsZero))) {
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

void TrackerRowStore::markDoubtful(const PendingRows& rows)
{
    std::lock_guard lock(m_doubts->m);
    if (m_doubts->keys.isEmpty() || m_floor < m_doubts->floor)
        m_doubts->floor = m_floor;
    for (const pending_row& r : rows)
        m_doubts->keys.insert(recordKey(r.id_obj, r.date, r.time));
    if (m_connectionId > 0)
        m_doubts->lostConnections.insert(m_connectionId);
}

void TrackerRowStore::settle(const PendingRows& rows)
{
    std::lock_guard lock(m_doubts->m);
    if (m_doubts->keys.isEmpty())
        return;
    for (const pending_row& r : rows)
        m_doubts->keys.remove(recordKey(r.id_obj, r.date, r.time));
}

bool TrackerRowStore::hasDoubts()
{
    std::lock_guard lock(m_doubts->m);
    return !m_doubts->keys.isEmpty();
}

void TrackerRowStore::endLostConnections()
{
    QSet<qint64> lost;
    {
        std::lock_guard lock(m_doubts->m);
        lost.swap(m_doubts->lostConnections);
    }
    for (qint64 id : lost) {
        if (id == m_connectionId)
            continue;
        // A statement the server has not run yet is never run; one it is
        // running ends before the records are looked up.
        QSqlQuery kill(m_db);
        kill.exec(QStringLiteral("KILL CONNECTION %1").arg(id));
        for (int i = 0; i < 200; ++i) {
            QSqlQuery q(m_db);
            if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1").arg(id))
                || !q.next() || q.value(0).toLongLong() == 0)
                break;
            QThread::msleep(50);
        }
    }
}

bool TrackerRowStore::settleDoubtful(QVector<Packet>& packets, QString* error)
{
    QSet<QString> doubtful;
    qint64 floor = 0;
    {
        std::lock_guard lock(m_doubts->m);
        doubtful = m_doubts->keys;
        floor = m_doubts->floor;
    }
    QStringList objects;
    QSet<QString> asked;
    for (const Packet& p : packets)
        for (const pending_row& r : p.rows)
            if (doubtful.contains(recordKey(r.id_obj, r.date, r.time)) && !asked.contains(r.id_obj)) {
                asked.insert(r.id_obj);
                objects << sqlQuote(r.id_obj);
            }
    if (objects.isEmpty())
        return true;
    if (!alive() && !open(error))
        return false;
    endLostConnections();
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT id_obj, CAST(date AS CHAR), CAST(time AS CHAR) FROM gps_coords "
                               "WHERE id > %1 AND id_obj IN (%2)")
                    .arg(floor)
                    .arg(objects.join(QLatin1Char(','))))) {
        *error = q.lastError().text();
        return false;
    }
    QSet<QString> present;
    while (q.next())
        present.insert(recordKey(q.value(0).toString(), q.value(1).toString(), q.value(2).toString()));
    QSet<QString> settled;
    for (Packet& p : packets) {
        PendingRows left;
        for (const pending_row& r : p.rows) {
            const QString key = recordKey(r.id_obj, r.date, r.time);
            if (!doubtful.contains(key)) {
                left.append(r);
                continue;
            }
            settled.insert(key);  // there, or stored now
            if (!present.contains(key))
                left.append(r);
        }
        p.rows = left;
    }
    std::lock_guard lock(m_doubts->m);
    m_doubts->keys.subtract(settled);
    return true;
}

bool TrackerRowStore::dropStored(QVector<Packet>& packets, QString* error)
{
    // The integer values of the record with its object and moment: texts
    // that the table gives back as they went in.
    const auto key = [](const QStringList& values) { return values.join(QLatin1Char('|')); };
    // The index on (id_obj, date, time) answers each term.
    QStringList terms;
    QSet<QString> asked;
    for (const Packet& p : packets)
        if (p.checkStored)
            for (const pending_row& r : p.rows)
                if (!asked.contains(recordKey(r.id_obj, r.date, r.time))) {
                    asked.insert(recordKey(r.id_obj, r.date, r.time));
                    terms << QStringLiteral("(id_obj = %1 AND date = %2 AND time = %3)")
                                 .arg(sqlQuote(r.id_obj), sqlQuote(r.date), sqlQuote(r.time));
                }
    if (terms.isEmpty())
        return true;
    const QString sql = QStringLiteral("SELECT id_obj, CAST(date AS CHAR), CAST(time AS CHAR), message, height, "
                                       "speed, angle, satellite FROM gps_coords WHERE ")
                        + terms.join(QStringLiteral(" OR "));
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        // A lost connection is opened again once.
        *error = q.lastError().text();
        if (alive() || !open(error))
            return false;
        q = QSqlQuery(m_db);
        q.setForwardOnly(true);
        if (!q.exec(sql)) {
            *error = q.lastError().text();
            return false;
        }
    }
    QHash<QString, int> present;
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < 8; ++i)
            values << q.value(i).toString();
        ++present[key(values)];
    }
    for (Packet& p : packets) {
        if (!p.checkStored)
            continue;
        PendingRows left;
        for (const pending_row& r : p.rows) {
            const auto it =
                present.find(key({r.id_obj, r.date, r.time, r.message, r.height, r.speed, r.angle, r.satellite}));
            if (it != present.end() && it.value() > 0)
                --it.value();  // in the table already
            else
                left.append(r);
        }
        p.rows = left;
    }
    return true;
}

void TrackerRowStore::store(QVector<Packet>& packets)
{
    const bool check =
        std::any_of(packets.cbegin(), packets.cend(), [](const Packet& p) { return p.checkStored && !p.rows.isEmpty(); });
    if (!check && !hasDoubts()) {
        storeChecked(packets);
        return;
    }
    // Records in the table already are not stored again; the packets keep
    // their rows for the answer and the window.
    QVector<Packet> rest = packets;
    QString error;
    auto fail = [&] {
        for (Packet& p : packets)
            p.error = error;
    };
    if (check && !dropStored(rest, &error)) {
        fail();
        return;
    }
    if (hasDoubts()) {
        std::lock_guard settling(m_doubts->settling);
        if (!settleDoubtful(rest, &error)) {
            fail();
            return;
        }
        storeChecked(rest);
    } else {
        storeChecked(rest);
    }
    for (qsizetype i = 0; i < packets.size(); ++i) {
        packets[i].stored = rest[i].stored || (rest[i].rows.isEmpty() && rest[i].error.isEmpty());
        packets[i].error = rest[i].error;
    }
}

void TrackerRowStore::storeChecked(QVector<Packet>& packets)
{
    // No connection (the last attempt to open it again failed), or one the
    // server closed while it lay unused (its wait_timeout between two
    // packets): it is opened first, and when it still does not open, its
    // reason is what the packets carry. Nothing went out, so nothing is in
    // doubt.
    if (!m_db.isOpen() || mainLinkDropped(m_db)) {
        QString why;
        if (!open(&why)) {
            for (Packet& p : packets)
                p.error = why;
            return;
        }
    }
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
    // run all the same, or may still run.
    if (!alive()) {
        markDoubtful(all);
        QString why;
        if (!open(&why)) {
            fail(firstError + QStringLiteral("; ") + why);
            return;
        }
    }
    // A statement the old connection left with a server that was hung may
    // run as soon as the server wakes: that connection is ended and awaited
    // before the rows are looked up.
    endLostConnections();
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
            settle(p.rows);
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
