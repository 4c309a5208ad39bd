/*
 * Writes a table out to an SQL file or runs such a file, with the work on a worker while the
 * caller sits in a nested wait. Both functions go the same way: find the path, check the
 * connection, connect the slots that show progress and store the answer, run the transfer through
 * runTransfer(), then tell the outcome. The answer travels through a local result and an
 * `answered` flag that the slots fill by reference, so both are declared outside the block of the
 * transfer.
 */
#include "data/windows/sql_table_dialogs.h"

#include "data/base_work.h"
#include "data/sql_table_file.h"
#include "data/sql_table_transfer.h"
#include "data/windows/main_thread_progress.h"
#include "platform/worker_call.h"
#include "shell/app.h"
#include "shell/language.h"
#include "shell/message_balloon.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>

namespace corvane {
namespace {

// "Экспорт таблицы" caption " в файл "" file """
constexpr int kExportDoneText = 532;
constexpr int kExportDoneFile = 533;
// "Запись" n "обработана"
constexpr int kRecordText = 534;
constexpr int kDoneText = 535;
// "Импорт таблицы" caption "" из файла "" file """
constexpr int kImportDoneText = 536;
constexpr int kImportDoneFile = 537;

// Starts the run and lets events run until it has `answered` (the callers
// go on with its outcome); false when the wait gave up (the program is
// closing): the run is stopped, or not begun once the closing has begun,
// and its outcome not told.
template <class Signal, class Start>
bool runTransfer(SqlTableTransfer& transfer, Signal signal, const bool& answered, Start start)
{
    // The order matters: start() must not be called once the program is closing. A start that is
    // refused also returns false, without a wait.
    if (NestedWaits::givingUp() || !start())
        return false;
    // The flag is set by the caller's own slot right after it stores the result, so a set flag
    // means the result is there to read.
    if (waitForSignal(&transfer, signal, [&answered] { return answered; }))
        return true;
    transfer.stop();
    return false;
}

}  // namespace

bool ExportTable(App& app, QSqlDatabase db, const QString& table, const QString& caption, QProgressBar* bar,
                 QLabel* label, const QString& file)
{
    QString path = file;
    if (path.isEmpty())
        path = QFileDialog::getSaveFileName(QApplication::activeWindow(), QString::fromUtf8(kSaveSqlTitle),
                                            QString(), QString::fromUtf8(kSqlFilter));
    if (path.isEmpty())
        return false;
    // Done before the messages are put together, so that they name the path with its extension.
    path = withSqlExtension(path);

    const QString head = QStringLiteral("Таблица %1 не выгружена в файл %2").arg(table, path);
    if (!db.isOpen()) {
        showBaseError(app, head, {noConnectionText()});
        return false;
    }
    TableExportResult r;
    bool answered = false;
    {
        // The rows are read and written on a worker; the progress is shown
        // here as it comes.
        MainThreadProgress progress(app, 0, bar, label);
        // Declared after the progress and so destroyed before it: the slots, which use the
        // progress by reference, are disconnected first.
        SqlTableTransfer transfer;
        QObject::connect(&transfer, &SqlTableTransfer::rowsDone, &transfer,
                         [&progress, &transfer](qint64 done, qint64 total) {
                             progress.setTotal(total);
                             // A false from step() asks the transfer to stop, but runTransfer()
                             // goes on waiting until an answer comes or the wait gives up.
                             if (!progress.step(done))
                                 transfer.stop();
                         });
        QObject::connect(&transfer, &SqlTableTransfer::exported, &transfer,
                         [&r, &answered](const TableExportResult& answer) {
                             r = answer;
                             answered = true;
                         });
        // Only the name of the connection is passed, since a QSqlDatabase connection may be used
        // only in the thread that created it. A false result leaves without a message.
        if (!runTransfer(transfer, &SqlTableTransfer::exported, answered,
                         [&] { return transfer.exportTable(db.connectionName(), table, path); }))
            return false;
    }
    if (!r.ok) {
        showBaseError(app, head, {r.error});
        return false;
    }
    app.Memo_Lines_Add(QStringLiteral("Таблица %1: %2 записей в файле %3").arg(table).arg(r.rows).arg(path));
    app.balloon.OperationComplete(restr(kExportDoneText) + caption + restr(kExportDoneFile) + path
                                  + QLatin1Char('"'));
    return true;
}

SqlRunResult ImportTable(App& app, QSqlDatabase db, const QString& caption, QLabel* label,
                         const QString& database, const QString& file)
{
    SqlRunResult r;
    QString path = file;
    if (path.isEmpty())
        path = QFileDialog::getOpenFileName(QApplication::activeWindow(), QString::fromUtf8(kOpenSqlTitle),
                                            QString(), QString::fromUtf8(kSqlFilter));
    if (path.isEmpty())
        return r;
    const QString head = QStringLiteral("Файл %1 не загружен").arg(path);
    // A path that is no file passes this test even on a closed connection; the outcome then comes
    // from importFile().
    if (QFileInfo(path).isFile() && !db.isOpen()) {
        r.readError = noConnectionText();
        showBaseError(app, head, r.describe());
        return r;
    }
    bool answered = false;
    {
        // The statements run on a worker; the lines done are shown here.
        MainThreadProgress progress(app, 0, nullptr, label);
        SqlTableTransfer transfer;
        QObject::connect(&transfer, &SqlTableTransfer::linesDone, &transfer, [&progress, &transfer](qint64 lines) {
            // The words are looked up for each report, so a switch of language shows from the next
            // one on.
            if (!progress.text(restr(kRecordText) + QString::number(lines) + restr(kDoneText)))
                transfer.stop();
        });
        QObject::connect(&transfer, &SqlTableTransfer::imported, &transfer,
                         [&r, &answered](const SqlRunResult& answer) {
                             r = answer;
                             answered = true;
                         });
        if (!runTransfer(transfer, &SqlTableTransfer::imported, answered,
                         [&] { return transfer.importFile(db.connectionName(), path, database); })) {
            // Also reached when the transfer refuses to start; the caller gets an empty result
            // marked as stopped, and no message is shown.
            r = SqlRunResult();
            r.stopped = true;
            return r;
        }
    }
    if (!r.ok()) {
        showBaseError(app, head, r.describe());
        return r;
    }
    app.Memo_Lines_Add(QStringLiteral("Файл %1: выполнено запросов %2").arg(path).arg(r.statements));
    if (file.isEmpty())
        app.balloon.OperationComplete(restr(kImportDoneText) + caption + restr(kImportDoneFile) + path
                                      + QLatin1Char('"'));
    return r;
}

}  // namespace corvane
