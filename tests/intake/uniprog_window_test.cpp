// The device programmer window: the fetch of both records from the fake
// service with the balloons that say how it went, the fallback to the
// stored blob, the upload behind the access code with the success text
// only after the service's ack, the file round trip, the marks and the
// window log's cap.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QJsonArray>
#include <QJsonObject>

#include "data/connection.h"
#include "data/objects.h"
#include "intake/device_settings_exchange.h"
#include "intake/service_config.h"
#include "intake/service_sock.h"
#include "intake/settings_upload.h"
#include "intake/tracker_packet.h"
#include "intake/windows/tfmuniprog.h"
#include "shell/message_balloon.h"
#include "shell/settings.h"
#include "tests/support/fake_service.h"
#include "tests/support/run_events.h"
#include "tests/support/schema_fixture.h"

namespace corvane {
namespace CORVANE_TU {

using test::FakeService;
using test::FakeServiceFaults;
using test::FakeServiceObject5;

// Drives the programmer window through its button handlers and compares the object's record, the
// database column, the balloons and the log with what the fake service was told to say. SetUp
// joins the pieces: the window gets the object list, the database connection, the balloon and a
// DirectService that talks to the fake peer. A test fills in the service object, hands it to the
// peer with setObjects5, clicks, and calls settle() before it looks at results, because the
// window's database work is answered through the event loop. The setObjects5 call takes a copy, so
// a later change to the service object needs another call.
struct NoReport : ServiceReport {
    void status(const QString&) override {}
    void errorLine(const QString&) override {}
    void balloon(const QString&, const QString&) override {}
};

// The exchanges on the test's thread, against the fake service and the
// test's database.
class DirectService : public ProgrammerService {
public:
    DirectService(ServiceConfig c, std::function<QSqlDatabase()> db) : config(c), db_(std::move(db)) {}
    ProgrammerFetch load_options(const obj& object) override
    {
        // A new connection is made from the current config at each call, so a test that changes
        // the config affects the next exchange.
        ServiceSock sock(config);
        return fetch_device_settings(sock, object, tracker_device_password(QString::fromLatin1(kDefaultDevicePassword)),
                                     report, 2);
    }
    bool upload_device_settings(const obj& object) override
    {
        // Counted before the exchange, so an upload that fails counts too and a zero proves that
        // the window never asked for one.
        ++uploads;
        ServiceSock sock(config);
        return send_tarvisk5(sock, db_(), object, true, report, 2);
    }
    // The service's own copy, taken at construction. Changing the fixture's config afterwards has
    // no effect here.
    ServiceConfig config;
    NoReport report;
    int uploads = 0;

private:
    // A function and not a connection, so the database is asked for at each upload.
    std::function<QSqlDatabase()> db_;
};

// SetUp's INSERT and the expected log line spell out this number, so they have to change together
// with it.
constexpr qint32 kId = 17;

// Tests steer the window from outside through the service object, the code flag and the window's
// two ask functions, which stand in for the dialogs.
class UniprogWindowTest : public test::SchemaDatabaseTest {
protected:
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        // A fatal assertion in the base SetUp leaves just that function, so without this test the
        // set-up would go on with no usable database.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(peer.start());
        QSqlQuery q(db());
        // Object 16 is in the table but not in the object list, so a position in the list cannot
        // be mistaken for a position in the table.
        ASSERT_TRUE(q.exec("INSERT INTO gps_objects (id_obj, name, type, pass) VALUES (16, 'Other', 1, 'x')"));
        ASSERT_TRUE(q.exec("INSERT INTO gps_objects (id_obj, name, type, pass) VALUES (17, 'Truck', 1, 'p17')"));
        // The object list of a restricted user: object 17 alone, at position 0.
        all_obj o;
        o.obj.id_obj = kId;
        // lastInsertId() belongs to the latest INSERT of this query, which is object 17. Another
        // insert placed in between would tie the object to the wrong row.
        o.obj.row_id = q.lastInsertId().toLongLong();
        o.obj.name = QStringLiteral("Truck");
        o.obj.pass = QStringLiteral("p17");
        o.obj.type = 1;
        o.obj.hard = defaultHard(kId);
        objects.allObjects.push_back(o);

        service.password = "p17";
        config.host = QStringLiteral("127.0.0.1");
        // The port is read after start(), when the peer is listening.
        config.port = peer.port();
        config.dataSource = 1;
        direct = std::make_unique<DirectService>(config, [this] { return db(); });

        // The hook records each message as title|text and answers Ok at once, so no test waits for
        // a click.
        balloon.setTestHook([this](const BalloonMessage& m) {
            shown << m.title + u'|' + m.text;
            return MessageBalloon::Ok;
        });
        TfmUniprog::Context c;
        c.objects = &objects;
        connections = std::make_unique<FixedConnection>(params());
        c.connections = connections.get();
        c.balloon = &balloon;
        w.setContext(c);
        w.setService(direct.get());
        w.setObject(kId);
        // The flag is read when the window asks, so a test can still set it to false after SetUp.
        w.askAccessCode = [this] { return code; };
        // Comes last because the window needs its context, service and object before it can show
        // them.
        w.FormShow();
    }
    // This and second() return references into the list. A test that compares before and after has
    // to keep a copy.
    hrd& first() { return objects.allObjects[0].obj.hard; }
    hrd& second() { return objects.allObjects[0].obj.hard2; }
    // Reads the column straight from the database, past the window. A failed query, a missing row
    // and a NULL column all come back as an empty array.
    QByteArray stored()
    {
        QSqlQuery q(db());
        q.prepare("SELECT hard FROM gps_objects WHERE id_obj = ?");
        q.addBindValue(kId);
        return q.exec() && q.next() ? q.value(0).toByteArray() : QByteArray();
    }
    // The name has to be one of the window's fields, since value() gives a null pointer for an
    // unknown key.
    QLineEdit* edit(const char* name) { return w.fresh.edits.value(QString::fromLatin1(name)); }
    // Runs events until the window has the answer of its store.
    void settle() { ASSERT_TRUE(test::runEventsUntil([this] { return !w.waiting(); })) << "the store did not answer"; }
    int loadOptions()
    {
        // Stays at -1 if the signal is not emitted, which keeps that case apart from 0, the answer
        // when no record was loaded.
        int flags = -1;
        QObject context;  // ends the connection with this call
        QObject::connect(&w, &TfmUniprog::optionsLoaded, &context, [&flags](int f) { flags = f; });
        w.load_options();
        settle();
        return flags;
    }
    QStringList logLines() const
    {
        QStringList out;
        for (int k = 0; k < w.memo->count(); ++k)
            out << w.memo->item(k)->text();
        return out;
    }

    FakeService peer;
    FakeServiceObject5 service;
    ServiceConfig config;
    std::unique_ptr<DirectService> direct;
    Objects objects;
    std::unique_ptr<FixedConnection> connections;
    MessageBalloon balloon;
    QStringList shown;
    bool code = true;
    // Declared last and so destroyed first, while the objects, connection, balloon and service it
    // was given still exist.
    TfmUniprog w;
};

hrd sample(int objectNumber, const QString& host)
{
    hrd h = defaultHard(objectNumber);
    h.gpr.host = host;
    h.block[8] = 200;  // PASSIVE pause 200
    // The pause is held in two bytes, low byte first: 200 + 256 * 0 = 200. Clearing the high byte
    // keeps the default's value out of the sum.
    h.block[9] = 0;
    return h;
}

TEST_F(UniprogWindowTest, BothRepliesLoadBothRecordsAndShowBothPageSets)
{
    // The two records differ in their host, which shows below which reply ended up in which record
    // and on which page set.
    service.update = create_hard_file(sample(kId, "update.example"));
    service.settings = create_hard_file(sample(kId, "actual.example"));
    peer.setObjects5({service});
    w.AdvGlowButton4Click();
    settle();
    EXPECT_EQ(first().gpr.host, "update.example");
    EXPECT_EQ(second().gpr.host, "actual.example");
    EXPECT_EQ(edit("AdvEdit18")->text(), "update.example");
    EXPECT_EQ(w.actual.edits.value("AdvEdit18")->text(), "actual.example");
    EXPECT_EQ(edit("AdvEdit11")->text(), "200");
    // isHidden() reports the pager's own state, while isVisible() would also depend on its parents
    // being on the screen.
    EXPECT_FALSE(w.MainPager->isHidden());
    EXPECT_TRUE(w.MainPager->isTabVisible(w.MainPager->indexOf(w.opActual)));
    // One balloon for the whole fetch, not one for each record.
    EXPECT_EQ(shown, QStringList{"ВЫПОЛНЕНО!|Настройки загружены с сервера..."});
    EXPECT_EQ(stored(), service.update);  // the checked settings for update go to blob hard
    EXPECT_TRUE(logLines().contains("Авторизация17:Truck"));
    EXPECT_EQ(logLines().last(), "Настроки прибора получены.");
}

// The commands of generation 5 the service heard, in order.
QList<int> heardCommands(const FakeService& peer)
{
    QList<int> out;
    for (const QJsonValue& v : peer.log()) {
        const QJsonValue cmd = v.toObject().value(QStringLiteral("cmd"));
        // An entry without a numeric cmd is passed over, because a missing key gives an undefined
        // value for which isDouble() is false.
        if (cmd.isDouble())
            out << cmd.toInt();
    }
    return out;
}

TEST_F(UniprogWindowTest, SettingsForUpdateThatFailTheFieldCheckAreNotFollowedByTheRequestForTheActualOnes)
{
    hrd bad = sample(kId, "update.example");
    bad.block[8] = 20;  // PASSIVE pause 20, below its least value
    bad.block[9] = 0;
    service.update = create_hard_file(bad);
    // Good actual settings are on offer, so their absence afterwards comes from the request not
    // being made.
    service.settings = create_hard_file(sample(kId, "actual.example"));
    peer.setObjects5({service});
    const hrd actualBefore = second();
    w.AdvGlowButton4Click();
    settle();

    const QList<int> heard = heardCommands(peer);
    EXPECT_TRUE(heard.contains(int(kCommandUpdateSettings))) << "command 17 was asked";
    EXPECT_FALSE(heard.contains(int(kCommandActualSettings))) << "command 1 went on the wire";
    EXPECT_EQ(second(), actualBefore);
    EXPECT_TRUE(stored().isEmpty()) << "settings that fail the check are not stored";
    EXPECT_FALSE(w.MainPager->isTabVisible(w.MainPager->indexOf(w.opActual)));
}

TEST_F(UniprogWindowTest, AnotherKindOfUpdateReplyLeavesTheFirstRecordAndGoesOnWithTheSecond)
{
    service.update = create_hard_file(sample(kId, "update.example"));
    service.updateCommand = 3;
    service.settings = create_hard_file(sample(kId, "actual.example"));
    peer.setObjects5({service});
    const hrd before = first();
    // 2 alone stands for the second record, so the flags tell the caller that the first one was
    // not replaced.
    EXPECT_EQ(loadOptions(), 2);
    EXPECT_EQ(first(), before);
    EXPECT_EQ(second().gpr.host, "actual.example");
}

TEST_F(UniprogWindowTest, NeitherReplyCarryingSettingsShowsTheStoredBlobAndAnError)
{
    hrd kept = sample(kId, "stored.example");
    QSqlDatabase d = db();
    // Writes to the database only. The record in memory keeps its default host, so the host
    // expected below can come from nowhere but the blob.
    save_hard_obj(d, objects.allObjects[0].obj.row_id, kept);
    service.updateCommand = 3;
    peer.setObjects5({service});
    w.AdvGlowButton4Click();
    settle();
    EXPECT_EQ(first().gpr.host, "stored.example");
    EXPECT_EQ(edit("AdvEdit18")->text(), "stored.example");
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("ОШИБКА!|")) << shown[0].toStdString();
    EXPECT_FALSE(w.MainPager->isTabVisible(w.MainPager->indexOf(w.opActual)));
    EXPECT_TRUE(logLines().contains("На сервере нет настроек (прибор ни разу не выходил на связь с сервером)"));
}

TEST_F(UniprogWindowTest, AnEmptyRecordChangesNothingAndSetsNoFlag)
{
    service.update = QByteArray();
    peer.setObjects5({service});
    const hrd before = first();
    // 0 and not -1: the signal is emitted even when nothing was loaded.
    EXPECT_EQ(loadOptions(), 0);
    EXPECT_EQ(first(), before);
}

TEST_F(UniprogWindowTest, AFailedLoginOrSilentServiceNamesItsStep)
{
    // The object in the list keeps the password p17, so the two sides no longer agree.
    service.password = "wrong";
    peer.setObjects5({service});
    EXPECT_EQ(loadOptions(), 0);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains("авторизация")) << shown[0].toStdString();

    // The messages pile up over the whole test and have to be cleared before the second count.
    shown.clear();
    service.password = "p17";
    // The peer still holds the copy with the wrong password. Without this call the login would
    // fail again and the silent case would not be reached.
    peer.setObjects5({service});
    FakeServiceFaults f;
    f.silent = true;
    peer.setFaults(f);
    direct->config.port = peer.port();
    EXPECT_EQ(loadOptions(), 0);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("ОШИБКА!|")) << shown[0].toStdString();
}

TEST_F(UniprogWindowTest, TheUploadSendsBlobHardAndSaysDoneOnlyAfterTheAck)
{
    peer.setObjects5({service});
    edit("AdvEdit11")->setText("300");
    w.AdvGlowButton1Click();
    settle();
    // Has to be fatal, as the next lines index the first element.
    ASSERT_EQ(peer.objects5().size(), 1u);
    hrd got;
    load_hard_blb(peer.objects5()[0].received, got);
    // 300 travels as the bytes 44 and 1: 44 | (1 << 8) = 44 + 256 = 300.
    EXPECT_EQ(got.block[8] | (got.block[9] << 8), 300);
    EXPECT_EQ(shown, QStringList{"ВЫПОЛНЕНО!|Настройки переданы на сервер..."});

    shown.clear();
    FakeServiceFaults f;
    // The settings themselves are unchanged, so the error can come only from the missing ack.
    f.rejectSettings = true;
    peer.setFaults(f);
    w.AdvGlowButton1Click();
    settle();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("ОШИБКА!|")) << shown[0].toStdString();
}

TEST_F(UniprogWindowTest, AWrongOrCancelledAccessCodeStoresAndSendsNothing)
{
    peer.setObjects5({service});
    // The window gets a plain bool, so a wrong code and a cancelled question look the same to it.
    code = false;
    // A valid change is waiting in the form, which leaves the access code as the one thing between
    // the click and the store.
    edit("AdvEdit11")->setText("300");
    w.AdvGlowButton1Click();
    settle();
    EXPECT_EQ(direct->uploads, 0);
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(UniprogWindowTest, ABadFieldIsMarkedOnItsPageAndNothingIsSent)
{
    peer.setObjects5({service});
    w.fresh.checks.value("AdvOfficeCheckBox12")->setChecked(true);
    edit("AdvEdit38")->clear();
    edit("AdvEdit13")->setText("599");
    w.fresh.pager->setCurrentIndex(0);
    w.AdvGlowButton1Click();
    settle();
    EXPECT_EQ(direct->uploads, 0);
    EXPECT_TRUE(stored().isEmpty());
    // Both fields are marked, so the check has to go on past the first bad one.
    EXPECT_TRUE(edit("AdvEdit38")->styleSheet().contains("red"));
    EXPECT_TRUE(edit("AdvEdit13")->styleSheet().contains("red"));
    EXPECT_EQ(w.fresh.pager->currentIndex(), 0);  // the object's SLEEP pause came last
    // The ticked box has not reached the record: a form that fails the check must leave the object
    // as it was.
    EXPECT_FALSE(first().gpr.phones[2].enabled);

    // Clicking a marked field takes its mark away.
    w.AdvEdit1Click(edit("AdvEdit13"));
    EXPECT_FALSE(edit("AdvEdit13")->styleSheet().contains("red"));
}

TEST_F(UniprogWindowTest, WhileTheStoreWorksTheButtonsWaitAndAFailureIsShownInsteadOfTheFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("device.blb");
    // The function refers to locals of the test, so the window may call it only while the test
    // body runs.
    w.askFileName = [&](bool) { return file; };
    objects.allObjects[0].obj.row_id = 999999;  // no such row
    w.AdvGlowButton2Click();
    // Looked at before any events run, while the answer of the store is still outstanding.
    EXPECT_TRUE(w.waiting());
    EXPECT_FALSE(w.TeButton2->isEnabled());
    EXPECT_FALSE(w.AdvGlowButton2->isEnabled());
    settle();
    EXPECT_TRUE(w.TeButton2->isEnabled());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("ОШИБКА!|Настройки прибора не сохранены: ")) << shown[0].toStdString();
    // The file is written after the store has succeeded, so a failed store must leave no file
    // behind.
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(UniprogWindowTest, AnAnswerAfterTheWindowClosedDoesNothing)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("device.blb");
    w.askFileName = [&](bool) { return file; };
    edit("AdvEdit11")->setText("300");
    w.AdvGlowButton2Click();
    ASSERT_TRUE(w.waiting());
    w.TeButton2Click();
    // Closing ends the wait at once and frees the buttons, without the answer having come.
    EXPECT_FALSE(w.waiting());
    EXPECT_TRUE(w.AdvGlowButton2->isEnabled());
    // The statement still ends on the worker: the record is stored, but
    // the window follows the answer no further.
    ASSERT_TRUE(test::runEventsUntil([this] { return !stored().isEmpty(); }));
    // The row can be seen in the database before the answer has reached this thread. Running
    // events a little longer gives a late answer the chance to show a balloon or write the file,
    // which the checks below would catch.
    test::runEventsFor(50);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(UniprogWindowTest, SaveThenLoadRestoresEveryFieldAndAShortFileKeepsTheRest)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("device.blb");
    // The values go into text fields, check boxes and a list, so each kind of control makes the
    // round trip.
    edit("AdvEdit1")->setText("4321");
    edit("AdvEdit4")->setText("77");
    w.fresh.checks.value("chSmena1")->setChecked(true);
    w.fresh.cbSched->setCurrentIndex(5);
    edit("AdvEdit37")->setText("79001112233");
    w.fresh.checks.value("AdvOfficeCheckBox11")->setChecked(true);
    w.askFileName = [&](bool) { return file; };
    w.AdvGlowButton2Click();
    settle();
    ASSERT_EQ(shown, QStringList{"ВЫПОЛНЕНО!|Настройки сохранены в файл \"" + file + "\"..."});
    const hrd saved = first();

    // Resetting the record and showing it again wipes the form, so the values checked below must
    // have come from the file.
    first() = defaultHard(kId);
    w.FormShow();
    shown.clear();
    w.AdvGlowButton3Click();
    settle();
    EXPECT_EQ(first(), saved);
    EXPECT_EQ(edit("AdvEdit1")->text(), "4321");
    EXPECT_EQ(w.fresh.cbSched->currentIndex(), 5);
    EXPECT_TRUE(w.fresh.checks.value("AdvOfficeCheckBox11")->isChecked());
    EXPECT_EQ(shown, QStringList{"ВЫПОЛНЕНО!|Настройки загружены из файла \"" + file + "\"..."});
    // A file fills the record for update alone, so the pages of the actual settings stay hidden.
    EXPECT_FALSE(w.MainPager->isTabVisible(w.MainPager->indexOf(w.opActual)));
    EXPECT_TRUE(logLines().contains("Актуальные настройки прибора неизвестны!"));

    // A file holding only the block: the modem fields stay as they were.
    hrd other = defaultHard(kId);
    other.block[8] = 150;
    QByteArray all = create_hard_file(other);
    QByteArray blockOnly;
    // The blob is a row of parts, each with one byte passed over here, one length byte and then
    // the data. The condition makes sure both leading bytes exist: with 10 bytes in all, 8 is the
    // last position where a part may begin.
    for (int at = 0; at + 2 <= all.size();) {
        // A plain char may be signed, and a length of 128 or more would then turn negative and
        // send the walk backwards.
        const int len = quint8(all.at(at + 1));
        if (len == 64)
            blockOnly = all.mid(at, 2 + len);
        // A part with 64 bytes of data takes 66 in the blob, so the next one begins 66 further on.
        at += 2 + len;
    }
    ASSERT_FALSE(blockOnly.isEmpty());
    QFile f(dir.filePath("short.blb"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(blockOnly);
    // Closing flushes the bytes to disk before the window opens the file.
    f.close();
    // A host found neither in the defaults nor in the file, so it survives only if the load leaves
    // missing parts alone.
    first().gpr.host = QStringLiteral("kept.example");
    w.askFileName = [&](bool) { return dir.filePath("short.blb"); };
    w.AdvGlowButton3Click();
    settle();
    EXPECT_EQ(first().gpr.host, "kept.example");
    EXPECT_EQ(first().block[8], 150);
}

TEST_F(UniprogWindowTest, TheLogHoldsAtMostAHundredLines)
{
    // Numbers 0 to 100 make 101 lines, and the count below also relies on the log being empty
    // after SetUp.
    for (int k = 0; k < 101; ++k)
        w.Memo_Lines_Add(QString::number(k));
    EXPECT_EQ(w.memo->count(), 101);
    w.Memo_Lines_Add("next");
    // A line that arrives when 101 are present empties the list first and is then the only one.
    EXPECT_EQ(logLines(), QStringList{"next"});
    EXPECT_EQ(w.memo->currentRow(), 0);
}

// Sends real key presses, because setText() would bypass the field's key handling.
void type(QLineEdit* e, const QString& keys)
{
    for (QChar c : keys) {
        // A digit gets its own key code, so 7 becomes Key_7. Any other character is sent as Key_A
        // but carries its own text, which is how the dash arrives.
        QKeyEvent press(QEvent::KeyPress, c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(e, &press);
    }
}

TEST_F(UniprogWindowTest, NumberFieldsTakeDigitsOnlyAndTheHostKeepsItsColour)
{
    QLineEdit* number = edit("AdvEdit1");
    number->clear();
    type(number, "1a2-3");
    EXPECT_EQ(number->text(), "123");
    // Backspace carries no text, so a filter that asks only for digits would swallow it.
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QCoreApplication::sendEvent(number, &back);
    EXPECT_EQ(number->text(), "12");
    QLineEdit* apn = edit("AdvEdit22");
    EXPECT_TRUE(apn->isReadOnly());
    EXPECT_TRUE(apn->styleSheet().contains("240, 205, 42"));
    edit("AdvEdit18")->setText("changed.example");
    EXPECT_TRUE(edit("AdvEdit18")->styleSheet().contains("240, 205, 42"));
    // The actual settings are read-only throughout.
    EXPECT_TRUE(w.actual.edits.value("AdvEdit1")->isReadOnly());
    // A check box has no read-only state as a line edit has, so it is disabled instead.
    EXPECT_FALSE(w.actual.checks.value("chSmena1")->isEnabled());
}

}  // namespace
}  // namespace corvane
