#include "data/windows/sql_table_dialogs.h"

#include "data/base_work.h"
#include "data/sql_table_file.h"
#include "data/windows/main_thread_progress.h"
#include "shell/app.h"
#include "shell/language.h"
#include "shell/message_balloon.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QSaveFile>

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
    path = withSqlExtension(path);

    const QString head = QStringLiteral("Таблица %1 не выгружена в файл %2").arg(table, path);
    QString error;
    const qint64 total = db.isOpen() ? countTableRows(db, table, &error) : -1;
    if (total < 0) {
        showBaseError(app, head, {db.isOpen() ? error : QStringLiteral("нет подключения к базе данных")});
        return false;
    }
    TableExportResult r;
    QSaveFile out(path);
    {
        MainThreadProgress progress(app, total, bar, label);
        if (!out.open(QIODevice::WriteOnly)) {
            r.error = out.errorString();
        } else {
            r = writeTableLines(db, table, false, out,
                                [&progress](qint64 done) { return progress.step(done); });
            if (r.ok && !out.commit()) {
                r.ok = false;
                r.error = out.errorString();
            }
        }
    }
    if (!r.ok) {
        out.cancelWriting();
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
    QFile in(path);
    if (!QFileInfo(path).isFile() || !in.open(QIODevice::ReadOnly)) {
        r.readError = QFileInfo::exists(path) ? in.errorString() : QStringLiteral("файл не найден");
        showBaseError(app, head, r.describe());
        return r;
    }
    if (!db.isOpen()) {
        r.readError = QStringLiteral("нет подключения к базе данных");
        showBaseError(app, head, r.describe());
        return r;
    }
    {
        MainThreadProgress progress(app, 0, nullptr, label);
        r = runSqlLines(db, in, database, [&progress](qint64 lines) {
            return progress.text(restr(kRecordText) + QString::number(lines) + restr(kDoneText));
        });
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
