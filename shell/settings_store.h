#pragma once
// The settings store: load_params and save_params. The connection values
// live in params.cip (or, without it, in the registry), the 364 catalogue
// rows in table params of the program database, row k as id k, every value
// scrambled (settings_codec.h).
//
// Loading never lets one bad value cost the others: a row that does not
// decode or does not fit its kind keeps its default and is logged, and the
// rows after it still load. When the first row does not decode at all, the
// table is not written over until the user agrees. Saving replaces rows
// 1..364 in one statement and only then removes rows above 364, so a save
// that stops half-way leaves every stored setting readable.
#include "shell/database_connection.h"
#include "shell/params_file.h"
#include "shell/settings_rows_writer.h"
#include "shell/hook_list.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace corvane {

class MessageBalloon;
struct Session;
struct Settings;

// One line for the status log: appended, or in place of the last line.
using SettingsLogSink = std::function<void(const QString& line, bool append)>;

inline constexpr char kStartDataFile[] = "sql/startdata.sql";

// ---- table params ----

struct RowsLoadReport {
    int rowsFound = 0;             // rows 1..364 present in the table
    int rowsLoaded = 0;            // of those, rows whose value was taken
    QList<int> badRows;            // present but kept their default
    bool plainFormat = false;      // the table holds plain texts (first row "http...")
    bool firstRowUnreadable = false;
};

// Reads "SELECT id, data FROM params ORDER BY id" into settings, each row by
// its id. Rows outside 1..364 are ignored; a row that does not decode or fit
// its kind keeps its default (listed in badRows, logged). Afterwards
// extendedPositions is true whatever the table held. False with *error on a
// database error; the settings are then untouched.
bool loadSettingsRows(QSqlDatabase db, Settings& settings, RowsLoadReport* report = nullptr,
                      const SettingsLogSink& log = {}, QString* error = nullptr);

// Writes rows 1..364 with one INSERT ... ON DUPLICATE KEY UPDATE, then
// deletes every row outside 1..364. `betweenStatements` runs between the two
// (returning false stops the save there: a test's way to cut a save short).
// A value whose scrambled form would not fit the column (2048 characters)
// is left out and logged; its stored row stays as it was. Both statements
// write absolute values: after a lost link the whole save may run again.
// *failure gets the failed statement's error.
bool saveSettingsRows(QSqlDatabase db, const Settings& settings, QString* error = nullptr,
                      const SettingsLogSink& log = {},
                      const std::function<bool()>& betweenStatements = {}, QSqlError* failure = nullptr);

// The lines of a start data file that fill table params with `settings`
// (one "insert into params ..." statement per row).
QStringList settingsStartDataLines(const Settings& settings);

// A start data line as the program runs it: "insert into `db`." followed by
// what comes after "insert into " in the line (or the whole line when it
// holds no "insert into "). Empty for a blank line.
QString startDataStatement(const QString& line, const QString& dbName);

// Step one of load_params for the given files: params.cip at paramsPath,
// else the registry stand-in at keyStorePath (empty: KeyStore's default
// file); every value starts from the defaults for whether a MySQL server
// process runs (unset: the process list is read), asked only when the
// stored values leave a value to those defaults. Reads files only, so it
// may run on any thread.
ParamsRead readConnectionValuesFrom(const QString& paramsPath, const QString& keyStorePath,
                                    const std::function<bool()>& mysqlServerRunning = {});

// ---- load_params / save_params ----

// What the store needs from the database layer and the program; the
// program's wiring implements it, tests implement it on their own server.
// database() is the local connection in use.
class SettingsStoreHost : public DatabaseConnection {
public:
    // Closes both local connections and opens the one in use by the settings
    // (private server or networked server); false with *error.
    virtual bool openLocal(QString* error) = 0;
    // Whether the database just opened is the program's own (told from its
    // schema); when it is not, the local connections are closed again and
    // *why says what it lacks. Default: every database counts as the
    // program's.
    virtual bool programDatabase(QString* why);
    // Lists the program databases of the server for the options dialog.
    virtual void fillBases() = 0;
    // Checks and repairs the tables of the database.
    virtual void repairTables() = 0;
    // Starts the orderly shutdown of the program.
    virtual void shutdown() = 0;
    // Runs one statement of the start data; default: on database() directly
    // (the program runs it through the SQL runner's waiting form).
    virtual bool runWaiting(const QString& sql, QString* error);
};

// The store's fakeable dependencies: the connection dialog that would block
// and the process list. Filled when the program is wired together.
struct SettingsStoreHooks {
    // The connection dialog (TfmSetMySQL), filled with the values; true on
    // OK with the edited values written back. Unset: the user gives up.
    std::function<bool(ConnectionValues& values)> editConnection;
    // Whether a MySQL server process (a name beginning with "mysql") runs;
    // unset: the process list is read.
    std::function<bool()> mysqlServerRunning;

    template <class Visit>
    void forEachHook(Visit&& visit) const
    {
        using enum HookUse;
        visit("editConnection", bool(editConnection), Needed);
        visit("mysqlServerRunning", bool(mysqlServerRunning), HasDefault);
    }
};

class SettingsStore {
public:
    SettingsStore(Settings& settings, Session& session, MessageBalloon& balloon,
                  SettingsLogSink log = {});

    // The database layer and the program (kept, not owned; null: every
    // connection attempt fails and nothing is written to a database).
    void setHost(SettingsStoreHost* host) { m_host = host; }
    void setHooks(SettingsStoreHooks hooks) { m_hooks = std::move(hooks); }
    SettingsStoreHooks& hooks() { return m_hooks; }

    // Where params.cip, the registry stand-in and the start data are looked
    // for (default: appDir() and KeyStore's default file).
    void setParamsFilePath(const QString& path) { m_paramsPath = path; }
    QString paramsFilePath() const;
    void setKeyStorePath(const QString& path) { m_keyStorePath = path; }
    void setStartDataPath(const QString& path) { m_startDataPath = path; }
    QString startDataPath() const;

    // Reads the connection values, connects the database (asking for other
    // values until it connects or the user gives up) and loads the rows.
    // Throws BusyTableError when table params is held by another
    // workstation (nothing is repaired then, the defaults stay).
    void load_params();

    // Writes params.cip and, when the database is usable, connected and not
    // held back (see tableWriteAllowed), table params. Failures are logged,
    // never raised. With a rows writer the table is written by it, the
    // close's save as well (the close waits for it within its bound);
    // without one it is written here, done when the call returns.
    void save_params();
    // Why the last save_params left the settings table unwritten (empty
    // when it wrote them, or when there was no database to write to).
    const QString& lastSaveError() const { return m_lastSaveError; }

    // The rows writer (kept, not owned; null: every save is written here).
    void setRowsWriter(SettingsRowsWriter* writer) { m_rowsWriter = writer; }
    // A write of the rows writer has ended: ok, or why not; `lines` are
    // what it had to say of single values.
    void rowsWritten(bool ok, const QString& error, const QStringList& lines);
    // The rows writer writes or has a write waiting.
    bool rowsBeingWritten() const { return m_rowsWriter && m_rowsWriter->busy(); }

    // False after a load whose first row did not decode and whose overwrite
    // the user did not confirm; save_params then leaves the table alone.
    bool tableWriteAllowed() const { return m_tableWriteAllowed; }
    // The user's later consent to write the table again.
    void allowTableWrite() { m_tableWriteAllowed = true; }

    // Step one of load_params on its own: params.cip, else the registry.
    ParamsRead readConnectionValues() const;

private:
    void log(const QString& line) const;
    bool connectLoop();
    bool checkParamsTable(QSqlDatabase db, bool* empty, QString* error);
    void giveUp();
    void runStartData();

    Settings& m_settings;
    Session& m_session;
    MessageBalloon& m_balloon;
    SettingsLogSink m_log;
    SettingsStoreHost* m_host = nullptr;
    SettingsRowsWriter* m_rowsWriter = nullptr;
    SettingsStoreHooks m_hooks;
    QString m_paramsPath;
    QString m_keyStorePath;
    QString m_startDataPath;
    bool m_tableWriteAllowed = true;
    QString m_lastSaveError;
};

}  // namespace corvane
