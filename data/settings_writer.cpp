/*
 * Hands each save to a LatestSaveRunner in two steps: a job that writes the rows over the worker's
 * link, and the function it returns, which chooses between saved() and one more try.
 */
#include "data/settings_writer.h"

#include "shell/settings_store.h"

#include <QSqlError>

namespace corvane {

SettingsWriter::SettingsWriter(ConnectionSource& connections, QObject* parent)
    : QObject(parent), connections_(connections)
{
}

void SettingsWriter::write(const Settings& values)
{
    write(values, false);
}

void SettingsWriter::write(const Settings& values, bool again)
{
    // values is captured by copy, since the caller's reference may be gone when the job runs.
    runner_.save(connections_.connection(), [this, values, again](DbWorkerLink& link) -> std::function<void()> {
        bool ok = false;
        QString error = link.openError;
        QStringList lines;
        bool lost = false;
        if (link.isOpen()) {
            QSqlError failure;
            ok = saveSettingsRows(
                link.db, values, &error, [&lines](const QString& line, bool) { lines << line; }, {}, &failure);
            if (!ok) {
                link.noteError(failure);
                lost = link.reopen;
            }
        } else if (error.isEmpty()) {
            error = QStringLiteral("нет соединения с базой данных");
        }
        return [this, values, again, ok, error, lines, lost] {
            if (lost && givenUp_)
                return;
            // The next write opens the connection anew; a newer one waiting
            // writes every value anyway.
            if (lost && !again && !runner_.busy()) {
                // again is true on this second try, so another lost link is answered through
                // saved() instead of being retried without end.
                write(values, true);
                return;
            }
            emit saved(ok, error, lines);
        };
    });
}

}  // namespace corvane
