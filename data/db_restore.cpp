#include "data/db_restore.h"

#include "data/connection.h"
#include "data/db_backup.h"
#include "data/schema.h"
#include "data/sql_names.h"
#include "data/zip_single.h"
#include "shell/cp1251.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <memory>

namespace corvane {
namespace {

// The backup file as a device: the one file of an archive, or the file itself.
std::unique_ptr<QIODevice> openBackup(const QString& path, QString* error)
{
    std::unique_ptr<QIODevice> in;
    if (looksLikeZip(path))
        in = std::make_unique<ZipEntryReader>(path);
    else
        in = std::make_unique<QFile>(path);
    if (!in->open(QIODevice::ReadOnly)) {
        *error = in->errorString();
        return nullptr;
    }
    return in;
}

bool readFailed(QIODevice& in)
{
    auto* zip = dynamic_cast<ZipEntryReader*>(&in);
    return zip && zip->failed();
}

bool exec(QSqlDatabase& db, const QString& sql, QString* error, QString* nativeCode = nullptr)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    *error = q.lastError().text();
    if (nativeCode)
        *nativeCode = q.lastError().nativeErrorCode();
    return false;
}

constexpr char kMarkerTable[] = "corvane_restore_scratch";
// The parts of the two scratch databases, as their markers name them.
constexpr char kLoadedPart[] = "restore";
constexpr char kReplacedPart[] = "replaced";

enum class Scratch { Absent, Ours, Foreign, Unknown };

// Whether database `name` exists and is the `part` scratch database of a
// restore of `owner`: it holds the marker table with exactly that one row,
// and no table but the marker and those the marker names as made there.
// A table beside them that the program did not make goes into *strangers
// (the database is someone else's then).
Scratch scratchState(QSqlDatabase& db, const QString& name, const QString& owner, const char* part, QString* error,
                     QStringList* strangers = nullptr)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT (SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = ?), "
                             "(SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? AND TABLE_NAME = ?)"));
    q.addBindValue(name);
    q.addBindValue(name);
    q.addBindValue(QString::fromLatin1(kMarkerTable));
    if (!q.exec() || !q.next()) {
        *error = q.lastError().text();
        return Scratch::Unknown;
    }
    if (q.value(0).toLongLong() == 0)
        return Scratch::Absent;
    if (q.value(1).toLongLong() == 0)
        return Scratch::Foreign;
    QSqlQuery marker(db);
    if (!marker.exec(QStringLiteral("SELECT owner, part, made_tables FROM %1.%2")
                         .arg(quoteIdentifier(name), quoteIdentifier(QString::fromLatin1(kMarkerTable))))) {
        *error = marker.lastError().text();
        // A table of that name without our columns is not our marker.
        return isLostLinkError(marker.lastError().nativeErrorCode()) ? Scratch::Unknown : Scratch::Foreign;
    }
    int rows = 0;
    bool match = true;
    QSet<QString> made;
    while (marker.next()) {
        ++rows;
        match = match && marker.value(0).toString() == owner && marker.value(1).toString() == QLatin1String(part);
        const QStringList names = marker.value(2).toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        made = QSet<QString>(names.begin(), names.end());
    }
    if (rows != 1 || !match)
        return Scratch::Foreign;
    QSqlQuery present(db);
    present.prepare(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? "
                                   "AND TABLE_NAME <> ? ORDER BY TABLE_NAME"));
    present.addBindValue(name);
    present.addBindValue(QString::fromLatin1(kMarkerTable));
    if (!present.exec()) {
        *error = present.lastError().text();
        return Scratch::Unknown;
    }
    QStringList others;
    while (present.next())
        if (!made.contains(present.value(0).toString()))
            others << present.value(0).toString();
    if (strangers)
        *strangers = others;
    return others.isEmpty() ? Scratch::Ours : Scratch::Foreign;
}

// Makes the scratch database `name` with its marker, which names the tables
// the restore is about to make there (`tables`); a database of that name
// made meanwhile by someone else makes it fail.
bool makeScratch(QSqlDatabase& db, const QString& name, const QString& owner, const char* part,
                 const QStringList& tables, QString* error)
{
    const QString quoted = quoteIdentifier(name);
    if (!exec(db, QStringLiteral("CREATE DATABASE ") + quoted + QStringLiteral(" DEFAULT CHARACTER SET cp1251"), error))
        return false;
    QSqlQuery q(db);
    const QString marker = quoted + QLatin1Char('.') + quoteIdentifier(QString::fromLatin1(kMarkerTable));
    bool ok = q.exec(QStringLiteral("CREATE TABLE %1 (owner VARCHAR(64) CHARACTER SET utf8mb4 NOT NULL, "
                                    "part VARCHAR(16) NOT NULL, made DATETIME NOT NULL, "
                                    "made_tables MEDIUMTEXT CHARACTER SET utf8mb4 NOT NULL) ENGINE=MyISAM")
                         .arg(marker));
    if (ok) {
        q.prepare(QStringLiteral("INSERT INTO %1 (owner, part, made, made_tables) VALUES (?, ?, UTC_TIMESTAMP(), ?)")
                      .arg(marker));
        q.addBindValue(owner);
        q.addBindValue(QString::fromLatin1(part));
        q.addBindValue(tables.join(QLatin1Char('\n')));
        ok = q.exec();
    }
    if (!ok) {
        *error = q.lastError().text();
        QString ignored;
        exec(db, QStringLiteral("DROP DATABASE ") + quoted, &ignored);  // made just now, by us
    }
    return ok;
}

// Drops `name` when it is the `part` scratch database of `owner` and holds
// nothing else.
void dropIfOurs(QSqlDatabase& db, const QString& name, const QString& owner, const char* part)
{
    QString ignored;
    if (scratchState(db, name, owner, part, &ignored) == Scratch::Ours)
        exec(db, QStringLiteral("DROP DATABASE ") + quoteIdentifier(name), &ignored);
}

// The tables of `dbName` other than the marker; -1 when unknown.
qint64 tablesIn(QSqlDatabase& db, const QString& dbName)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? AND TABLE_NAME <> ?"));
    q.addBindValue(dbName);
    q.addBindValue(QString::fromLatin1(kMarkerTable));
    return q.exec() && q.next() ? q.value(0).toLongLong() : -1;
}

}  // namespace

QString restoreScratchName(const QString& dbName)
{
    return dbName + QStringLiteral("__restore");
}

QString restoreReplacedName(const QString& dbName)
{
    return dbName + QStringLiteral("__replaced");
}

QString restoreMarkerTable()
{
    return QString::fromLatin1(kMarkerTable);
}

QString checkBackupFile(const QString& path, const QStringList& tables, BackupContents* contents,
                        RestoreProgress* progress)
{
    if (!QFileInfo(path).isFile())
        return QStringLiteral("файл %1 не найден").arg(path);
    QString error;
    std::unique_ptr<QIODevice> in = openBackup(path, &error);
    if (!in)
        return QStringLiteral("файл %1 не читается: %2").arg(path, error);
    const QSet<QString> known(tables.begin(), tables.end());
    qint64 line = 0;
    qint64 count = 0;
    BackupContents found;
    SqlLineReader reader(*in);
    QByteArray bytes;
    while (reader.next(&bytes)) {
        ++line;
        const QByteArray trimmed = bytes.trimmed();
        if (trimmed.isEmpty())
            continue;
        if (trimmed.startsWith("--")) {
            // A comment; the copy names each table it holds in one.
            const QString held = copiedTableName(fromCp1251(trimmed));
            if (!held.isEmpty()) {
                found.declared.insert(held);
                found.declares = true;
            }
            continue;
        }
        const QString text = fromCp1251(bytes);
        const QString table = insertTargetTable(text);
        if (table.isEmpty() || !known.contains(table))
            return QStringLiteral("строка %1 не добавляет записи в таблицу этой базы: это не резервная копия базы")
                .arg(line);
        if (!bytes.endsWith(");"))
            return QStringLiteral("строка %1 оборвана: файл неполон").arg(line);
        found.withRows.insert(table);
        ++count;
        if (progress && line % kProgressLines == 0 && !progress->checking(line))
            return QStringLiteral("прервано");
    }
    if (reader.failed() || readFailed(*in))
        return QStringLiteral("файл %1 прочитан не до конца: %2").arg(path, in->errorString());
    if (!reader.lineEnded())
        return QStringLiteral("последняя строка оборвана: файл неполон");
    if (count == 0)
        return QStringLiteral("в файле нет ни одной записи");
    found.statements = count;
    if (contents)
        *contents = found;
    return QString();
}

namespace {

// The names a restore works with: the database and its two scratch
// databases (the loaded tables, the replaced ones).
struct RestoreNames {
    QString dbName;
    QString scratchName;
    QString replacedName;
    QString scratch;  // quoted
    QString replaced;
    QString current;

    explicit RestoreNames(const QString& name)
        : dbName(name),
          scratchName(restoreScratchName(name)),
          replacedName(restoreReplacedName(name)),
          scratch(quoteIdentifier(scratchName)),
          replaced(quoteIdentifier(replacedName)),
          current(quoteIdentifier(name))
    {
    }

    void dropScratch(QSqlDatabase& on) const
    {
        dropIfOurs(on, scratchName, dbName, kLoadedPart);
        dropIfOurs(on, replacedName, dbName, kReplacedPart);
    }
};

// A database of either scratch name that this program did not make stops
// the restore before anything is done: it is never dropped. Ours are left
// by a restore that did not end (*leftOver).
bool scratchNamesFree(QSqlDatabase& db, const RestoreNames& names, bool* leftOver, QString* error)
{
    const struct {
        const QString& name;
        const char* part;
    } scratches[] = {{names.scratchName, kLoadedPart}, {names.replacedName, kReplacedPart}};
    *leftOver = false;
    for (const auto& s : scratches) {
        QString why;
        QStringList strangers;
        switch (scratchState(db, s.name, names.dbName, s.part, &why, &strangers)) {
        case Scratch::Absent:
            break;
        case Scratch::Ours:
            *leftOver = true;
            break;
        case Scratch::Foreign:
            if (!strangers.isEmpty()) {
                *error = QStringLiteral("в базе %1 есть таблицы, созданные не этой программой: %2; восстановление не "
                                        "выполнялось, чтобы не удалить их. Перенесите или удалите эти таблицы и "
                                        "повторите восстановление")
                             .arg(s.name, strangers.join(QStringLiteral(", ")));
                return false;
            }
            *error = QStringLiteral("на сервере есть база %1, созданная не этой программой; восстановление не "
                                    "выполнялось, чтобы не удалить её. Переименуйте или удалите эту базу и "
                                    "повторите восстановление")
                         .arg(s.name);
            return false;
        case Scratch::Unknown:
            *error = QStringLiteral("база %1 не проверена: %2").arg(s.name, why);
            return false;
        }
    }
    return true;
}

// The backup loaded into the loaded-tables scratch database, made with
// the tables of this one; false (and the scratch dropped) on any failure.
bool loadIntoScratch(QSqlDatabase& db, const RestoreNames& names, const QStringList& tables, const QString& path,
                     RestoreProgress* progress, RestoreResult& r)
{
    const QString& scratch = names.scratch;
    if (!makeScratch(db, names.scratchName, names.dbName, kLoadedPart, tables, &r.error)) {
        r.error = QStringLiteral("вспомогательная база не создана: ") + r.error;
        return false;
    }
    for (const QString& t : tables)
        if (!exec(db, QStringLiteral("CREATE TABLE %1.%2 LIKE %3.%2").arg(scratch, quoteIdentifier(t), names.current),
                  &r.error)) {
            r.error = QStringLiteral("таблица %1 не создана: %2").arg(t, r.error);
            names.dropScratch(db);
            return false;
        }

    QString error;
    std::unique_ptr<QIODevice> in = openBackup(path, &error);
    if (!in) {
        r.error = error;
        names.dropScratch(db);
        return false;
    }
    // The scratch tables are ours alone: their indexes are built once at
    // the end, and they stay locked for the load (no key flush per row).
    QStringList locks;
    for (const QString& t : tables) {
        const QString name = scratch + QLatin1Char('.') + quoteIdentifier(t);
        exec(db, QStringLiteral("ALTER TABLE ") + name + QStringLiteral(" DISABLE KEYS"), &error);
        locks << name + QStringLiteral(" WRITE");
    }
    const bool locked = exec(db, QStringLiteral("LOCK TABLES ") + locks.join(QStringLiteral(", ")), &error);
    LineProgress loading;
    if (progress)
        loading = [progress](qint64 lines) { return progress->loading(lines); };
    const SqlRunResult run = runSqlLines(db, *in, names.scratchName, loading);
    if (locked)
        exec(db, QStringLiteral("UNLOCK TABLES"), &error);
    QString keys;
    for (const QString& t : tables)
        if (!exec(db, QStringLiteral("ALTER TABLE %1.%2 ENABLE KEYS").arg(scratch, quoteIdentifier(t)), &error))
            keys = QStringLiteral("индексы таблицы %1 не построены: %2").arg(t, error);
    if (run.ok() && !readFailed(*in) && !keys.isEmpty()) {
        r.error = keys;
        names.dropScratch(db);
        return false;
    }
    if (readFailed(*in) || !run.ok()) {  // a read error is run.readError as well
        r.error = run.stopped ? QStringLiteral("прервано")
                  : readFailed(*in)
                      ? QStringLiteral("файл прочитан не до конца: ") + in->errorString()
                      : QStringLiteral("не выполнено запросов: %1 из %2").arg(run.failed).arg(run.statements);
        r.details = run.describe();
        names.dropScratch(db);
        return false;
    }
    return true;
}

// After the exchange lost its link: it is all or none, but which of the
// two is not known until the tables are looked at, on a connection opened
// anew.
void settleLostExchange(QSqlDatabase& db, const RestoreNames& names, const QStringList& tables, RestoreResult& r)
{
    const QString lost = r.error;
    const QString name = db.connectionName() + QStringLiteral("_after_lost_link");
    qint64 moved = -1;
    {
        QSqlDatabase again = QSqlDatabase::cloneDatabase(db, name);
        if (again.open() && prepareSession(again)) {
            moved = tablesIn(again, names.replacedName);
            if (moved == tables.size() || moved == 0)
                names.dropScratch(again);
        }
        again.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (moved == 0) {
        r.error = QStringLiteral("таблицы не заменены: ") + lost;
        return;
    }
    if (moved != tables.size()) {
        r.outcomeUnknown = true;
        r.error = QStringLiteral("связь с сервером потеряна при замене таблиц, заменены ли они, неизвестно (%1); "
                                 "вспомогательные базы %2 и %3 оставлены")
                      .arg(lost, names.scratchName, names.replacedName);
        return;
    }
    r.changed = true;
    r.ok = true;
}

// All or none: this database's tables go aside, the loaded ones take their names.
void exchangeTables(QSqlDatabase& db, const RestoreNames& names, const QStringList& tables, RestoreResult& r)
{
    if (!makeScratch(db, names.replacedName, names.dbName, kReplacedPart, tables, &r.error)) {
        r.error = QStringLiteral("вспомогательная база не создана: ") + r.error;
        names.dropScratch(db);
        return;
    }
    QStringList pairs;
    for (const QString& t : tables) {
        const QString name = quoteIdentifier(t);
        pairs << QStringLiteral("%1.%2 TO %3.%2").arg(names.current, name, names.replaced)
              << QStringLiteral("%1.%2 TO %3.%2").arg(names.scratch, name, names.current);
    }
    QString lostCode;
    if (!exec(db, QStringLiteral("RENAME TABLE ") + pairs.join(QStringLiteral(", ")), &r.error, &lostCode)) {
        if (!isLostLinkError(lostCode)) {
            r.error = QStringLiteral("таблицы не заменены: ") + r.error;
            names.dropScratch(db);
            return;
        }
        settleLostExchange(db, names, tables, r);
        return;
    }
    r.changed = true;
    names.dropScratch(db);
    r.ok = true;
}

}  // namespace

QStringList tablesHeld(const BackupContents& contents, const QStringList& tables, QStringList* kept)
{
    // A copy without the names of its tables (an older one) held the
    // program's own tables and those it has rows for.
    const QStringList own = schemaTableNames();
    QStringList held;
    kept->clear();
    for (const QString& t : tables) {
        const bool in = contents.withRows.contains(t)
                        || (contents.declares ? contents.declared.contains(t) : own.contains(t));
        (in ? held : *kept) << t;
    }
    return held;
}

RestoreResult restoreDatabase(QSqlDatabase& db, const QString& dbName, const QString& path,
                              RestoreProgress* progress)
{
    RestoreResult r;
    QStringList tables;
    if (!listBaseTables(db, &tables, &r.error))
        return r;
    const RestoreNames names(dbName);
    bool leftOver = false;
    if (!scratchNamesFree(db, names, &leftOver, &r.error))
        return r;
    BackupContents contents;
    r.error = checkBackupFile(path, tables, &contents, progress);
    if (!r.error.isEmpty())
        return r;
    r.statements = contents.statements;
    // Only the tables the copy holds are replaced; the others stay where
    // they are, untouched.
    const QStringList held = tablesHeld(contents, tables, &r.kept);
    if (leftOver)
        names.dropScratch(db);
    if (!loadIntoScratch(db, names, held, path, progress, r))
        return r;
    exchangeTables(db, names, held, r);
    return r;
}

}  // namespace corvane
