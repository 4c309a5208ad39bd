#include "analysis/control_names_writer.h"

#include "data/sql_names.h"
#include "shell/strings.h"

#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace corvane {
namespace {

constexpr char kScratch[] = "ctrl_names";

}  // namespace

ControlNamesWriter::ControlNamesWriter(QSqlDatabase db, QString table, int flushAbove)
    : db_(std::move(db)), table_(std::move(table)), flushAbove_(flushAbove)
{
    pending_.reserve(std::size_t(flushAbove_) + 1);
}

ControlNamesWriter::~ControlNamesWriter()
{
    if (scratch_ == 1 && db_.isOpen()) {
        QSqlQuery q(db_);
        q.exec(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ") + QLatin1String(kScratch));
    }
}

void ControlNamesWriter::add(qint64 id, const QString& name, double distance)
{
    pending_.push_back(Row{id, name, distance});
    if (int(pending_.size()) > flushAbove_)
        flush();
}

bool ControlNamesWriter::flush()
{
    if (pending_.empty())
        return true;
    ++batches_;
    const bool ok = ensureScratch() ? writeThroughScratch() : writeRowByRow();
    if (!ok)
        ++failures_;
    pending_.clear();
    return ok;
}

bool ControlNamesWriter::ensureScratch()
{
    if (scratch_ == 0) {
        QSqlQuery q(db_);
        scratch_ = q.exec(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS ") + QLatin1String(kScratch)
                          + QStringLiteral(" (id BIGINT NOT NULL PRIMARY KEY, contr VARCHAR(64), lcontr DOUBLE)"
                                           " ENGINE=MEMORY DEFAULT CHARSET=cp1251"))
                       ? 1
                       : -1;
    }
    return scratch_ == 1;
}

bool ControlNamesWriter::writeThroughScratch()
{
    // A distance is written as its exact double, which only a finite value
    // has; any other keeps to the bound statements.
    for (const Row& r : pending_)
        if (!std::isfinite(r.distance))
            return writeRowByRow();
    QSqlQuery q(db_);
    if (!q.exec(QStringLiteral("DELETE FROM ") + QLatin1String(kScratch))) {
        lastError_ = q.lastError().text();
        return false;
    }
    // The rows as one text: binding a thousand rows one value at a time
    // costs more than the server's whole insert. The id is an integer, the
    // distance a double literal with 17 significant digits (it reads back as
    // the same double), the name goes through the quoting helper; a null
    // name is NULL, as a bound null string is.
    QString sql = QStringLiteral("INSERT INTO ") + QLatin1String(kScratch) + QStringLiteral(" (id, contr, lcontr) VALUES ");
    sql.reserve(sql.size() + int(pending_.size()) * 64);
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        const Row& r = pending_[i];
        sql += i ? QStringLiteral(",(") : QStringLiteral("(");
        sql += QString::number(r.id);
        sql += QLatin1Char(',');
        sql += r.name.isNull() ? QStringLiteral("NULL") : sqlQuote(r.name);
        sql += QLatin1Char(',');
        sql += QString::number(r.distance, 'e', 16);
        sql += QLatin1Char(')');
    }
    if (!q.exec(sql)) {
        lastError_ = q.lastError().text();
        return false;
    }
    QSqlQuery u(db_);
    if (!u.exec(QStringLiteral("UPDATE ") + quoteIdentifier(table_) + QStringLiteral(" t JOIN ") + QLatin1String(kScratch)
                + QStringLiteral(" n ON t.id=n.id SET t.contr=n.contr, t.lcontr=n.lcontr"))) {
        lastError_ = u.lastError().text();
        return false;
    }
    return true;
}

bool ControlNamesWriter::writeRowByRow()
{
    QSqlQuery q(db_);
    if (!q.prepare(QStringLiteral("UPDATE ") + quoteIdentifier(table_)
                   + QStringLiteral(" SET contr=?, lcontr=? WHERE id=?"))) {
        lastError_ = q.lastError().text();
        return false;
    }
    bool ok = true;
    for (const Row& r : pending_) {
        q.bindValue(0, r.name);
        q.bindValue(1, r.distance);
        q.bindValue(2, r.id);
        if (!q.exec()) {
            lastError_ = q.lastError().text();
            ok = false;
        }
    }
    return ok;
}

}  // namespace corvane
