#include "data/upgrade_run.h"

#include "data/main_link.h"

namespace corvane {

UpgradeRun::UpgradeRun(const QSqlDatabase& db) : m_db(db)
{
    // A failure here is a lost link at the latest: the first statement
    // meets it and settles it on a new connection, bounded there.
    limitLockWait(m_db);
}

UpgradeRun::~UpgradeRun()
{
    m_db = QSqlDatabase();  // no handle is left when the clone is removed
}

SqlResult UpgradeRun::exec(const QString& sql, const Look& look)
{
    SqlResult r;
    r.connected = true;
    if (SqlRunner::workerCutShort())
        m_unknown = true;  // the program is ending: nothing more is sent
    if (m_unknown) {
        r.error = QStringLiteral("не отправлена: исход предыдущей команды неизвестен");
        return r;
    }
    r = SqlRunner::exec(m_db, sql);
    r.connected = true;
    if (r.ok || !isLostLinkError(r.nativeCode))
        return r;
    if (SqlRunner::workerCutShort()) {
        // The link was cut because the program is ending: no new
        // connection, and nothing more is sent.
        m_unknown = true;
        return r;
    }

    auto again = std::make_unique<ClonedConnection>(m_db);
    m_db = QSqlDatabase();
    m_again = std::move(again);
    QString why;
    SchemaChange change = SchemaChange::Unknown;
    if (!m_again->isOpen()) {
        why = m_again->error();
    } else {
        m_db = m_again->db();
        limitLockWait(m_db);
        if (look) {
            change = look(m_db, &why);
        } else {
            SchemaNames names;
            if (readSchemaNames(m_db, &names))
                change = schemaChange(sql, names);
            else
                why = QStringLiteral("структура базы не прочитана");
        }
    }
    if (change == SchemaChange::There) {
        SqlResult done;
        done.connected = true;
        done.ok = true;
        done.rowsAffected = 0;
        return done;
    }
    if (change == SchemaChange::Missing) {
        // Not done: the server refuses a change made twice, so once more
        // is safe even if the first one is still being finished.
        SqlResult second = SqlRunner::exec(m_db, sql);
        second.connected = true;
        if (second.ok || !isLostLinkError(second.nativeCode))
            return second;
        why = second.error;
    }
    m_unknown = true;
    if (!why.isEmpty())
        r.error += QStringLiteral("; ") + why;
    return r;
}

}  // namespace corvane
