/*
 * Feeds a cp1251 file to the server a line at a time: SqlLineReader cuts lines out of a buffer,
 * runSqlLines runs them and gathers counts and the first errors in SqlRunResult, and describe()
 * turns that into messages. A statement must fit on one line, as nothing joins lines together. A
 * failing statement does not stop the run; a read error or a false from the progress function
 * does.
 */
#include "data/sql_file_run.h"

#include "data/sql_names.h"
#include "shell/cp1251.h"

#include <QIODevice>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace corvane {
namespace {

constexpr int kPrefixLength = 12;  // "INSERT INTO "

bool startsWithInsertInto(const QString& line)
{
    return line.size() >= kPrefixLength
           && line.left(kPrefixLength).compare(QLatin1String("INSERT INTO "), Qt::CaseInsensitive) == 0;
}

}  // namespace

QString withDatabasePrefix(const QString& line, const QString& dbName)
{
    if (dbName.isEmpty() || !startsWithInsertInto(line))
        return line;
    // For dbName abc, "INSERT INTO t (a)" becomes "INSERT INTO `abc`.t (a)".
    return line.left(kPrefixLength) + quoteIdentifier(dbName) + QLatin1Char('.') + line.mid(kPrefixLength);
}

QString insertTargetTable(const QString& line)
{
    if (!startsWithInsertInto(line))
        return QString();
    const QString rest = line.mid(kPrefixLength);
    QString name;
    qsizetype i = 0;
    if (rest.startsWith(QLatin1Char('`'))) {
        for (i = 1; i < rest.size(); ++i) {
            if (rest.at(i) == u'`') {
                // Inside backquotes a doubled one stands for one character of the name, so `a``b`
                // gives a`b; a single one closes the name.
                if (i + 1 < rest.size() && rest.at(i + 1) == u'`') {
                    name += QLatin1Char('`');
                    ++i;
                    continue;
                }
                break;
            }
            name += rest.at(i);
        }
        // The closing backquote was not found, so there is no complete name to return.
        if (i >= rest.size())
            return QString();
        ++i;
    } else {
        while (i < rest.size() && rest.at(i) != u' ' && rest.at(i) != u'(')
            name += rest.at(i++);
    }
    // Only "name (" or "name(": a qualified name or anything else is not ours.
    const QString after = rest.mid(i).trimmed();
    if (name.isEmpty() || !after.startsWith(QLatin1Char('(')) || name.contains(QLatin1Char('.')))
        return QString();
    return name;
}

bool SqlLineReader::fill()
{
    if (eof_ || failed_)
        return false;
    constexpr qint64 kBlock = 1 << 18;
    // Bytes already handed out are dropped here, once per block rather than once per line, so only
    // the unfinished line is kept before the buffer grows.
    if (pos_ > 0) {
        buffer_.remove(0, pos_);
        pos_ = 0;
    }
    const qsizetype had = buffer_.size();
    buffer_.resize(had + kBlock);
    const qint64 n = in_.read(buffer_.data() + had, kBlock);
    if (n < 0) {
        buffer_.resize(had);
        failed_ = true;
        error_ = in_.errorString();
        return false;
    }
    buffer_.resize(had + n);
    if (n == 0)
        eof_ = true;
    return n > 0;
}

// For "a\r\nb" the first call gives a; the second finds no line feed, reaches the end of the
// device and gives b with ended_ false; the third returns false.
bool SqlLineReader::next(QByteArray* line)
{
    for (;;) {
        const qsizetype nl = buffer_.indexOf('\n', pos_);
        if (nl >= 0) {
            qsizetype end = nl;
            while (end > pos_ && buffer_.at(end - 1) == '\r')
                --end;
            *line = buffer_.mid(pos_, end - pos_);
            pos_ = nl + 1;
            ended_ = true;
            return true;
        }
        if (!fill()) {
            // After a read error the partial line is held back, so runSqlLines does not run a
            // statement cut in half.
            if (failed_ || pos_ >= buffer_.size())
                return false;
            *line = buffer_.mid(pos_);
            while (line->endsWith('\r'))
                line->chop(1);
            pos_ = buffer_.size();
            ended_ = false;
            return true;
        }
    }
}

QStringList SqlRunResult::describe() const
{
    QStringList out;
    if (!readError.isEmpty())
        out << QStringLiteral("Файл прочитан не до конца (строка %1): %2").arg(lines).arg(readError);
    if (stopped)
        out << QStringLiteral("Выполнение прервано на строке %1").arg(lines);
    if (failed > 0) {
        out << QStringLiteral("Не выполнено запросов: %1 из %2").arg(failed).arg(statements);
        // The line number is filled in before the message, so a %1 inside the server's text is not
        // taken for a place marker.
        for (const SqlLineFailure& f : firstFailures)
            out << QStringLiteral("  строка %1: %2").arg(f.line).arg(f.message);
    }
    return out;
}

SqlRunResult runSqlLines(QSqlDatabase& db, QIODevice& in, const QString& dbName, const LineProgress& progress)
{
    SqlRunResult r;
    QSqlQuery q(db);
    SqlLineReader reader(in);
    QByteArray bytes;
    while (reader.next(&bytes)) {
        ++r.lines;
        const QByteArray trimmed = bytes.trimmed();
        if (!trimmed.isEmpty() && !trimmed.startsWith("--")) {
            ++r.statements;
            if (!q.exec(withDatabasePrefix(fromCp1251(bytes), dbName))) {
                ++r.failed;
                if (r.firstFailures.size() < kKeptFailures)
                    r.firstFailures.append({r.lines, q.lastError().text()});
            }
            q.finish();
        }
        if (r.lines % kProgressLines == 0 && progress && !progress(r.lines)) {
            r.stopped = true;
            return r;
        }
    }
    if (reader.failed())
        r.readError = reader.error();
    // This last call reports the total: 1200 lines give calls at 500, 1000 and 1200.
    if (progress && !progress(r.lines))
        r.stopped = true;
    return r;
}

}  // namespace corvane
