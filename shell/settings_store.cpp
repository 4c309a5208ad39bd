/*
 * Moves the settings between memory, the connection file and table params. Start-up reads the
 * connection values, connects in a loop until a database is accepted or the user gives up, and
 * only then reads the rows. Saving writes the connection file first and the table second, either
 * directly or through the writer, whose outcome arrives later in rowsWritten. The flag
 * m_tableWriteAllowed links the two: a load whose first row does not decode may clear it, and
 * saves then leave the table alone.
 */
#include "shell/settings_store.h"

#include "platform/appdir.h"
#include "platform/key_store.h"
#include "platform/process_list.h"
#include "shell/busy_table.h"
#include "shell/cp1251.h"
#include "shell/message_balloon.h"
#include "shell/session.h"
#include "shell/settings.h"
#include "shell/settings_catalogue.h"
#include "shell/settings_codec.h"
#include "shell/settings_values.h"
#include "shell/startup_clock.h"
#include "shell/strings.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace corvane {
namespace {

// Width of the data column of table params.
constexpr int kDataColumnWidth = 2048;
// Fresh scrambles tried for a long value before it is left out of a save.
constexpr int kEncodeAttempts = 16;

constexpr char kConnectFailedText[] =
    "Невозможно подключиться к локальной базе данных. Проверьте настройки подключения к "
    "серверу MySQL!";
constexpr char kForeignDatabaseText[] =
    "База данных \"%1\" не является базой данных программы (%2). Программа ничего в ней не меняла. "
    "Укажите в параметрах подключения другую базу данных или имя новой базы: новая база будет создана.";
constexpr char kRepairText[] =
    "Невозможно подключиться к локальной базе данных MySQL. Возможно база повреждена. Сейчас "
    "будет осуществлена проверка таблиц базы и ремонт. Возможно это займет несколько минут. Не "
    "завершайте программу до окончания ремонта!";
constexpr char kRestoreDefaultsText[] =
    "Нарушена целостность данных. Восстановить параметры по умолчанию?";
constexpr char kFirstRowUnreadableText[] =
    "Настройки программы, сохраненные в базе данных, не удалось прочитать. Сейчас действуют "
    "настройки по умолчанию. Записать их поверх сохраненных при следующем сохранении?";

QString dbError(const QSqlQuery& q)
{
    return userErrorText(q.lastError());
}

void emitLine(const SettingsLogSink& log, const QString& line)
{
    if (log)
        log(line, true);
}

// A backtick inside the name is doubled, otherwise it would end the quoted identifier early.
QString quoteIdentifier(const QString& name)
{
    return QLatin1Char('`') + QString(name).replace(QLatin1Char('`'), QStringLiteral("``"))
           + QLatin1Char('`');
}

// Compares the first five characters in either letter case, so mysqld and MySQLd.exe both match.
bool isMysqlName(const QString& name)
{
    return name.left(5).compare(QLatin1String("mysql"), Qt::CaseInsensitive) == 0;
}

bool mysqlProcessRuns()
{
    const ProcessList list;
    for (const ProcessInfo& p : list.processes()) {
        if (isMysqlName(p.programName) || isMysqlName(p.comm))
            return true;
    }
    return false;
}

// The scrambled text of a value, or empty when no scramble fits the column.
QString encodeForColumn(const QString& text)
{
    // The padding is random, so the length varies from try to try. 2048 digits hold 1024 bytes, of
    // which 2 are lengths and 2 to 64 are padding: a value of up to 958 bytes fits at once, one of
    // 959 to 1020 bytes only when the paddings come out short enough, and a longer one never.
    for (int i = 0; i < kEncodeAttempts; ++i) {
        QString enc = encodeValue(text);
        if (enc.size() <= kDataColumnWidth)
            return enc;
    }
    // Empty text cannot be mistaken for a result, as even an empty value encodes to at least 8
    // digits.
    return QString();
}

}  // namespace

// ---- table params ----

bool loadSettingsRows(QSqlDatabase db, Settings& settings, RowsLoadReport* report,
                      const SettingsLogSink& log, QString* error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT id, data FROM params ORDER BY id"))) {
        if (error)
            *error = dbError(q);
        return false;
    }
    RowsLoadReport rep;
    // Rows are set in a copy, so a query that breaks off halfway leaves the caller's settings as
    // they were. Fields whose rows are absent keep the caller's values.
    Settings loaded = settings;
    bool first = true;
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        // The range is checked on the 64-bit id before the cast, so a huge id cannot wrap round
        // into a valid row number. Rows skipped here do not count as the first row.
        const SettingEntry* entry =
            id >= 1 && id <= kSettingsRowCount ? settingByRow(int(id)) : nullptr;
        if (!entry)
            continue;
        const QString data = q.value(1).toString();
        // The first row with a known id settles the format of the whole table: data beginning with
        // "http" means unscrambled values. Scrambled text cannot begin so, as h is not a
        // hexadecimal digit.
        if (first)
            rep.plainFormat = data.left(4).compare(QLatin1String("http"), Qt::CaseInsensitive) == 0;
        ++rep.rowsFound;
        const std::optional<QString> text =
            rep.plainFormat ? std::optional<QString>(data) : decodeValue(data);
        QString why;
        bool ok = false;
        if (!text) {
            why = QStringLiteral("не расшифровывается");
            // Set only when the first row does not decode. A first row that decodes but is refused
            // by setSettingText is merely a bad row.
            rep.firstRowUnreadable = rep.firstRowUnreadable || first;
        } else {
            ok = setSettingText(loaded, *entry, *text, &why);
        }
        first = false;
        if (ok) {
            ++rep.rowsLoaded;
            continue;
        }
        rep.badRows << entry->row;
        emitLine(log, QStringLiteral("Настройки: строка %1 (%2) не прочитана: %3; оставлено "
                                     "значение по умолчанию")
                          .arg(entry->row)
                          .arg(QString::fromLatin1(entry->name), why));
    }
    // next() returns false at the end of the rows and on a failure alike, so the error is checked
    // before the copy is taken over.
    if (q.lastError().isValid()) {
        if (error)
            *error = dbError(q);
        return false;
    }
    // Positions are always taken from codes 253 to 255.
    loaded.extendedPositions = true;
    settings = loaded;
    if (report)
        *report = rep;
    return true;
}

bool saveSettingsRows(QSqlDatabase db, const Settings& settings, QString* error,
                      const SettingsLogSink& log, const std::function<bool()>& betweenStatements,
                      QSqlError* failure)
{
    // The two lists run in parallel, entry i of each making one pair of bound values. A value too
    // long for the column is left out of both, so this save does not change its old row.
    QList<int> rows;
    QStringList texts;
    for (const SettingEntry& e : settingsCatalogue()) {
        const QString enc = encodeForColumn(settingText(settings, e));
        if (enc.isEmpty()) {
            emitLine(log, QStringLiteral("Настройки: значение строки %1 (%2) слишком длинное и "
                                         "не сохранено")
                              .arg(e.row)
                              .arg(QString::fromLatin1(e.name)));
            continue;
        }
        rows << e.row;
        texts << enc;
    }

    // All rows go in one statement with two placeholders each, 728 when none is left out. Updating
    // an existing row instead of adding a second one relies on id being a unique key.
    QString sql = QStringLiteral("INSERT INTO params (id, data) VALUES ");
    for (qsizetype i = 0; i < rows.size(); ++i)
        sql += i == 0 ? QStringLiteral("(?, ?)") : QStringLiteral(", (?, ?)");
    sql += QStringLiteral(" ON DUPLICATE KEY UPDATE data = VALUES(data)");
    QSqlQuery q(db);
    if (!q.prepare(sql)) {
        if (error)
            *error = dbError(q);
        if (failure)
            *failure = q.lastError();
        return false;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        q.addBindValue(qint64(rows[i]));
        q.addBindValue(texts[i]);
    }
    if (!q.exec()) {
        if (error)
            *error = dbError(q);
        if (failure)
            *failure = q.lastError();
        return false;
    }
    // The insert has already run; stopping here leaves only the removal of foreign ids undone. The
    // failure argument is not filled, since no database error occurred.
    if (betweenStatements && !betweenStatements()) {
        if (error)
            *error = QStringLiteral("сохранение прервано");
        return false;
    }
    QSqlQuery del(db);
    if (!del.exec(QStringLiteral("DELETE FROM params WHERE id < 1 OR id > %1")
                      .arg(kSettingsRowCount))) {
        if (error)
            *error = dbError(del);
        if (failure)
            *failure = del.lastError();
        return false;
    }
    return true;
}

// Makes one insert per catalogue entry without a database name, which startDataStatement adds when
// the line is run. Values are scrambled afresh, so two calls give different texts for the same
// settings.
QStringList settingsStartDataLines(const Settings& settings)
{
    QStringList lines;
    for (const SettingEntry& e : settingsCatalogue()) {
        lines << QStringLiteral("insert into params (id, data) values (%1, %2);")
                     .arg(e.row)
                     .arg(sqlQuote(encodeForColumn(settingText(settings, e))));
    }
    return lines;
}

QString startDataStatement(const QString& line, const QString& dbName)
{
    const QString t = line.trimmed();
    if (t.isEmpty())
        return QString();
    static const QString kInsert = QStringLiteral("insert into ");
    const QString head = kInsert + quoteIdentifier(dbName) + QLatin1Char('.');
    const qsizetype at = t.indexOf(kInsert, 0, Qt::CaseInsensitive);
    // A line without the prefix is taken to begin with the table name. Where the prefix is found,
    // any text before it is dropped.
    return at < 0 ? head + t : head + t.mid(at + kInsert.size());
}

// ---- load_params / save_params ----

bool SettingsStoreHost::programDatabase(QString*)
{
    return true;
}

bool SettingsStoreHost::runWaiting(const QString& sql, QString* error)
{
    QSqlQuery q(database());
    const bool ok = q.exec(sql);
    if (!ok && error)
        *error = dbError(q);
    return ok;
}

SettingsStore::SettingsStore(Settings& settings, Session& session, MessageBalloon& balloon,
                             SettingsLogSink log)
    : m_settings(settings), m_session(session), m_balloon(balloon), m_log(std::move(log))
{
}

QString SettingsStore::paramsFilePath() const
{
    return m_paramsPath.isEmpty() ? appDir() + QLatin1String(kParamsFileName) : m_paramsPath;
}

QString SettingsStore::startDataPath() const
{
    return m_startDataPath.isEmpty() ? appDir() + QLatin1String(kStartDataFile)
                                     : m_startDataPath;
}

void SettingsStore::log(const QString& line) const
{
    emitLine(m_log, line);
}

namespace {

// Only a missing file sends the read to the registry. A file that exists but cannot be opened or
// is too large yields the defaults and a problem for the log. The argument mysqlRuns affects
// nothing but the defaults.
ParamsRead readConnectionValuesWith(const QString& paramsPath, const QString& keyStorePath, bool mysqlRuns)
{
    const ConnectionValues defaults = defaultConnectionValues(mysqlRuns);

    QFile f(paramsPath);
    if (!f.exists()) {
        const KeyStore store = keyStorePath.isEmpty() ? KeyStore() : KeyStore(keyStorePath);
        return readRegistryConnection(store, defaults);
    }
    ParamsRead r;
    r.values = defaults;
    if (!f.open(QIODevice::ReadOnly)) {
        r.problems << QStringLiteral("params.cip не открывается: %1").arg(f.errorString());
        return r;
    }
    if (f.size() > kMaxParamsFileSize) {
        r.problems << QStringLiteral("params.cip слишком велик (%1 байт)").arg(f.size());
        return r;
    }
    return parseParamsFile(f.readAll(), defaults);
}

bool sameRead(const ParamsRead& a, const ParamsRead& b)
{
    return a.source == b.source && a.values == b.values && a.problems == b.problems;
}

}  // namespace

ParamsRead readConnectionValuesFrom(const QString& paramsPath, const QString& keyStorePath,
                                    const std::function<bool()>& mysqlServerRunning)
{
    // Whether a MySQL server runs only decides the values the file (or the
    // registry) leaves out. When both answers read the same, the question
    // (the process list: a few files of every process) is not asked.
    ParamsRead withoutServer = readConnectionValuesWith(paramsPath, keyStorePath, false);
    ParamsRead withServer = readConnectionValuesWith(paramsPath, keyStorePath, true);
    if (sameRead(withoutServer, withServer))
        return withoutServer;
    // A hook, when set, replaces the process search. Both reads are already done, so the answer
    // just picks one of them.
    const bool runs = mysqlServerRunning ? mysqlServerRunning() : mysqlProcessRuns();
    return runs ? withServer : withoutServer;
}

ParamsRead SettingsStore::readConnectionValues() const
{
    return readConnectionValuesFrom(paramsFilePath(), m_keyStorePath, m_hooks.mysqlServerRunning);
}

// Ends the run without a database. With noDatabase set, later calls of save_params stop after the
// connection file.
void SettingsStore::giveUp()
{
    m_session.noDatabase = true;
    m_session.closing = true;
    if (m_host)
        m_host->shutdown();
}

// Returns true only with an open database that programDatabase accepted. Each failed turn shows a
// message, lets the user edit the connection values and tries again; with no edit hook, or when
// the hook returns false, it gives up.
bool SettingsStore::connectLoop()
{
    for (;;) {
        QString error;
        if (m_host && m_host->openLocal(&error)) {
            // Another application's database is left as it is: nothing is
            // read from it or written to it, the user names another one.
            QString why;
            if (m_host->programDatabase(&why))
                return true;
            log(QStringLiteral("База данных \"%1\" не является базой данных программы: %2; она не изменялась")
                    .arg(m_settings.dbName, why));
            m_balloon.ask(QString::fromUtf8(kTitleAttention),
                          QString::fromUtf8(kForeignDatabaseText).arg(m_settings.dbName, why), BalloonKind::Error,
                          BalloonButtons::Ok);
        } else {
            if (!error.isEmpty())
                log(QStringLiteral("Нет подключения к базе данных: %1").arg(error));
            m_balloon.ask(QString::fromUtf8(kTitleAttention), QString::fromUtf8(kConnectFailedText),
                          BalloonKind::Error, BalloonButtons::Ok);
        }
        // The editor starts from the values just tried. Changes reach m_settings only when the
        // hook returns true.
        ConnectionValues values = connectionValues(m_settings);
        if (!m_hooks.editConnection || !m_hooks.editConnection(values)) {
            giveUp();
            return false;
        }
        bool portReplaced = false;
        applyConnectionValues(m_settings, values, &portReplaced);
        if (portReplaced)
            log(QStringLiteral("Порт \"%1\" не число; взят порт 3306").arg(values.port));
    }
}

// The count tests that the table can be read and tells an empty one from a filled one in a single
// query. The flag is set on success alone, and both pointers must be valid.
bool SettingsStore::checkParamsTable(QSqlDatabase db, bool* empty, QString* error)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM params")) || !q.next()) {
        *error = dbError(q);
        return false;
    }
    *empty = q.value(0).toLongLong() == 0;
    return true;
}

// Runs the file line by line, so each statement must fit on one line. A failed statement does not
// stop the rest; the log gets the number of failures and the first error. Needs m_host, which a
// successful connectLoop guarantees.
void SettingsStore::runStartData()
{
    QFile f(startDataPath());
    if (!f.exists()) {
        log(QStringLiteral("Нет файла %1: действуют параметры по умолчанию").arg(f.fileName()));
        return;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        log(QStringLiteral("Файл %1 не открывается: %2").arg(f.fileName(), f.errorString()));
        return;
    }
    int run = 0;
    int failed = 0;
    QString firstError;
    while (!f.atEnd()) {
        const QString sql = startDataStatement(fromCp1251(f.readLine()), m_settings.dbName);
        if (sql.isEmpty())
            continue;
        ++run;
        QString error;
        if (!m_host->runWaiting(sql, &error)) {
            ++failed;
            if (firstError.isEmpty())
                firstError = error;
        }
    }
    if (failed > 0)
        log(QStringLiteral("Начальные данные: не выполнено %1 из %2 команд (%3)")
                .arg(failed)
                .arg(run)
                .arg(firstError));
    else
        log(QStringLiteral("Начальные данные записаны: %1 команд").arg(run));
}

// Fills m_settings at start-up in steps that each need the one before. A busy params table leaves
// by BusyTableError; the other failures handled here are logged or shown and the method returns,
// with the session flags set if the start was given up.
void SettingsStore::load_params()
{
    // 1. Connection values. The file holds the server password: a file
    // that others may read (as older versions wrote it) becomes the owner's.
    QString modeError;
    if (!narrowParamsFileMode(paramsFilePath(), &modeError))
        log(QStringLiteral("Права файла %1 не сужены до владельца: %2").arg(paramsFilePath(), modeError));
    const ParamsRead read = readConnectionValues();
    for (const QString& p : read.problems)
        log(p);
    bool portReplaced = false;
    // This must come before connectLoop, which names the database and fills the editor from
    // m_settings.
    applyConnectionValues(m_settings, read.values, &portReplaced);
    if (portReplaced)
        log(QStringLiteral("Порт \"%1\" не число; взят порт 3306").arg(read.values.port));

    // 2. Connect, asking for other values until it works or the user gives up.
    if (!connectLoop())
        return;
    startup_clock::mark("settings: connected");
    m_host->fillBases();
    startup_clock::mark("settings: databases listed");

    // 3. The settings table, on the connection step 2 opened; listing the
    // databases used a connection of its own, so this one is opened again
    // only when it has been closed meanwhile.
    QString error;
    bool empty = false;
    const bool open = m_host->database().isOpen() || m_host->openLocal(&error);
    QSqlDatabase db = m_host->database();
    if (!open || !db.isOpen() || !checkParamsTable(db, &empty, &error)) {
        // A table another workstation holds is not damaged: no repair; the
        // start-up waits for it and loads again.
        if (isBusyTableText(error))
            throw BusyTableError(QStringLiteral("params"));
        if (!error.isEmpty())
            log(QStringLiteral("Таблица params не открывается: %1").arg(error));
        m_balloon.ask(QString::fromUtf8(kTitleAttention), QString::fromUtf8(kRepairText),
                      BalloonKind::Error, BalloonButtons::Ok);
        // After the repair the run ends through giveUp; the rows are not read again.
        m_host->repairTables();
        giveUp();
        return;
    }

    startup_clock::mark("settings: table opened");

    // 4. An empty table: offer the start data; the defaults stay for this run.
    if (empty) {
        const int answer = m_balloon.ask(QString::fromUtf8(kTitleNotice),
                                         QString::fromUtf8(kRestoreDefaultsText),
                                         BalloonKind::Warning, BalloonButtons::YesNo);
        // The start data goes into the table but is not read back: this run keeps the values
        // already in m_settings.
        if (MessageBalloon::notRefused(answer))
            runStartData();
        return;
    }

    // 5. The rows.
    RowsLoadReport report;
    if (!loadSettingsRows(db, m_settings, &report, m_log, &error)) {
        if (isBusyTableText(error))
            throw BusyTableError(QStringLiteral("params"));
        log(QStringLiteral("Настройки не прочитаны из базы данных: %1").arg(error));
        return;
    }
    if (report.firstRowUnreadable) {
        const int answer = m_balloon.ask(QString::fromUtf8(kTitleAttention),
                                         QString::fromUtf8(kFirstRowUnreadableText),
                                         BalloonKind::Warning, BalloonButtons::YesNo);
        // Without confirmation, save_params skips the table, so the unreadable rows are not
        // overwritten with defaults. The connection file is still written.
        m_tableWriteAllowed = MessageBalloon::confirmed(answer);
        if (!m_tableWriteAllowed)
            log(QStringLiteral("Настройки не будут записываться в базу данных до подтверждения"));
    }
}

// The connection file comes before the database checks, so it is written even with no database or
// with table writes disallowed. Its failure is logged but does not enter m_lastSaveError, which
// concerns the table.
void SettingsStore::save_params()
{
    QString error;
    m_lastSaveError.clear();
    if (!writeParamsFile(paramsFilePath(), connectionValues(m_settings), &error))
        log(QStringLiteral("Не удалось записать %1: %2").arg(paramsFilePath(), error));
    if (m_session.noDatabase || !m_host)
        return;
    QSqlDatabase db = m_host->database();
    if (!db.isOpen()) {
        m_lastSaveError = QStringLiteral("нет подключения к базе данных");
        log(QStringLiteral("Настройки не сохранены в базе данных: %1").arg(m_lastSaveError));
        return;
    }
    if (!m_tableWriteAllowed) {
        log(QStringLiteral("Настройки не записаны в базу данных: сохраненные настройки не были "
                           "прочитаны, перезапись не подтверждена"));
        return;
    }
    // The close's save goes to the writer too (after a write it is busy
    // with, so nothing older lands after it): the main thread never waits
    // on the server, and the close waits for the writer within its bound.
    if (m_rowsWriter) {
        // Returning here does not mean success: m_lastSaveError stays empty until rowsWritten
        // brings the outcome.
        m_rowsWriter->write(m_settings);
        return;
    }
    // Keeps the database error itself beside its text, because reopenIfLost decides from it
    // whether a second attempt is made.
    QSqlError failure;
    bool saved = saveSettingsRows(db, m_settings, &error, m_log, {}, &failure);
    // The rows hold absolute values: after a lost link they are written once
    // more on the connection opened anew.
    if (!saved && m_host->reopenIfLost(failure)) {
        // The handle is fetched again so that the second save uses the reopened connection. There
        // is no third attempt, and the error kept is that of the second.
        db = m_host->database();
        saved = saveSettingsRows(db, m_settings, &error, m_log, {}, &failure);
    }
    if (!saved) {
        m_lastSaveError = error;
        log(QStringLiteral("Настройки не сохранены в базе данных: %1").arg(error));
    }
}

// Takes the outcome of a write handed over by save_params. The writer's lines are logged first,
// then m_lastSaveError is replaced, so a success clears the error of an earlier write.
void SettingsStore::rowsWritten(bool ok, const QString& error, const QStringList& lines)
{
    for (const QString& line : lines)
        log(line);
    m_lastSaveError = ok ? QString() : error;
    if (!ok)
        log(QStringLiteral("Настройки не сохранены в базе данных: %1").arg(error));
}

}  // namespace corvane
