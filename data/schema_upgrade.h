#pragma once
// upgrade_base: brings the open database to the current schema at every
// start. Step A (marker below 26) and step C (marker below 49) run once per
// database, step B at every start. Each range of statements runs on one
// worker connection; a failing statement is logged and the list
// goes on. Statements that fail only because their change is already there
// (a column or table that exists, a column that is gone) are not logged.
// A statement whose link is lost is settled on a new connection where the
// schema can tell (upgrade_run.h); when it cannot, the outcome is logged as
// unknown and the upgrade sends nothing more: the steps after it, the seed
// rows and the marker wait for the next start.
#include "data/log_sink.h"
#include "data/schema_names.h"
#include "shell/hook_list.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace corvane {

struct Settings;
class SqlRunner;
struct SqlResult;
struct SchemaNames;

struct UpgradeHooks {
    // Saves all settings (save_params); called after step A and after step C.
    std::function<void()> saveSettings;
    // Step C: sets the thirty tile and overlay URL settings to their values
    // for schema version 49 (default: applyUrlTemplates49).
    std::function<void(Settings&)> applyTileTemplates49;
    // The tile cache folder names; step B makes "<cacheRoot><name>/<zz>/"
    // for zoom 01 to 24.
    QStringList cacheFolderNames;
    QString cacheRoot;  // default: appDir() + "cache/"
    // True when a look begun earlier at this start (on a thread of its own,
    // while the server was starting) found or made every one of them: step B
    // then makes none. The call waits for that look to end. Unset, or false
    // (a folder that could not be made): step B makes them itself and fails
    // as it always does.
    std::function<bool()> cacheFoldersMade;
    // The private server's grant (statement 73) made before the upgrade
    // came to it (data/private_server_grant.h), with this password: it is
    // counted as applied and not sent again while the settings still hold
    // that password.
    bool grantMade = false;
    QString grantMadeWith;
    // The schema of the database as read on the main connection just before
    // (the settings' look at whose database it is): the upgrade's own look
    // takes it instead of reading information_schema again.
    std::optional<SchemaNames> schemaRead;
    // The language manager: the text of named constant restrN (the Russian
    // text is passed in and returned when this is not set).
    std::function<QString(int restr, const QString& russian)> text;

    template <class Visit>
    void forEachHook(Visit&& visit) const
    {
        using enum HookUse;
        visit("saveSettings", bool(saveSettings), Needed);
        visit("applyTileTemplates49", bool(applyTileTemplates49), HasDefault);
        visit("text", bool(text), Needed);
    }
};

struct UpgradeReport {
    bool stepA = false;
    bool stepC = false;
    QList<int> applied;        // statements that succeeded
    QList<int> alreadyThere;   // the change was there already (failed so, or seen before running)
    QList<int> failed;         // failed for any other reason (logged)
    QList<int> skipped;        // not run (the grant on a networked server)
    QList<int> unknown;        // the link was lost and what it did is not known
    QList<int> notSent;        // left out after a statement of unknown outcome
    // The link was lost during a statement or an index and whether its
    // change was made could not be found out; the upgrade stopped there.
    bool outcomeUnknown = false;
    // The program began to close while a range ran; the upgrade stopped
    // there without filing that range.
    bool closed = false;
    QStringList log;           // the lines logged
};

class SchemaUpgrade {
public:
    SchemaUpgrade(SqlRunner& runner, Settings& settings, UpgradeHooks hooks = {}, LogSink log = {});

    // Throws DbError when a seed row cannot be inserted and
    // std::runtime_error when a cache folder cannot be made, or, before
    // anything is run, when the database is not the program's
    // (program_database.h): the start-up then reports the database as
    // unusable. Throws BusyTableError when a statement gave up waiting for
    // a table another connection holds (upgrade_run.h): the table is whole
    // and the change not made; the start-up waits for the table and runs
    // the upgrade again.
    void upgrade_base();

    const UpgradeReport& report() const { return m_report; }

    // The text that runs for statement `no` (named texts looked up).
    QString statementText(int no) const;

    // Server error numbers that mean "already done": duplicate column (1060),
    // table exists (1050), duplicate key name (1061), nothing to drop (1091),
    // unknown column of a rename that ran before (1054).
    static bool meansAlreadyDone(const QString& nativeCode);

    // The indexes the message queries use, added when missing.
    struct ExtraIndex {
        QString table;
        QString name;
        QString columns;
    };
    static const QList<ExtraIndex>& extraIndexes();

private:
    // present: statements whose change it shows are not run and count as
    // already there (for ranges that only add tables and columns; a range
    // that drops or renames runs every statement). False when a statement's
    // outcome is unknown: nothing more may be sent.
    bool runStatements(int from, int to, const SchemaNames* present = nullptr);
    // Files the outcome of statement `no` in the report.
    void judge(int no, const SqlResult& r);
    // The extra indexes that `present` does not show; false as above.
    bool ensureIndexes(const SchemaNames& present);
    // After a range's wait: true (and the report says so) when the wait
    // gave up because the program is closing.
    bool closedDuring();
    // Logs the step whose link was lost with an unknown outcome ("during
    // `what`, ... unknown") and marks the upgrade stopped.
    void outcomeUnknown(const QString& what, const QString& error);
    void seedGroup(const QString& table, int restr, const QString& russian);
    void makeCacheFolders();
    QString text(int restr, const QString& russian) const;
    void logFailure(const QString& line);

    SqlRunner& m_runner;
    Settings& m_settings;
    UpgradeHooks m_hooks;
    LogSink m_log;
    UpgradeReport m_report;
};

}  // namespace corvane
