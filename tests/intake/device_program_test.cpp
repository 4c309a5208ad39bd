// The device programmer's form: the field check against its ranges, the
// flag bytes rebuilt from the boxes, the SIM numbers and what reaches
// blob `hard` on the private server through the window's path (the check,
// then the store); its store: the blob written and read
// on the store's worker, the answers queued back with their tickets, and
// the failures (no row, no server, no database) answered as errors.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QThread>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "data/connection.h"
#include "intake/device_program.h"
#include "intake/object_row_store.h"
#include "tests/support/run_events.h"
#include "tests/support/schema_fixture.h"

namespace corvane {
namespace CORVANE_TU {

// A form filled from a record is edited, checked back into the record and, if every field passed,
// sent through the store; the tests then read the blob over their own connection and compare
// bytes. The check writes accepted values into the record even when another field fails, so its
// result must be looked at before storing. The store answers later through signals carrying the
// request's ticket, and the event loop has to run for them to arrive. The second fixture builds on
// the first and records those answers in order.
constexpr qint32 kId = 17;

// Each test starts with the default record, a form showing it, and an object row whose blob is
// still unset.
class DeviceProgramTest : public test::SchemaDatabaseTest {
protected:
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it must be asked
        // for before the database is used.
        if (HasFatalFailure())
            return;
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec("INSERT INTO gps_objects (id_obj, name) VALUES (16, 'Other')"));
        ASSERT_TRUE(q.exec("INSERT INTO gps_objects (id_obj, name, type) VALUES (17, 'Truck', 1)"));
        // The store works by the row's own id, which is not the object number 17.
        rowId = q.lastInsertId().toLongLong();
        form = refresh_datas(record);
        connections = std::make_unique<FixedConnection>(params());
        store.setConnections(connections.get());
    }

    // A save as the programmer window makes it: the check, and when every
    // field passed, the record through the store; the store's answer must
    // come without an error.
    ProgramCheck save(const ProgramForm& f, hrd& h)
    {
        const ProgramCheck r = check_form(f, h);
        // A refused form ends here, before the store is asked, which is why callers can expect an
        // empty blob afterwards.
        if (!r.ok)
            return r;
        // The slot captures locals by reference; this context ends the connection when save()
        // returns, so later answers cannot reach them.
        QObject context;
        quint64 ticket = 0;
        std::optional<QString> error;
        QObject::connect(&store, &ObjectRowStore::saved, &context, [&](quint64 t, const QString& e) {
            if (t == ticket)
                error = e;
        });
        // The ticket is assigned before the events run, and since answers are queued the slot
        // cannot compare against the initial 0.
        ticket = store.saveHard(rowId, h);
        EXPECT_TRUE(test::runEventsUntil([&] { return error.has_value(); })) << "the store did not answer";
        EXPECT_EQ(error.value_or(QString()), QString()) << "the store's error";
        return r;
    }

    // The result is empty for an unset column and also for a failed query, so an empty blob alone
    // does not tell the two apart.
    QByteArray stored()
    {
        QSqlQuery q(db());
        q.prepare("SELECT hard FROM gps_objects WHERE id = ?");
        q.addBindValue(rowId);
        if (!q.exec() || !q.next())
            return {};
        return q.value(0).toByteArray();
    }
    hrd storedRecord()
    {
        hrd h;
        load_hard_blb(stored(), h);
        return h;
    }

    hrd record = defaultHard(kId);
    ProgramForm form;
    qint64 rowId = 0;
    std::unique_ptr<FixedConnection> connections;
    // Declared after the connections it points to, so it is destroyed first and does not outlive
    // them.
    ObjectRowStore store;
};

TEST_F(DeviceProgramTest, TheShownDefaultsPassAndAreStoredAsTheyStand)
{
    const ProgramCheck r = save(form, record);
    ASSERT_TRUE(r.ok) << r.bad.join(',').toStdString();
    // Filling the form and checking it back must lose nothing: the blob equals that of an
    // untouched default record, byte for byte.
    EXPECT_EQ(stored(), create_hard_file(defaultHard(kId)));
}

struct RangeCase {
    const char* control;
    const char* text;
    bool accepted;
    int byte;  // where the value sits in the block, -1: in gpr
    // Length in bytes, low byte first. A size of 0 means that the value fills just the low four
    // bits of its byte.
    int size;
};

TEST_F(DeviceProgramTest, EveryRangeEdgeIsAcceptedOrRefusedAndOnlyAcceptedValuesAreStored)
{
    // Limits are tried from both sides: AdvEdit1 takes 1 to 65535, AdvEdit9 takes 1 to 15,
    // AdvEdit4 takes 5 to 10000. The last two cases are text that is not a number and no text at
    // all.
    const RangeCase cases[] = {
        {"AdvEdit1", "0", false, 3, 2},         {"AdvEdit1", "1", true, 3, 2},
        {"AdvEdit1", "65535", true, 3, 2},      {"AdvEdit1", "65536", false, 3, 2},
        {"AdvEdit9", "0", false, 7, 0},         {"AdvEdit9", "1", true, 7, 0},
        {"AdvEdit9", "15", true, 7, 0},         {"AdvEdit9", "16", false, 7, 0},
        {"AdvEdit11", "69", false, 8, 2},       {"AdvEdit11", "70", true, 8, 2},
        {"AdvEdit12", "119", false, 10, 2},     {"AdvEdit12", "120", true, 10, 2},
        {"AdvEdit13", "599", false, 12, 2},     {"AdvEdit13", "600", true, 12, 2},
        {"AdvEdit4", "4", false, 42, 2},        {"AdvEdit4", "5", true, 42, 2},
        {"AdvEdit4", "10000", true, 42, 2},     {"AdvEdit4", "10001", false, 42, 2},
        {"AdvEdit8", "abc", false, 6, 1},       {"AdvEdit14", "", false, 14, 2},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(std::string(c.control) + "=" + c.text);
        // Without this reset, the blob of an earlier accepted case would make a refused one look
        // stored.
        ASSERT_TRUE(QSqlQuery(db()).exec("UPDATE gps_objects SET hard = NULL"));
        hrd h = defaultHard(kId);
        ProgramForm f = refresh_datas(h);
        f.text[QString::fromLatin1(c.control)] = QString::fromLatin1(c.text);
        const ProgramCheck r = save(f, h);
        EXPECT_EQ(r.ok, c.accepted);
        if (!c.accepted) {
            // The equality also proves that no neighbouring field was marked along with the edited
            // one.
            EXPECT_EQ(r.bad, QStringList{QString::fromLatin1(c.control)});
            EXPECT_EQ(r.page, kSatPage);
            EXPECT_TRUE(stored().isEmpty());
            EXPECT_EQ(h.block, defaultHard(kId).block);  // the bad value is not written
            continue;
        }
        const hrd back = storedRecord();
        const quint32 want = QString::fromLatin1(c.text).toUInt();
        if (c.size == 0) {
            EXPECT_EQ(back.block[7] & 0x0F, want);
            // The upper half of byte 7 belongs to something else and must survive the edit.
            EXPECT_EQ(back.block[7] >> 4, defaultHard(kId).block[7] >> 4);
        } else {
            quint32 got = 0;
            // Goes from the high byte down: for 10000, byte 43 gives 0x27, then byte 42 makes it
            // 0x2710.
            for (int k = c.size - 1; k >= 0; --k)
                got = (got << 8) | back.block[size_t(c.byte + k)];
            EXPECT_EQ(got, want);
        }
    }
}

TEST_F(DeviceProgramTest, CallDurationCountsOnlyWhenTheOutputIsTicked)
{
    // 60 is the highest duration accepted. Unticked, even 75 passes because it is not looked at,
    // and both values are stored as 0. Ticked with 0 is valid and still switches the output on.
    struct Case {
        bool ticked;
        const char* text;
        bool ok;
        quint8 output, seconds;
    } cases[] = {{true, "60", true, 1, 60}, {true, "61", false, 0, 0}, {false, "75", true, 0, 0},
                 {true, "0", true, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(QSqlQuery(db()).exec("UPDATE gps_objects SET hard = NULL"));
        hrd h = defaultHard(kId);
        ProgramForm f = refresh_datas(h);
        f.ticked["AdvOfficeCheckBox32"] = c.ticked;
        f.text["AdvEdit79"] = QString::fromLatin1(c.text);
        const ProgramCheck r = save(f, h);
        ASSERT_EQ(r.ok, c.ok);
        if (!c.ok) {
            EXPECT_EQ(r.page, kSatPage);  // the output duration counts with the first page
            EXPECT_TRUE(stored().isEmpty());
            continue;
        }
        const hrd back = storedRecord();
        EXPECT_EQ(back.gpr.call_output, c.output);
        EXPECT_EQ(back.gpr.output_seconds, c.seconds);
    }
}

TEST_F(DeviceProgramTest, FlagBytesAreRebuiltFromTheBoxesWithTheUnshownBitsCleared)
{
    // All bits start set, so any bit that the check clears or fails to keep shows up in the
    // comparison.
    record.block[1] = 0xFF;
    record.block[2] = 0xFF;
    record.block[40] = 0xFF;
    form = refresh_datas(record);
    for (const char* box : {"chSmena2", "AdvOfficeCheckBox3", "AdvOfficeCheckBox2", "AdvOfficeCheckBox7"}) {
        SCOPED_TRACE(box);
        hrd h = record;
        ProgramForm f = form;
        f.ticked[QString::fromLatin1(box)] = false;
        ASSERT_TRUE(save(f, h).ok);
        const hrd back = storedRecord();
        // 0xFF without 0x24 is 0xDB, whichever box was unticked, as these four boxes all belong to
        // byte 2.
        EXPECT_EQ(back.block[1], 0xFF & ~0x24);  // bits 5 and 2 always 0
        EXPECT_EQ(back.block[40], 0xF0);         // bits 3-0 always 0
        int bit = -1;
        // The bit is looked up in the program's own flag table, so the expected byte follows the
        // table; bit 1, for instance, gives 0xFD.
        for (const ProgramFlag& flag : programFlags())
            if (flag.byte == 2 && QLatin1String(flag.set) == QLatin1String(box))
                bit = flag.bit;
        ASSERT_GE(bit, 0);
        EXPECT_EQ(back.block[2], quint8(0xFF & ~(1 << bit)));
    }
    // A radio pair: the button of the clear value clears the bit.
    hrd h = record;
    ProgramForm f = form;
    // The form is plain data, so nothing unticks the other button of a pair; both sides have to be
    // set here.
    f.ticked["AdvOfficeRadioButton4"] = false;
    f.ticked["AdvOfficeRadioButton3"] = true;
    ASSERT_TRUE(check_form(f, h).ok);
    EXPECT_EQ(h.block[2], 0xFD);
}

TEST_F(DeviceProgramTest, SimFlagsKeepTheirOtherBitsAndSimNumbersRoundTrip)
{
    record.gpr.sim1.sim_flags = 0xF0 | 0x01;
    record.gpr.sim2.sim_flags = 0x0A;
    form = refresh_datas(record);
    form.ticked["AdvOfficeRadioButton14"] = true;  // SIM 1: home network only
    form.ticked["AdvOfficeRadioButton13"] = false;
    form.ticked["AdvOfficeCheckBox8"] = false;
    form.ticked["AdvOfficeCheckBox9"] = true;
    form.text["edPhone11"] = QStringLiteral("79161234567");
    form.text["edPhone12"] = QStringLiteral("1099511627775");  // 2^40 - 1
    ASSERT_TRUE(save(form, record).ok);
    const hrd back = storedRecord();
    // From 0xF1, bit 0 is cleared by its unticked box and bit 2 is set by the home network button,
    // while the upper half stays: 0xF4.
    EXPECT_EQ(back.gpr.sim1.sim_flags, 0xF4);
    // From 0x0A, the ticked box adds bit 0 and the other bits remain, giving 0x0B.
    EXPECT_EQ(back.gpr.sim2.sim_flags, 0x0B);
    // This number is larger than 32 bits can hold, so it proves that the fifth byte is used.
    EXPECT_EQ(simNumberValue(back.gpr.sim1_number), 79161234567LL);
    const std::array<quint8, 5> bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(back.gpr.sim2_number, bytes);
    EXPECT_EQ(refresh_datas(back).text["edPhone11"], "79161234567");

    // One more than five bytes can hold, so it must be refused rather than wrapped to 0.
    form.text["edPhone12"] = QStringLiteral("1099511627776");
    const ProgramCheck r = check_form(form, record);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.page, kModemPage);
}

TEST_F(DeviceProgramTest, ATickedEmptyPhoneIsMarkedDisallowedAndNothingIsStored)
{
    form.ticked["AdvOfficeCheckBox12"] = true;
    form.text["AdvEdit38"] = QString();
    form.ticked["AdvOfficeCheckBox13"] = false;
    // Nineteen digits, which the record cuts to fifteen.
    form.text["AdvEdit39"] = QStringLiteral("1234567890123456789");
    const ProgramCheck r = save(form, record);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.bad, QStringList{"AdvEdit38"});
    EXPECT_EQ(r.page, kModemPage);
    // The box was ticked, but a phone without a number must not be left enabled in the record.
    EXPECT_FALSE(record.gpr.phones[2].enabled);
    EXPECT_EQ(record.gpr.phones[3].number, "123456789012345");  // an unticked number is still written, cut
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(DeviceProgramTest, EveryBadFieldIsMarkedAndThePageIsThatOfTheLast)
{
    form.text["AdvEdit18"] = QString();  // host: modem page
    form.text["AdvEdit21"] = QStringLiteral("12a");  // PIN
    form.text["AdvEdit1"] = QStringLiteral("0");     // object number: first page
    form.text["AdvEdit2"] = QStringLiteral("99999");  // after it, also accepted values before failures stay
    form.text["AdvEdit12"] = QStringLiteral("500");
    const ProgramCheck r = check_form(form, record);
    // The names stand in the order in which the fields are checked, modem fields before those of
    // the first page, so the last failure decides the page to open.
    EXPECT_EQ(r.bad, QStringList({"AdvEdit18", "AdvEdit21", "AdvEdit1", "AdvEdit2"}));
    EXPECT_EQ(r.page, kSatPage);
    // 500 is 0x01F4, so byte 10 holds 0xF4 and byte 11 holds 0x01. It is written although the
    // check as a whole failed.
    EXPECT_EQ(record.block[10] | (record.block[11] << 8), 500);
}

TEST(DeviceProgramRules, TheEnablingRulesFollowTheirBoxes)
{
    // AdvOfficeCheckBox3 is not set yet, which is what keeps AdvEdit5 disabled in the first round.
    ProgramForm f;
    f.ticked["chSmena1"] = true;
    f.ticked["AdvOfficeRadioButton1"] = true;  // the standard sensor
    f.ticked["AdvOfficeCheckBox7"] = true;
    f.ticked["AdvOfficeRadioButton11"] = true;
    QHash<QString, bool> e = enabling(f);
    EXPECT_TRUE(e["AdvEdit4"]);
    EXPECT_TRUE(e["AdvOfficeRadioButton5"]);
    EXPECT_FALSE(e["AdvEdit5"]);  // at stops only with "Передавать значения на стоянках"
    EXPECT_FALSE(e["AdvEdit6"]);
    EXPECT_FALSE(e["AdvEdit15"]);
    EXPECT_TRUE(e["cbSched"]);
    EXPECT_FALSE(e["AdvOfficeRadioButton9"]);
    EXPECT_TRUE(e["AdvEdit35"]);
    EXPECT_FALSE(e["AdvEdit34"]);
    EXPECT_TRUE(e["AdvOfficeRadioButton17"]);

    // The second round turns the standard sensor off and the box for stops on; AdvEdit5 needs that
    // box and chSmena1 together.
    f.ticked["AdvOfficeRadioButton1"] = false;
    f.ticked["AdvOfficeCheckBox3"] = true;
    f.ticked["chSmena1"] = true;
    e = enabling(f);
    EXPECT_FALSE(e["AdvOfficeRadioButton5"]);
    EXPECT_TRUE(e["AdvEdit5"]);
    // The box for stops is still ticked, so only chSmena1 can be what disables AdvEdit5 now.
    f.ticked["chSmena1"] = false;
    e = enabling(f);
    EXPECT_FALSE(e["AdvEdit5"]);
    EXPECT_FALSE(e["chSmena2"]);
}

// Holds an answer of either signal; for a save the blob stays empty.
struct Answer {
    quint64 ticket = 0;
    QByteArray blob;
    QString error;
    Qt::HANDLE thread = nullptr;
};

// The store on the same row, its answers kept in the order they came.
class ObjectRowStoreTest : public DeviceProgramTest {
protected:
    void SetUp() override
    {
        DeviceProgramTest::SetUp();
        if (HasFatalFailure())
            return;
        // Connected without a context object, so the slot runs in whichever thread emits the
        // signal. The thread noted here is therefore the store's choice and not the result of Qt's
        // queueing.
        QObject::connect(&store, &ObjectRowStore::saved, [this](quint64 ticket, const QString& error) {
            answers.push_back({ticket, {}, error, QThread::currentThreadId()});
        });
        QObject::connect(&store, &ObjectRowStore::hardRead,
                         [this](quint64 ticket, const QByteArray& blob, const QString& error) {
                             answers.push_back({ticket, blob, error, QThread::currentThreadId()});
                         });
    }
    // Ends at the first moment with enough answers, then demands the exact number. A failure
    // returns only from this helper, so callers ask HasFatalFailure() before indexing the answers.
    void waitFor(size_t count)
    {
        test::runEventsUntil([&] { return answers.size() >= count; });
        ASSERT_EQ(answers.size(), count);
    }

    std::vector<Answer> answers;
};

TEST_F(ObjectRowStoreTest, ASavedRecordIsReadBackInOrderWithTheTicketsOnTheMainThread)
{
    hrd h = defaultHard(kId);
    h.gpr.host = QStringLiteral("saved.example");
    // The three requests are made without waiting in between. The first read must still find
    // nothing although the save is already requested, which holds only if requests run in the
    // order they were made.
    const quint64 read0 = store.readHard(rowId);  // nothing stored yet
    const quint64 save = store.saveHard(rowId, h);
    const quint64 read1 = store.readHard(rowId);
    EXPECT_TRUE(answers.empty()) << "the answers are queued, never given at once";
    waitFor(3);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(answers[0].ticket, read0);
    EXPECT_TRUE(answers[0].blob.isEmpty());
    EXPECT_TRUE(answers[0].error.isEmpty()) << answers[0].error.toStdString();
    EXPECT_EQ(answers[1].ticket, save);
    EXPECT_TRUE(answers[1].error.isEmpty()) << answers[1].error.toStdString();
    EXPECT_EQ(answers[2].ticket, read1);
    EXPECT_EQ(answers[2].blob, create_hard_file(h));
    EXPECT_EQ(stored(), create_hard_file(h));
    for (const Answer& a : answers)
        EXPECT_EQ(a.thread, QThread::currentThreadId());
    EXPECT_NE(read0, save);
    EXPECT_NE(save, read1);
}

TEST_F(ObjectRowStoreTest, FailuresAreAnsweredAsErrors)
{
    struct Case {
        const char* what;
        std::function<void()> arrange;
        qint64 row;
    };
    ConnectionParams unreachable = params();
    unreachable.socketPath = QStringLiteral("/nonexistent/mysqld.sock");
    FixedConnection nowhere(unreachable);
    // The order matters: each arrange step replaces the store's connection and none puts it back,
    // so the case that needs the real server comes first. The last one sets null, so the store
    // keeps no pointer to the local connection when the test ends.
    const Case cases[] = {
        {"no such row", [] {}, 999999},
        {"no server", [&] { store.setConnections(&nowhere); }, rowId},
        {"no database", [&] { store.setConnections(nullptr); }, rowId},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        answers.clear();
        c.arrange();
        store.saveHard(c.row, defaultHard(kId));
        store.readHard(c.row);
        // The object number is valid even where the row is not. A given row that does not exist
        // must be an error and must not fall back to the object's first row.
        store.saveOptions(kId, c.row, SelectedObject());
        waitFor(3);
        ASSERT_FALSE(HasFatalFailure());
        for (const Answer& a : answers)
            EXPECT_FALSE(a.error.isEmpty());
        // Answers come in request order, so index 1 is the read.
        EXPECT_TRUE(answers[1].blob.isEmpty());
    }
    EXPECT_TRUE(stored().isEmpty()) << "nothing was written";
    QSqlQuery q(db());
    // Looks at every object row, so options written to a wrong row would be found as well.
    ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM gps_objects WHERE options IS NOT NULL AND options <> ''") && q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
}

TEST_F(ObjectRowStoreTest, TheOptionsTextGoesToTheGivenRowOrElseToTheObjectsFirstRow)
{
    QSqlQuery q(db());
    // A second row with the same object number, so the number alone cannot say which row is meant.
    ASSERT_TRUE(q.exec("INSERT INTO gps_objects (id_obj, name, type) VALUES (17, 'Copy', 1)"));
    const qint64 copyRow = q.lastInsertId().toLongLong();
    auto optionsOf = [this](qint64 row) {
        QSqlQuery r(db());
        r.prepare("SELECT options FROM gps_objects WHERE id = ?");
        r.addBindValue(row);
        ObjectOptions back;
        if (r.exec() && r.next())
            readObjectOptions(r.value(0).toByteArray(), back);
        return back.sms.text;
    };
    SelectedObject sel;
    sel.selSms.text = QStringLiteral("to the copy");
    store.saveOptions(kId, copyRow, sel);
    // The same object is changed while the first request may still be waiting, so the first text
    // has to have been taken when saveOptions() was called.
    sel.selSms.text = QStringLiteral("to the first");
    // Row 0 stands for no given row, which leaves the choice to the object number.
    store.saveOptions(kId, 0, sel);
    waitFor(2);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(answers[0].error.isEmpty()) << answers[0].error.toStdString();
    EXPECT_TRUE(answers[1].error.isEmpty()) << answers[1].error.toStdString();
    EXPECT_EQ(optionsOf(copyRow), QStringLiteral("to the copy"));
    EXPECT_EQ(optionsOf(rowId), QStringLiteral("to the first"));
}

TEST_F(ObjectRowStoreTest, AStoreThatIsGoneAnswersNothing)
{
    bool answered = false;
    {
        // A store of its own in an inner scope, so it is destroyed before any event has run, while
        // the flag that its slot writes is still alive.
        ObjectRowStore gone;
        gone.setConnections(connections.get());
        QObject::connect(&gone, &ObjectRowStore::saved, [&] { answered = true; });
        gone.saveHard(rowId, defaultHard(kId));
    }  // drops the request or waits for its statement; its answer goes either way
    // Gives an answer that had already been queued the chance to arrive, which would set the flag.
    test::runEventsFor(50);
    EXPECT_FALSE(answered);
}

}  // namespace
}  // namespace corvane
