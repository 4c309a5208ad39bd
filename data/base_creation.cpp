/*
 * Makes a program database on a server and fills it. createOnPage takes the name from the page to
 * createBase, which checks it, makes the schema and hands over to offerStartContents for the start
 * data, the settlements directory and the map files. offerStartContents can also run alone, for a
 * database whose settings rows are in already. The step that meets a failure tells the user, so a
 * caller only passes the false on. A question may wait longer than the server keeps an idle
 * connection, so the database handle is taken from the ScopedConnection again after it.
 */
#include "data/base_creation.h"

#include "data/base_imports.h"
#include "data/base_work.h"
#include "data/data_module.h"
#include "data/database_page.h"
#include "data/db_create.h"
#include "data/first_run.h"
#include "platform/appdir.h"
#include "shell/app.h"
#include "shell/cp1251.h"
#include "shell/language.h"
#include "shell/message_balloon.h"
#include "shell/options_apply.h"
#include "shell/settings.h"
#include "shell/settings_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace corvane {
namespace {

// Named texts of the creation.
constexpr int kBadNameTitle = 1120, kBadNameText = 1121;
constexpr int kReplaceTitle = 1122, kReplaceText = 1123;
constexpr int kTableText = 1124;
constexpr int kDemoTitle = 1125, kDemoText = 1126;
constexpr int kRecordText = 1127;
constexpr int kSettlementsTitle = 1128, kSettlementsText = 1129, kSettlementsCaption = 1130;
constexpr int kCreatedText = 1134;
constexpr int kRecreatedText = 1136;  // title 1135 "ВНИМАНИЕ!" as every restart's

constexpr char kSettlementsFile[] = "sql/dirsettlements.sql";
constexpr char kCardsFolder[] = "cards";

// A step count on the page's panel after `textId`, then the events run;
// false once the program closes.
CreateProgress shownStep(App& app, DatabasePage& page, int textId)
{
    // The closing flag is read after the events run, so a close handled during this very step
    // already stops the work. App and page are captured by reference and must outlive the returned
    // function; textId is copied.
    return [&app, &page, textId](int done) {
        page.setPanelText(restr(textId) + QString::number(done));
        QCoreApplication::processEvents();
        return !app.session.closing;
    };
}

}  // namespace

// Only references are kept, so the five objects must outlive this one.
BaseCreation::BaseCreation(App& app, DataModule& data, const SettingsStore& store, DatabasePage& page,
                           BaseImports& imports)
    : app_(app), data_(data), store_(store), page_(page), imports_(imports)
{
}

void BaseCreation::createOnPage()
{
    // Trimmed once here, so that the validity check, the comparison with the working database and
    // the search in the list all see the same text.
    const QString name = page_.baseName().trimmed();
    if (!isValidDatabaseName(name)) {
        app_.balloon.ask(restr(kBadNameTitle), restr(kBadNameText), BalloonKind::Error, BalloonButtons::Ok);
        return;
    }
    const bool current = name == app_.settings.dbName;
    // A false needs no message here: createBase has told the user, or the user declined the
    // replacement.
    if (!createBase(data_.localParams(), name, page_.listedBases().contains(name)))
        return;
    // The working database was made anew under the running program, so it is not applied like
    // another one: the program restarts.
    if (current) {
        page_.restart(restr(kRecreatedText));
        return;
    }
    page_.apply();
}

void BaseCreation::importMapFiles(ConnectionParams params, const QString& name, const QFileInfoList& maps)
{
    // The choice comes before the connection is opened, so no link stands idle while the user
    // ticks files.
    const QStringList files = imports_.chooseMapFiles(maps);
    if (files.isEmpty())
        return;
    // importMapFile writes into the connection's default database, so the name must be set here.
    // The params are a copy; the caller's stay without it.
    params.database = name;
    ScopedConnection connection(params, QStringLiteral("cards_import"));
    const auto warn = [this](const QString& text) {
        app_.balloon.ask(QString::fromUtf8(kTitleAttention), text, BalloonKind::Warning, BalloonButtons::Ok);
    };
    if (!connection.isOpen()) {
        warn(QStringLiteral("Карты в базу %1 не загружены: %2").arg(name, connection.error()));
        return;
    }
    // One bad file does not end the import: its warning is shown and the next file is tried.
    for (const QString& file : files) {
        // Taken for each file: a warning about the one before may have
        // waited for the user longer than the server keeps an idle link.
        QSqlDatabase db = connection.db();
        // Three outcomes: not read, so there are no counts to tell; read but broken off, where the
        // counts say how much stayed written; and complete, which only goes to the log.
        const MapFileImport r = imports_.importMapFile(db, file);
        if (!r.read)
            warn(QStringLiteral("Файл карт %1 не прочитан: %2").arg(file, r.error));
        else if (!r.ok)
            warn(QStringLiteral("Импорт карт из %1 прерван: %2. Записано групп: %3, примитивов: %4, вершин: %5.")
                     .arg(file, r.error)
                     .arg(r.groups)
                     .arg(r.primitives)
                     .arg(r.vertices));
        else
            app_.Memo_Lines_Add(QStringLiteral("Карты из %1 загружены в базу %2").arg(QFileInfo(file).fileName(), name));
    }
}

QStringList BaseCreation::startDataLines() const
{
    QFile startFile(store_.startDataPath());
    if (!startFile.open(QIODevice::ReadOnly)) {
        // The file the first run writes is gone: the built-in settings rows
        // and the demonstration lines that ship.
        return startDataFileLines(settingsStartDataLines(Settings{}));
    }
    QStringList lines;
    // The bytes are split before decoding, and trimming also takes the '\r' of a CRLF ending.
    // Blank lines are dropped: "a\r\n\r\nb" gives the two lines "a" and "b".
    for (const QByteArray& raw : startFile.readAll().split('\n')) {
        const QString line = fromCp1251(raw).trimmed();
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

void BaseCreation::offerSettlements(ScopedConnection& connection, const QString& name)
{
    // A directory file of the data root wins; else the one that ships.
    QString settlements = QDir(appDir()).filePath(QString::fromLatin1(kSettlementsFile));
    if (!QFileInfo(settlements).isFile())
        settlements = imports_.shippedSettlementsScript();
    // The file test stands first, so without a script no question is asked. The outcome is not
    // returned: a database without settlements still counts as filled.
    if (QFileInfo(settlements).isFile()
        && MessageBalloon::notRefused(app_.balloon.ask(restr(kSettlementsTitle), restr(kSettlementsText),
                                                        BalloonKind::Confirmation, BalloonButtons::YesNo))) {
        showPanelNow(page_, true);
        QSqlDatabase server = connection.db();
        imports_.importSettlements(server, restr(kSettlementsCaption), name, settlements);
        showPanelNow(page_, false);
    }
}

bool BaseCreation::offerStartContents(ConnectionParams params, const QString& name, bool settingsRowsIn)
{
    // The connection has no default database; the one to fill is passed by name to each call. When
    // createBase calls this, its own connection is still open, hence the different connection
    // name.
    params.database.clear();
    ScopedConnection connection(params, QStringLiteral("new_base_contents"));
    if (!connection.isOpen()) {
        showBaseError(app_, QStringLiteral("База данных %1 не заполнена: %2").arg(name, connection.error()));
        return false;
    }
    QStringList lines = startDataLines();
    // A start data file without demonstration lines (one written by an
    // older version, or emptied by hand) has nothing to offer: no question.
    const bool demoLines = std::any_of(lines.cbegin(), lines.cend(),
                                       [](const QString& line) { return !startDataLineWanted(line, false); });
    // Without demonstration lines the answer is set to No, so the code below treats it just like a
    // refusal.
    const int demo = demoLines ? app_.balloon.ask(restr(kDemoTitle), restr(kDemoText), BalloonKind::Confirmation,
                                                  BalloonButtons::YesNo)
                               : int(MessageBalloon::No);
    if (settingsRowsIn) {
        // The settings rows are in already: only the demonstration lines,
        // and a failing one leaves the database in use as it is.
        lines.removeIf([](const QString& line) { return startDataLineWanted(line, false); });
        // With 7 settings lines and 3 demonstration lines, 3 are left here after a yes and none
        // after a no. When the settings rows are not in yet, all 10 go to loadStartData, which
        // gets the answer as a flag.
        if (!MessageBalloon::notRefused(demo))
            lines.clear();
    }
    // Empty after a refusal when the settings rows are in; the settlements and the maps are still
    // offered then.
    if (!lines.isEmpty()) {
        showPanelNow(page_, true);
        // Taken after the answer: a server with a short wait_timeout has
        // closed the connection while the question waited.
        QSqlDatabase server = connection.db();
        // Drop is for a database createBase has just made, which is no use without its settings
        // rows. Keep is for one already in use, which must survive a failed demonstration line.
        const CreateStep start = loadStartData(server, name, lines, MessageBalloon::notRefused(demo),
                                               shownStep(app_, page_, kRecordText),
                                               settingsRowsIn ? StartDataFailure::Keep : StartDataFailure::Drop);
        showPanelNow(page_, false);
        if (!start.ok) {
            showBaseError(app_, settingsRowsIn ? QStringLiteral("Демонстрационные данные в базу %1 не загружены: %2")
                                                     .arg(name, start.error)
                                               : QStringLiteral("База данных %1 не создана: %2").arg(name, start.error));
            // Leaves before the settlements and the maps, since the database may have been
            // dropped.
            return false;
        }
    }

    // From here on nothing changes the result: a refused or failed directory or map import still
    // returns true.
    offerSettlements(connection, name);
    const QDir cards(QDir(appDir()).filePath(QString::fromLatin1(kCardsFolder)));
    // A missing "cards" folder gives an empty list, the same as one without *.kvq files, and the
    // choice is then not shown.
    const QFileInfoList maps = cards.entryInfoList({QStringLiteral("*.kvq")}, QDir::Files, QDir::Name);
    if (!maps.isEmpty())
        importMapFiles(params, name, maps);
    return true;
}

bool BaseCreation::createBase(ConnectionParams params, const QString& name, bool listed)
{
    // Checked here too, because this method is public and can be called without createOnPage. Both
    // name checks come before any connection is opened.
    if (!isValidDatabaseName(name)) {
        app_.balloon.ask(restr(kBadNameTitle), restr(kBadNameText), BalloonKind::Error, BalloonButtons::Ok);
        return false;
    }
    if (isSystemSchema(name)) {
        showBaseError(app_, QStringLiteral("Имя %1 занято служебной базой сервера: такая база не создаётся").arg(name));
        return false;
    }
    // The database may not exist yet, and the server refuses a connection whose default database
    // is unknown.
    params.database.clear();
    ScopedConnection connection(params, QStringLiteral("create_base"));
    if (!connection.isOpen()) {
        showBaseError(app_, QStringLiteral("База данных %1 не создана: %2").arg(name, connection.error()));
        return false;
    }
    QSqlDatabase server = connection.db();
    bool exists = false;
    QString why;
    // A false means the question to the server failed, not that the database is missing; that
    // answer is in `exists`.
    if (!databaseExists(server, name, &exists, &why)) {
        showBaseError(app_, QStringLiteral("База данных %1 не создана: %2").arg(name, why));
        return false;
    }
    // Only the list allows a replacement. A name that exists but is not listed is refused without
    // a question; one that is listed gets the question below even if the server no longer has it.
    if (exists && !listed) {
        showBaseError(app_,
                      QStringLiteral("На сервере уже есть база %1, и это не база программы: она не будет пересоздана").arg(name));
        return false;
    }
    if (listed) {
        const int answer = app_.balloon.ask(restr(kReplaceTitle), restr(kReplaceText), BalloonKind::Confirmation,
                                            BalloonButtons::YesNo);
        if (!MessageBalloon::confirmed(answer))
            return false;
        // Only after the yes, so a refusal leaves the stored settings of the old database as they
        // were.
        forgetBaseKey(name);
        // The working database goes: nothing may poll it any more (the
        // program restarts when it is made again).
        if (name == app_.settings.dbName)
            page_.timersOff();
        // The connection again after the answer (see offerStartContents).
        server = connection.db();
    }

    app_.Memo_Lines_Add(QStringLiteral("Создание базы данных %1").arg(name));
    showPanelNow(page_, true);
    // `listed` goes along to say that a database of this name may be replaced; by now the user has
    // agreed to it.
    const CreateStep schema = createDatabaseWithSchema(server, name, listed, shownStep(app_, page_, kTableText));
    showPanelNow(page_, false);
    if (!schema.ok) {
        showBaseError(app_, QStringLiteral("База данных %1 не создана: %2").arg(name, schema.error));
        return false;
    }

    // False for settingsRowsIn: the schema has only just been made, so the start data must bring
    // the settings rows, and a failure there drops the database.
    if (!offerStartContents(params, name, false))
        return false;

    // The page's list is renewed only when there is a page and a connection; without them the
    // database still counts as made.
    if (page_.exists() && data_.isConnected())
        page_.setListedBases(data_.FillBases());
    app_.Memo_Lines_Add(QStringLiteral("База данных %1 создана").arg(name));
    app_.balloon.OperationComplete(restr(kCreatedText) + name + QLatin1Char('"'));
    return true;
}

}  // namespace corvane
