/*
 * Optimises the program tables of the connected database and tells the run's course in the status
 * log. The controls are locked and the globe shown before the first log line, and both are undone
 * after the last one, whether the run succeeded or not. The table work is left to
 * optimizeProgramTables, which is given a LogWatch to report through; its result is then worded
 * twice, as a sentence for the log and more briefly for the caller.
 */
#include "data/base_optimization.h"

#include "data/base_work.h"
#include "data/data_module.h"
#include "data/table_optimize.h"
#include "shell/app.h"
#include "shell/frame.h"
#include "shell/language.h"
#include "shell/settings.h"

#include <QCoreApplication>

namespace corvane {
namespace {

constexpr int kOptimizeStart = 780, kOptimizeEnd = 782;

// The lines go to the status log; between tables the window stays alive and
// a closing program stops the run.
struct LogWatch final : OptimizeWatch {
    App& app;
    explicit LogWatch(App& a) : app(a) {}
    void tableLine(const QString& line) override { app.Memo_Lines_Add(line); }
    bool goOn() override
    {
        // Waiting events are handled before the flag is read, so a close asked for during the last
        // table already counts here.
        QCoreApplication::processEvents();
        return !app.session.closing;
    }
};

}  // namespace

BaseOptimization::BaseOptimization(App& app, DataModule& data) : app_(app), data_(data) {}

bool BaseOptimization::optimize(QString* whyNot)
{
    // No connection counts as success: nothing is logged and *whyNot stays untouched.
    if (!data_.isConnected())
        return true;
    Frame* frame = app_.frame();
    // Without a frame the run still goes ahead, with the log alone.
    if (frame) {
        frame->disable_controls(true);
        frame->showGlobe(true);
    }
    // Lets the locked controls and the globe be painted before the queries occupy this thread.
    QCoreApplication::processEvents();
    app_.Memo_Lines_Add(stampedLine(restr(kOptimizeStart)));
    QSqlDatabase db = data_.db();
    LogWatch watch(app_);
    const OptimizeResult r = optimizeProgramTables(db, app_.settings.dbName, &watch);
    // A lost link leaves it open whether the table was compacted; its rows
    // are unchanged either way.
    const QString unknown =
        r.outcomeUnknown
            ? QStringLiteral("связь с сервером потеряна во время оптимизации таблицы %1, оптимизирована ли она, "
                             "неизвестно; данные таблицы не изменены (%2)")
                  .arg(r.failedTable, r.error)
            : QString();
    if (!r.ok)
        app_.Memo_Lines_Add(r.outcomeUnknown ? QStringLiteral("Оптимизация прервана: ") + unknown
                            : r.failedTable.isEmpty()
                                ? QStringLiteral("Оптимизация не выполнена: %1").arg(r.error)
                                : QStringLiteral("Оптимизация остановлена на таблице %1: %2").arg(r.failedTable, r.error));
    app_.Memo_Lines_Add(stampedLine(restr(kOptimizeEnd)));
    if (frame) {
        frame->showGlobe(false);
        frame->disable_controls(false);
    }
    // Written only on failure. A failure on table "races" gives "races: " and the error; one tied
    // to no table gives the bare error.
    if (!r.ok && whyNot)
        *whyNot = r.outcomeUnknown         ? unknown
                  : r.failedTable.isEmpty() ? r.error
                                            : r.failedTable + QStringLiteral(": ") + r.error;
    return r.ok;
}

}  // namespace corvane
