// The database page's buttons in the running program against the private
// server: a new database made (No to the demonstration data still loads the
// settings rows), names that must not be made or dropped refused, a listed
// database dropped after one question, the copy restored, a damaged copy
// refused with every table as it was.
#include "app/program.h"
#include "app/startup.h"
#include "data/connection.h"
#include "data/sql_names.h"
#include "platform/appdir.h"
#include "platform/private_db_server.h"
#include "app/program_bases.h"
#include "geo/kvq_file.h"
#include "geo/windows/tfmimportcards.h"
#include "platform/process_list.h"
#include "shell/app.h"
#include "shell/frame.h"
#include "shell/language.h"
#include "shell/settings_store.h"
#include "shell/params_file.h"
#include "shell/session.h"
#include "shell/shutdown.h"
#include "shell/startup_sequence.h"
#include "shell/windows/tfmoptions.h"
#include "tests/app/fake_program_process.h"
#include "tests/support/fake_power_off.h"
#include "tests/support/fake_startup.h"
#include "tests/support/private_server_fixture.h"
#include "tests/support/test_caps.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QTimer>
#include <QTreeWidget>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>

#include <algorithm>
#include <algorithm>
#include <memory>

namespace corvane {
namespace CORVANE_TU {

// Runs a whole Program against the private server and clicks the buttons of its database page as a
// user would. SetUp writes the parameters file, builds the windows and the program, and pumps
// events until the start-up is over. A hook answers the balloons and keeps them in a list, which
// the tests read for errors and questions. What really happened in a database is checked apart
// from the program, by counting rows over a separate connection. Successful jobs may end the run,
// so the tests and TearDown both look at whether the shutdown has already run.
class OptionsBasesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // Has to come before the first appDir() below: the parameters file and the log are both
        // placed by it, inside the temporary folder.
        setAppDir(home.path());
        QString error;
        server = test::privateServer(&error);
        ASSERT_NE(server, nullptr) << error.toStdString();
        // The process id keeps the databases of test programs running side by side apart: process
        // 4321 works on opt4321, base1p4321 and foreign4321.
        const qint64 pid = QCoreApplication::applicationPid();
        dbName = QStringLiteral("opt%1").arg(pid);
        newName = QStringLiteral("base1p%1").arg(pid);
        foreignName = QStringLiteral("foreign%1").arg(pid);
        ConnectionValues v = defaultConnectionValues(false);
        v.name = dbName;
        // Written before the program exists, so that the start-up finds dbName as its database
        // instead of the default name.
        ASSERT_TRUE(writeParamsFile(appDir() + QStringLiteral("params.cip"), v, &error)) << error.toStdString();

        app.statusLog.setLogFilePath(appDir() + QStringLiteral("log.txt"));
        // Each message is recorded before it is answered, so the list holds questions as well as
        // plain notices, in the order they came.
        app.balloon.setTestHook([this](const BalloonMessage& m) {
            shown << m;
            if (m.buttons == BalloonButtons::Ok)
                return int(MessageBalloon::Ok);
            // Every question gets Yes, so a drop or a restore goes ahead without further help;
            // only the one about the demonstration data follows demoAnswer.
            return int(m.text == restr(1126) ? demoAnswer : MessageBalloon::Yes);
        });
        createAllWindows(app, {});
        ProgramOptions o;
        o.externalServer = server;
        o.powerOff = &power;
        o.process = &process;
        program = std::make_unique<Program>(app, o);
        program->wire();
        // Set over the start-up before the main window is shown, because the start-up runs from
        // the event loop further down and must already meet the override.
        frame = std::make_unique<test::FrameOverride>(program->startup());
        frame->onServiceLogin = [](bool, bool, QString*, QString*) { return false; };
        app.session.commandLine = {QString::fromUtf8("-uАдминистратор"), QStringLiteral("-p")};
        app.session.formsCreated = true;
        app.mainWindow()->show();
        QElapsedTimer t;
        t.start();
        // The start-up needs the event loop to go on. Leaving the loop on closing or at the time
        // cap keeps a failed start from hanging the test; the assertion after it then reports the
        // start-up still pending.
        while (app.session.startupPending && !app.session.closing && t.elapsed() < testCapMs(kHangCapMs))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_FALSE(app.session.startupPending);
        options = app.window<TfmOptions>(u"fmOptions");
        ASSERT_NE(options, nullptr);
        // Messages of the start-up are dropped, so the counts in a test cover only what its own
        // clicks caused.
        shown.clear();
    }
    void TearDown() override
    {
        // TearDown also runs after a failed SetUp, when there may be no program yet. A test that
        // made or restored a database has already run the shutdown, and it is not run a second
        // time.
        if (program && !program->shutdown().hasRun())
            program->shutdown().close_tarvisk(false, false);
        // The override was built on the program's start-up object, so it goes first, while that
        // object still exists.
        frame.reset();
        program.reset();
        // Dropped after the program is gone, so nothing of it still works on them. IF EXISTS
        // covers the names a test never created.
        if (server)
            for (const QString& n : {dbName, newName, foreignName})
                test::execOnServer(QStringLiteral("DROP DATABASE IF EXISTS ") + quoteIdentifier(n));
    }

    // Opens a fresh connection for each call, so it sees what the server holds and not what the
    // program believes. Returns -1 when the database can't be opened, the statement fails or there
    // is no row, which keeps a failure apart from a true count of 0.
    int countIn(const QString& database, const QString& sql)
    {
        ConnectionParams p;
        p.socketPath = server->socketPath();
        p.database = database;
        ScopedConnection c(p, QStringLiteral("options_db_test"));
        if (!c.isOpen())
            return -1;
        QSqlQuery q(c.db());
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    }

    // Joins the lines of the whole run, start-up included, so a test can look for a text without
    // knowing its line.
    QString log() const
    {
        QStringList out;
        for (int i = 0; i < app.statusLog.lineCount(); ++i)
            out << app.statusLog.line(i);
        return out.join(u'\n');
    }

    QTemporaryDir home;
    PrivateDbServer* server = nullptr;
    QString dbName;
    QString newName;
    QString foreignName;
    // Read when the question comes, so a test that wants the demonstration data can set it just
    // before its click.
    int demoAnswer = MessageBalloon::No;
    QStringList texts() const
    {
        QStringList out;
        for (const BalloonMessage& m : shown)
            out << m.text;
        return out;
    }
    // Counts from the last shown.clear(), so a test that checks several clicks clears the list
    // before each one.
    int errors() const
    {
        return int(std::count_if(shown.begin(), shown.end(),
                                 [](const BalloonMessage& m) { return m.kind == BalloonKind::Error; }));
    }
    // Declared before the program, which works on it, so it is destroyed after it.
    App app;
    test::FakePowerOff power;
    std::unique_ptr<Program> program;
    std::unique_ptr<test::FrameOverride> frame;
    TfmOptions* options = nullptr;
    QList<BalloonMessage> shown;
    test::FakeProgramProcess process;
};

TEST_F(OptionsBasesTest, ANewDatabaseGetsItsTablesAndTheSettingsRowsWhateverTheDemoAnswer)
{
    // Adds a row the demonstration data would bring. Without it an empty bookmarks table would not
    // prove that the answer No was respected.
    QFile start(program->store().startDataPath());
    ASSERT_TRUE(start.open(QIODevice::Append));
    start.write("INSERT INTO bookmarks (b_name) VALUES ('demo');\r\n");
    start.close();

    options->show();
    ASSERT_TRUE(options->btCreateBase->isEnabled());
    options->cbBase_name->setCurrentText(newName);
    // The creation runs to its end inside the click, so the checks below need no waiting.
    options->btCreateBase->click();

    EXPECT_EQ(errors(), 0) << texts().join(u'\n').toStdString();
    EXPECT_TRUE(texts().contains(restr(1126))) << "the demonstration data is asked for";
    EXPECT_EQ(countIn(newName, "SELECT COUNT(*) FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_SCHEMA = DATABASE()"), 21);
    // The settings rows must be there even though the demonstration data was declined; a new
    // database without them would show 0 here.
    EXPECT_EQ(countIn(newName, "SELECT COUNT(*) FROM params"), 364);
    EXPECT_EQ(countIn(newName, "SELECT COUNT(*) FROM bookmarks"), 0) << "No to the demonstration data";
    // Another database: Apply takes it and the program restarts on it.
    EXPECT_TRUE(program->shutdown().hasRun());
    EXPECT_EQ(shown.last().text, QString::fromUtf8("Произошла смена базы. Необходима перезагрузка программы!"));
    // This run's end is replaced (the process goes on), so no copy was
    // started to wait for it: a new copy would wait for an end that never
    // comes (here: a second test program running every test).
    const QString after = QString::number(QCoreApplication::applicationPid());
    // Both texts are compared with whole arguments, so a process whose path or longer argument
    // merely includes the same digits does not count.
    for (const ProcessInfo& p : ProcessList().processes())
        EXPECT_FALSE(p.arguments.contains(QStringLiteral("--after")) && p.arguments.contains(after))
            << p.arguments.join(u' ').toStdString();
}

TEST_F(OptionsBasesTest, ServerAndForeignDatabasesAreNeitherMadeNorDropped)
{
    // A database with a single table that is not one of the program's. The count of 1 after each
    // round shows that nothing was added to it and that it was not dropped.
    ASSERT_TRUE(test::execOnServer("CREATE DATABASE " + quoteIdentifier(foreignName)));
    ASSERT_TRUE(test::execOnServer("CREATE TABLE " + quoteIdentifier(foreignName) + ".keep (id INT)"));
    options->show();
    for (const QString& name : {QStringLiteral("mysql"), foreignName}) {
        shown.clear();
        options->cbBase_name->setCurrentText(name);
        options->btCreateBase->click();
        EXPECT_EQ(errors(), 1) << name.toStdString() << ": " << texts().join(u'\n').toStdString();
        EXPECT_FALSE(texts().contains(restr(1123))) << "no question before a refusal";
    }
    EXPECT_EQ(countIn(foreignName, "SELECT COUNT(*) FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_SCHEMA = DATABASE()"), 1);
    // The server's own database must still open and hold its users; a lost table would give -1 and
    // fail as well.
    EXPECT_GT(countIn("mysql", "SELECT COUNT(*) FROM user"), 0);

    // Dropping: the current database, an unlisted one.
    for (const QString& name : {dbName, foreignName}) {
        shown.clear();
        options->cbBase_name->setCurrentText(name);
        options->TeButton4->click();
        EXPECT_EQ(errors(), 1) << name.toStdString();
        EXPECT_EQ(shown.size(), 1) << "refused without a question";
    }
    EXPECT_EQ(countIn(foreignName, "SELECT COUNT(*) FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_SCHEMA = DATABASE()"), 1);
    EXPECT_FALSE(program->shutdown().hasRun());
}

TEST_F(OptionsBasesTest, AListedDatabaseIsDroppedAfterOneQuestion)
{
    ConnectionParams p;
    p.socketPath = server->socketPath();
    // Made directly and not through the page's button, which would end the run with a change of
    // database. The parameters name no database, since this one does not exist yet.
    ASSERT_TRUE(program->bases().creation().createBase(p, newName, false));
    // Needed for the rest: a name missing from the page's list is refused without a question.
    ASSERT_TRUE(options->bases().contains(newName));
    shown.clear();
    options->show();
    options->cbBase_name->setCurrentText(newName);
    options->TeButton4->click();
    ASSERT_EQ(shown.size(), 2) << texts().join(u'\n').toStdString();
    EXPECT_EQ(shown[0].text, restr(1186) + newName + "\"?!");
    EXPECT_EQ(shown[1].kind, BalloonKind::Warning);
    // SELECT 1 needs no table, so -1 can only come from a connection that did not open, which
    // means the database itself is gone.
    EXPECT_EQ(countIn(newName, "SELECT 1"), -1) << "dropped";
    EXPECT_FALSE(options->bases().contains(newName));
    EXPECT_TRUE(options->cbBase_name->currentText().isEmpty());
}

TEST_F(OptionsBasesTest, TheCopyRestoresTheDatabaseAndADamagedOneChangesNothing)
{
    ProgramBases& bases = program->bases();
    // Stands in for the user's choice of a file and has no extension; with the archive box ticked
    // the result is copy.zip, and the plain copy.sql must not be left beside it.
    bases.testSaveFile = home.filePath("copy");
    options->show();
    options->chArch->setChecked(true);
    options->btCopyBase->click();
    const QString zip = home.filePath("copy.zip");
    ASSERT_TRUE(QFile::exists(zip)) << texts().join(u'\n').toStdString();
    EXPECT_FALSE(QFile::exists(home.filePath("copy.sql")));
    EXPECT_EQ(errors(), 0);
    EXPECT_TRUE(options->btCopyBase->isEnabled()) << "the buttons come back after the job";
    EXPECT_FALSE(options->panel->isVisible());
    const int users = countIn(dbName, "SELECT COUNT(*) FROM params");
    ASSERT_EQ(users, 364);

    ConnectionParams p;
    p.socketPath = server->socketPath();
    p.database = dbName;
    {
        // The block closes this connection before the restore starts. Leaving 10 of the 364 rows
        // makes the outcomes differ: 10 means untouched, 364 means restored.
        ScopedConnection c(p, "options_bases_change");
        QSqlQuery q(c.db());
        ASSERT_TRUE(q.exec("DELETE FROM params WHERE id > 10"));
    }

    // A damaged copy: refused, nothing changed, the program goes on.
    QFile good(zip);
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    QByteArray bytes = good.readAll();
    good.close();
    // A zip archive keeps its directory at the end of the file, so losing the last 100 bytes takes
    // away the part a reader starts from.
    bytes.truncate(bytes.size() - 100);
    QFile bad(home.filePath("bad.zip"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(bytes);
    bad.close();
    shown.clear();
    bases.testOpenFile = bad.fileName();
    options->btRestoreBase->click();
    EXPECT_EQ(errors(), 1) << texts().join(u'\n').toStdString();
    EXPECT_EQ(countIn(dbName, "SELECT COUNT(*) FROM params"), 10);
    EXPECT_FALSE(program->shutdown().hasRun());

    // The good copy: the rows are back and the program restarts.
    shown.clear();
    // The good copy has to come second: restoring it ends the run, and the damaged one must be
    // tried on a program that is still working.
    bases.testOpenFile = zip;
    options->btRestoreBase->click();
    EXPECT_EQ(errors(), 0) << texts().join(u'\n').toStdString();
    EXPECT_EQ(countIn(dbName, "SELECT COUNT(*) FROM params"), 364);
    EXPECT_TRUE(program->shutdown().hasRun());
    EXPECT_EQ(shown.last().text, restr(1146));
}

// The copy's bars (the page's and the status bar's) only move forward,
// through the rows and then the zipping, and end full.
TEST_F(OptionsBasesTest, TheCopysBarsOnlyMoveForward)
{
    {
        ConnectionParams p;
        p.socketPath = server->socketPath();
        p.database = dbName;
        ScopedConnection c(p, "options_bases_rows");
        QSqlQuery q(c.db());
        // seq_1_to_6000 is a table the server generates by itself. It gives 6000 points shared
        // among objects 0 to 4, with latitudes from 55.00001 to 55.06, enough rows for the bars to
        // move in steps.
        ASSERT_TRUE(q.exec("INSERT INTO gps_coords (id_obj, date, time, lat, lon) "
                           "SELECT seq % 5, '2026-12-10', '09:05:03', 55 + seq / 1e5, 37 FROM seq_1_to_6000"));
    }
    auto* statusBar = app.mainWindow()->findChild<QProgressBar*>(QStringLiteral("statusProgress"));
    ASSERT_NE(statusBar, nullptr);
    struct Trace {
        QList<int> values;
        int backwards = 0;
        void add(int v)
        {
            // Only a smaller value counts as a step back: 10, 40, 30 gives one.
            if (!values.isEmpty() && v < values.last())
                ++backwards;
            values << v;
        }
    };
    Trace page, status;
    // Each bar as it is painted: at every value it takes.
    QObject::connect(options->pbar1, &QProgressBar::valueChanged, options, [&](int v) { page.add(v); });
    // Connected before the click, since the copy is over when the click returns. valueChanged
    // comes only when the value differs, so repeated values are not recorded.
    QObject::connect(statusBar, &QProgressBar::valueChanged, statusBar, [&](int v) { status.add(v); });

    program->bases().testSaveFile = home.filePath("forward");
    options->show();
    options->chArch->setChecked(true);
    options->btCopyBase->click();
    ASSERT_TRUE(QFile::exists(home.filePath("forward.zip"))) << texts().join(u'\n').toStdString();
    for (const Trace* t : {&page, &status}) {
        QStringList shownValues;
        for (int v : t->values)
            shownValues << QString::number(v);
        EXPECT_EQ(t->backwards, 0) << shownValues.join(u' ').toStdString();
        ASSERT_FALSE(t->values.isEmpty());
        // The two bars have different scales: the page's ends at its own maximum, the status bar's
        // at 100.
        EXPECT_EQ(t->values.last(), t == &page ? options->pbar1->maximum() : 100) << shownValues.join(u' ').toStdString();
        EXPECT_GT(t->values.size(), 5) << "the bar moves during the copy, not only at its end";
    }
}

TEST_F(OptionsBasesTest, ThePlannersCopyAndOptimisationWorkOnTheCurrentDatabase)
{
    QString why;
    ASSERT_TRUE(program->bases().backup().plannedBackup(&why)) << why.toStdString();
    const QStringList files = QDir(home.filePath("backup")).entryList(QDir::Files);
    // Exactly one file: the archive alone, with no unpacked copy left in the folder.
    ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString();
    EXPECT_TRUE(files[0].startsWith(dbName + "_")) << files[0].toStdString();
    EXPECT_TRUE(files[0].endsWith(".zip")) << files[0].toStdString();
    EXPECT_TRUE(log().contains(restr(1137)));
    EXPECT_TRUE(log().contains(restr(1140)));
    EXPECT_FALSE(app.frame()->globeVisible());

    {
        ConnectionParams p;
        p.socketPath = server->socketPath();
        p.database = dbName;
        ScopedConnection c(p, "options_bases_holes");
        QSqlQuery q(c.db());
        // Removing the rows with ids 3, 6, 9 and so on leaves holes in the table's file for the
        // optimisation to win back.
        ASSERT_TRUE(q.exec("DELETE FROM params WHERE id % 3 = 0"));
    }
    // Checked first because a table without free space would make the zero after the optimisation
    // prove nothing.
    ASSERT_GT(countIn(dbName, "SELECT DATA_FREE FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                              "AND TABLE_NAME = 'params'"),
              0);
    ASSERT_TRUE(program->bases().optimization().optimize(&why)) << why.toStdString();
    EXPECT_EQ(countIn(dbName, "SELECT DATA_FREE FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                              "AND TABLE_NAME = 'params'"),
              0);
    EXPECT_TRUE(log().contains(restr(780)));
    // The closing quote is part of the search, so a longer table name beginning with params would
    // not match.
    EXPECT_TRUE(log().contains(restr(781) + "params\""));
    EXPECT_TRUE(log().contains(restr(782)));
    EXPECT_FALSE(app.frame()->globeVisible());
}

TEST_F(OptionsBasesTest, TheTickedMapFilesOfTheCardsFolderGoIntoTheNewDatabase)
{
    // Two map files in "cards/": the first stays ticked, the second is unticked.
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("cards")));
    // One group, one primitive and two vertices give the counts 1, 1 and 2 at the end. The second
    // file differs only in its group name, so importing it as well would give 2, 2 and 4.
    KvqMap map;
    KvqGroup g;
    g.name = QStringLiteral("Город");
    Primitive p;
    p.object_type = 2;
    p.comment = QStringLiteral("Дорога");
    p.vertices = {{37.5, 55.75}, {37.625, 55.75}};
    g.primitives = {p};
    map.groups = {g};
    QString error;
    ASSERT_TRUE(writeKvqFile(home.filePath(QStringLiteral("cards/a.kvq")), map, &error)) << error.toStdString();
    map.groups[0].name = QStringLiteral("Лишнее");
    ASSERT_TRUE(writeKvqFile(home.filePath(QStringLiteral("cards/b.kvq")), map, &error)) << error.toStdString();

    auto* cards = app.window<TfmImportCards>(u"fmImportCards");
    ASSERT_NE(cards, nullptr);
    QStringList listed;
    // Answered once it shows (other steps of the creation pump events before it).
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (!cards->isVisible())
            return;
        // Stopped before the OK click, so the window is answered once even if events are pumped
        // again during the import.
        answer.stop();
        for (int i = 0; i < cards->lbOld->topLevelItemCount(); ++i)
            listed << cards->lbOld->topLevelItem(i)->text(0) + QLatin1Char('|') + cards->lbOld->topLevelItem(i)->text(1);
        if (cards->lbOld->topLevelItemCount() > 1)
            cards->lbOld->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        cards->buttons->button(QDialogButtonBox::Ok)->click();
    });
    // Started before the creation, which returns only when the window has been answered. If the
    // window never shows, the list stays empty and the size check fails.
    answer.start();
    ConnectionParams params;
    params.socketPath = server->socketPath();
    ASSERT_TRUE(program->bases().creation().createBase(params, newName, false));
    ASSERT_EQ(listed.size(), 2);
    // The bar separates the two columns, so this also checks that the first one holds the bare
    // file name without its folder.
    EXPECT_TRUE(listed[0].startsWith(QStringLiteral("a.kvq|"))) << listed[0].toStdString();
    EXPECT_TRUE(listed[0].endsWith(QStringLiteral(" Байт"))) << listed[0].toStdString();
    EXPECT_EQ(countIn(newName, "SELECT COUNT(*) FROM sobj_groups"), 1);
    EXPECT_EQ(countIn(newName, "SELECT COUNT(*) FROM primitives"), 1);
    EXPECT_EQ(countIn(newName, "SELECT COUNT(*) FROM sobj_coords"), 2);
    for (const BalloonMessage& m : shown)
        EXPECT_FALSE(m.text.contains(QStringLiteral("Импорт карт"))) << "no success message at creation";
}

TEST(ImportCardsList, SizesReadInBytesKilobytesOrMegabytes)
{
    EXPECT_EQ(fileSizeText(0), QStringLiteral("0 Байт"));
    EXPECT_EQ(fileSizeText(1023), QStringLiteral("1023 Байт"));
    EXPECT_EQ(fileSizeText(1024), QStringLiteral("1 КБ"));
    // One byte over 5 megabytes still reads as 5: the remainder is not shown and does not push the
    // number up. The lines above fix the change of unit at exactly 1024.
    EXPECT_EQ(fileSizeText(5 * 1024 * 1024 + 1), QStringLiteral("5 МБ"));
}

}  // namespace
}  // namespace corvane
