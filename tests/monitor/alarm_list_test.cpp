// The alarm list on the messages tables of the private server: what is
// listed in both table forms, the sound and the pin, the acknowledgements,
// the program's own alarm rows and the last position before an alarm.
#include "data/objects.h"
#include "data/schema.h"
#include "data/sql_runner.h"
#include "intake/day_time.h"
#include "monitor/alarm_codes.h"
#include "monitor/alarm_list.h"
#include "shell/app.h"
#include "shell/daycount.h"
#include "shell/language.h"
#include "shell/rights_blob.h"
#include "tests/data/data_test_support.h"
#include "tests/support/schema_fixture.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringListModel>

namespace corvane {
namespace CORVANE_TU {

// Stands in for the window around the list: it counts the sounds and the pins and keeps the
// entries sent to the table. The selection is an index into allObjects, not an object id, and -1
// means that none is chosen.
struct RecordingHost : AlarmListHost {
    int sounds = 0;
    int locks = 0;
    int selected = -1;
    mess_auto_array entries;
    void playAlarmSound() override { ++sounds; }
    void lock_paAlarm() override { ++locks; }
    int selectedObject() override { return selected; }
    void addtotable(const mess_auto_array& e) override { entries << e; }
};

// Gives a moment as a count of days with the time of day as the fraction, so 1.0 / 24 is an hour
// and 1.0 / 86400 a second in the tests below.
double at(int y, int mo, int d, int h, int mi, int s = 0)
{
    return EncodeDate(y, mo, d) + EncodeTime(h, mi, s, 0);
}

// Sets up an alarm list over a real test database with two objects, a fixed clock and a recording
// host. The tests write rows with SQL, call the list, and then check its rows, its counters and
// the tables.
class AlarmListTest : public test::SchemaDatabaseTest {
protected:
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so without this check the
        // lines below would go on with no usable database.
        if (HasFatalFailure())
            return;
        connections = {connectionName(), params()};
        // The runner gets the address of connections, which is declared before it and so outlives
        // it.
        runner.setConnections(&connections);
        app.session.busy = false;
        // With no offset and no seasonal time the stored and the local times are equal; a test
        // about the difference sets its own offset.
        app.session.tzOffset = 0;
        app.settings.seasonalTime = false;
        conn = std::make_unique<NamedConnection>(db());
        app.users.setDatabase(conn.get());
        // Object 5 gets index 0 and object 7 index 1. The row helpers below take ids, while the
        // list's own calls for one object take the index.
        for (qint32 id : {5, 7}) {
            all_obj o;
            o.obj.id_obj = id;
            objects.insert(o);
        }
        list.host = &host;
        // The lambda reads now at each call, so a test can move the clock by changing the member.
        list.clock = [this] { return now; };
    }

    void exec(const QString& sql)
    {
        QSqlQuery q(db());
        // ASSERT leaves only this helper: the test is marked as failed but its next lines still
        // run.
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
    // One row of gps_coords at the stored moment t.
    qint64 addRow(qint32 idObj, int message, double t, int kvit = 0, double lon = 30, double lat = 60)
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, message, kvit, lon, lat, contr) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, 'NOP')"));
        q.addBindValue(idObj);
        // The moment is split into the date and time columns of the common table. No offset is
        // applied, so t must already be in stored time.
        q.addBindValue(day_date_text(t));
        q.addBindValue(day_clock_text(t));
        q.addBindValue(message);
        q.addBindValue(kvit);
        q.addBindValue(lon);
        q.addBindValue(lat);
        // ASSERT needs a function that returns void, so a failed insert is reported with EXPECT
        // and the id is returned all the same.
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        return q.lastInsertId().toLongLong();
    }
    // Writes the other table form: one table per object with a single mtime column for date and
    // time. The table must have been created before.
    qint64 addObjectRow(qint32 idObj, int message, double t, int kvit = 0)
    {
        QSqlQuery q(db());
        // A table name cannot be a bound value, so the number is joined into the statement; the
        // other values are bound.
        q.prepare(QStringLiteral("INSERT INTO sgps_coords") + QString::number(idObj)
                  + QStringLiteral(" (id_obj, mtime, message, kvit) VALUES (?, ?, ?, ?)"));
        q.addBindValue(idObj);
        q.addBindValue(day_date_text(t) + QLatin1Char(' ') + day_clock_text(t));
        q.addBindValue(message);
        q.addBindValue(kvit);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        return q.lastInsertId().toLongLong();
    }
    // Keeps the order of the list, so comparing the result checks the sorting as well, with the
    // newest alarm first.
    QVector<qint64> listedIds() const
    {
        QVector<qint64> out;
        for (const AlarmRow& r : list.rows())
            out << r.id;
        return out;
    }
    QStringList logLines() const { return app.statusLog.model()->stringList(); }
    void logInAs(const QString& login, bool ackAll)
    {
        Rights rights = allRights();
        // The right's constant counts from 1 and the array from 0, hence the -1.
        rights[RightAckAllAlarms - 1] = ackAll ? QStringLiteral("1") : QStringLiteral("0");
        app.users.addUser(login, QStringLiteral("pw"), rights, {5, 7});
        // The new user is looked up only after the users have been read again. Index 0 is the
        // administrator, so the index found must be greater than 0.
        ASSERT_TRUE(app.users.refresh_granted());
        const int index = app.users.findUser(login, QStringLiteral("pw"));
        ASSERT_GT(index, 0);
        app.users.logIn(index);
    }

    // Declared before app and so destroyed after it, because app.users keeps the raw pointer it
    // got in SetUp.
    std::unique_ptr<NamedConnection> conn;
    App app;
    Objects objects;
    test::TestConnections connections;
    SqlRunner runner;
    RecordingHost host;
    AlarmList list{app, objects, runner};
    double now = at(2026, 3, 10, 12, 0);
};

TEST_F(AlarmListTest, WithoutTheAcknowledgedPartOnlyUnacknowledgedAlarmsOfAnyAgeAreListed)
{
    // An alarm from 2001 among rows from 2026: an unacknowledged alarm is listed whatever its age.
    const qint64 old = addRow(5, 112, at(2001, 1, 2, 3, 4));
    addRow(5, 255, at(2026, 3, 10, 11, 0));              // a position
    addRow(5, 91, at(2026, 3, 10, 11, 30), 1);           // acknowledged
    addRow(5, 3, at(2026, 3, 10, 11, 40));               // a device message, not an alarm
    const qint64 fresh = addRow(7, 240, at(2026, 3, 10, 11, 50));
    list.filter.showAcked = false;
    ASSERT_TRUE(list.refresh_alarm());
    EXPECT_EQ(listedIds(), (QVector<qint64>{fresh, old}));
    EXPECT_EQ(list.alarmsUnacked(), 2);
    EXPECT_EQ(list.rows()[0].messageText, QStringLiteral("Нет спутниковых данных час и более"));
    EXPECT_EQ(list.rows()[1].when, QStringLiteral("02-01-2001 03:04:00"));
    EXPECT_EQ(list.rows()[1].ackText, QStringLiteral("нет"));
    EXPECT_EQ(list.totalsText(), QStringLiteral("Всего сообщений:2Неквитировано:2"));
    // The per-object counters are filled by the same refresh, one open alarm for each of the two
    // objects.
    EXPECT_EQ(objects.allObjects[0].alarm_open, 1);
    EXPECT_EQ(objects.allObjects[1].alarm_open, 1);
}

// An acknowledged alarm at 23:00 of the period's last day with the period
// ending at 08:00: the common table compares whole dates, the per-object
// tables full times.
TEST_F(AlarmListTest, ThePeriodComparesDatesInTheCommonTableAndTimesInTheObjectTables)
{
    const double late = at(2026, 3, 9, 23, 0);
    const double early = at(2026, 3, 9, 7, 0);
    list.filter.start = at(2026, 3, 9, 0, 0);
    list.filter.end = at(2026, 3, 9, 8, 0);

    const qint64 common = addRow(5, 112, late, 1);
    const qint64 commonEarly = addRow(5, 112, early, 1);
    ASSERT_TRUE(list.refresh_alarm());
    // Both rows are dated 9 March, the only day of the period, so the one at 23:00 is listed
    // although the period ends at 08:00.
    EXPECT_EQ(listedIds(), (QVector<qint64>{common, commonEarly}));

    // Switches the list to the per-object tables; the rows already in the common table must no
    // longer show up.
    app.settings.dataSource = quint8(DataSource::Service5);
    for (qint32 id : {5, 7})
        exec(perObjectTableStatement(id));
    addObjectRow(5, 112, late, 1);
    const qint64 own = addObjectRow(7, 112, early, 1);
    ASSERT_TRUE(list.refresh_alarm());
    // With full times 23:00 lies after 08:00, so only the row at 07:00 is left.
    EXPECT_EQ(listedIds(), QVector<qint64>{own});
    // Each table numbers its own rows, so an id alone could belong to either object; the object is
    // checked too.
    EXPECT_EQ(list.rows()[0].idObj, 7);
}

TEST_F(AlarmListTest, TheTypeFilterNarrowsOnlyTheAcknowledgedPart)
{
    list.filter.start = at(2026, 3, 10, 0, 0);
    list.filter.end = now;
    const qint64 acked241 = addRow(5, 241, at(2026, 3, 10, 9, 0), 1);
    addRow(5, 112, at(2026, 3, 10, 9, 10), 1);
    const qint64 unacked112 = addRow(7, 112, at(2026, 3, 10, 9, 20));
    list.filter.typeIndex = 7;  // "Обнаружены неконтрольные точки"
    ASSERT_TRUE(list.refresh_alarm());
    // Type 7 keeps the acknowledged 241 and drops the acknowledged 112, while the 112 that is
    // still open stays. Index 0 below filters nothing, so all three rows return.
    EXPECT_EQ(listedIds(), (QVector<qint64>{unacked112, acked241}));
    list.filter.typeIndex = 0;
    ASSERT_TRUE(list.refresh_alarm());
    EXPECT_EQ(list.rows().size(), 3);
}

// In per-object tables a missing table no longer empties the list.
TEST_F(AlarmListTest, AMissingObjectTableLeavesTheOthersListed)
{
    app.settings.dataSource = quint8(DataSource::Service5);
    list.filter.showAcked = false;
    exec(perObjectTableStatement(7));  // none for object 5
    const qint64 id = addObjectRow(7, 89, at(2026, 3, 10, 8, 0));
    ASSERT_TRUE(list.refresh_alarm());
    EXPECT_EQ(listedIds(), QVector<qint64>{id});
    // An object without a table counts as having no open alarm and does not stop the refresh.
    EXPECT_EQ(objects.allObjects[0].alarm_open, 0);
    EXPECT_EQ(objects.allObjects[1].alarm_open, 1);
}

TEST_F(AlarmListTest, OneMoreUnacknowledgedAlarmSoundsAndPinsTheSameCountDoesNeither)
{
    addRow(5, 112, at(2026, 3, 10, 8, 0));
    // The open count goes from 0 to 1, which is the rise that triggers both the sound and the pin.
    ASSERT_TRUE(list.refresh_alarm());
    EXPECT_EQ(host.sounds, 1);
    EXPECT_EQ(host.locks, 1);
    ASSERT_TRUE(list.refresh_alarm());
    EXPECT_EQ(host.sounds, 1);
    EXPECT_EQ(host.locks, 1);
    addRow(7, 80, at(2026, 3, 10, 8, 5));
    ASSERT_TRUE(list.refresh_alarm());
    EXPECT_EQ(host.sounds, 2);
    EXPECT_EQ(host.locks, 2);
    // This is the count the next refresh compares with: an alarm sounds only if the new count is
    // higher.
    EXPECT_EQ(list.alarmsUnackedHeard(), 2);

    app.settings.soundOn = false;  // the sound switch: pinned, not heard
    addRow(7, 80, at(2026, 3, 10, 8, 6));
    ASSERT_TRUE(list.refresh_alarm());
    EXPECT_EQ(host.sounds, 2);
    EXPECT_EQ(host.locks, 3);
}

TEST_F(AlarmListTest, AcknowledgingARowWritesItOnceAndLowersBothCounters)
{
    // The quotes and the backslash would break or change a statement built from plain text; the
    // name has to reach the table and the list unchanged.
    logInAs(QStringLiteral("o\"p\\e'r"), false);
    const qint64 a = addRow(5, 112, at(2026, 3, 10, 8, 0));
    addRow(7, 114, at(2026, 3, 10, 9, 0));
    list.filter.showAcked = false;
    ASSERT_TRUE(list.refresh_alarm());
    // The newest alarm comes first, so the one from 08:00 is in row 1. acknowledgeRow takes that
    // position and not the id.
    ASSERT_EQ(list.rows()[1].id, a);

    EXPECT_EQ(list.acknowledgeRow(1), AlarmList::Ack::Done);
    QSqlQuery q(db());
    // The cast returns the time as text, so the comparison does not depend on how the driver
    // converts dates.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT kvit, CAST(timek AS CHAR), namek FROM gps_coords WHERE id=%1").arg(a)));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("2026-03-10 12:00:00"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("o\"p\\e'r"));
    EXPECT_EQ(list.rows()[1].ackText, QStringLiteral("10-03-2026 12:00:00: o\"p\\e'r"));
    EXPECT_EQ(list.alarmsUnacked(), 1);
    // The heard count must fall as well. If it stayed at 2, the next new alarm would raise the
    // open count from 1 to 2, which is no rise, and it would make no sound.
    EXPECT_EQ(list.alarmsUnackedHeard(), 1);
    EXPECT_EQ(objects.allObjects[0].alarm_open, 0);

    // The clock moves on an hour, so a second write would show 13:00 in the table instead of
    // 12:00.
    now += 1.0 / 24;
    EXPECT_EQ(list.acknowledgeRow(1), AlarmList::Ack::AlreadyAcked);
    EXPECT_EQ(list.alarmsUnacked(), 1);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT CAST(timek AS CHAR) FROM gps_coords WHERE id=%1").arg(a)));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("2026-03-10 12:00:00"));
}

// The row is marked only when the table says so: a failed UPDATE (the
// table gone) leaves the row and the counters as they were.
TEST_F(AlarmListTest, AFailedAcknowledgementLeavesTheRowUnacknowledged)
{
    addRow(5, 112, at(2026, 3, 10, 8, 0));
    list.filter.showAcked = false;
    ASSERT_TRUE(list.refresh_alarm());
    exec(QStringLiteral("DROP TABLE gps_coords"));
    EXPECT_EQ(list.acknowledgeRow(0), AlarmList::Ack::Failed);
    EXPECT_FALSE(list.rows()[0].acked);
    EXPECT_EQ(list.alarmsUnacked(), 1);
    // The failure is also written to the status log, so the user learns that the acknowledgement
    // was not stored.
    EXPECT_TRUE(logLines().join('\n').contains(QStringLiteral("Квитирование не записано")));

    // A refresh that fails keeps the last list and says so.
    EXPECT_FALSE(list.refresh_alarm());
    EXPECT_EQ(list.rows().size(), 1);
    EXPECT_TRUE(logLines().join('\n').contains(QStringLiteral("Список тревожных сообщений не обновлен")));
}

TEST_F(AlarmListTest, AcknowledgingAllNeedsTheRightAndAConfirmationAndReachesRowsOutsideThePeriod)
{
    QStringList asked;
    int answer = MessageBalloon::Yes;
    // Yes/No questions get the answer set by the test, other messages get Ok. The recorded titles
    // tell a refusal ("Внимание!") from the confirmation ("Вы уверены?").
    app.balloon.setTestHook([&](const BalloonMessage& m) {
        asked << m.title;
        return m.buttons == BalloonButtons::YesNo ? answer : int(MessageBalloon::Ok);
    });
    logInAs(QStringLiteral("nobody"), false);
    list.filter.showAcked = false;
    EXPECT_FALSE(list.acknowledgeAll());  // empty list: nothing asked
    // For an empty list both silence and the refusal are accepted; the confirmation must not
    // appear.
    ASSERT_TRUE(asked.isEmpty() || asked == QStringList{QStringLiteral("Внимание!")});
    asked.clear();

    const qint64 old = addRow(5, 112, at(2001, 1, 1, 0, 0));
    addRow(7, 240, at(2026, 3, 10, 9, 0));
    const qint64 position = addRow(7, 255, at(2026, 3, 10, 9, 1));
    ASSERT_TRUE(list.refresh_alarm());
    EXPECT_FALSE(list.acknowledgeAll());
    EXPECT_EQ(asked, QStringList{QStringLiteral("Внимание!")});  // the refusal
    EXPECT_EQ(list.alarmsUnacked(), 2);

    app.users.logIn(0);  // the administrator has every right
    asked.clear();
    answer = MessageBalloon::No;
    EXPECT_FALSE(list.acknowledgeAll());
    EXPECT_EQ(asked, QStringList{QStringLiteral("Вы уверены?")});
    // The list is read from the table again, so a count of 2 shows that the declined question
    // wrote nothing.
    ASSERT_TRUE(list.refresh_alarm());
    EXPECT_EQ(list.alarmsUnacked(), 2);

    answer = MessageBalloon::Yes;
    list.filter.showAcked = true;
    // The period now holds only 10 March, which leaves out the alarm of 2001; it must be
    // acknowledged all the same.
    list.filter.start = at(2026, 3, 10, 0, 0);
    list.filter.end = now;
    EXPECT_TRUE(list.acknowledgeAll());
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT id, kvit FROM gps_coords ORDER BY id")));
    // Each row except the position must now be acknowledged, the one outside the period included.
    while (q.next())
        EXPECT_EQ(q.value(1).toInt(), q.value(0).toLongLong() == position ? 0 : 1) << q.value(0).toLongLong();
    EXPECT_EQ(list.alarmsUnacked(), 0);
    EXPECT_EQ(list.alarmsUnackedHeard(), 0);
    EXPECT_FALSE(listedIds().contains(old));  // acknowledged, outside the period
}

TEST_F(AlarmListTest, AcknowledgingOneObjectLeavesItsPositionsAndOtherObjectsAlone)
{
    // Only the first of these four rows may change: the next two belong to the same object but are
    // no alarms, and the last is an alarm of another object.
    const qint64 alarm = addRow(5, 91, at(2026, 3, 10, 9, 0));
    const qint64 position = addRow(5, 255, at(2026, 3, 10, 9, 1));
    const qint64 device = addRow(5, 3, at(2026, 3, 10, 9, 2));
    const qint64 other = addRow(7, 91, at(2026, 3, 10, 9, 3));
    host.selected = -1;
    list.kvit_obj();  // no object chosen: nothing
    host.selected = 0;
    list.kvit_obj();
    QSqlQuery q(db());
    // The time and the name are read too, because a row left alone must have both still empty and
    // not just a zero in kvit.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT id, kvit, timek IS NULL, namek IS NULL FROM gps_coords")));
    int seen = 0;
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        const bool acked = id == alarm;
        EXPECT_EQ(q.value(1).toInt(), acked ? 1 : 0) << id;
        EXPECT_EQ(q.value(2).toBool(), !acked) << id;
        EXPECT_EQ(q.value(3).toBool(), !acked) << id;
        ++seen;
    }
    // Without this count an empty result would pass, as the loop would check nothing.
    EXPECT_EQ(seen, 4);
    Q_UNUSED(position);
    Q_UNUSED(device);
    // The test does not call refresh_alarm itself, so these values show that kvit_obj has loaded
    // the list again.
    EXPECT_EQ(list.alarmsUnacked(), 1);
    EXPECT_TRUE(listedIds().contains(other));
}

TEST_F(AlarmListTest, AGeneratedNoDataAlarmIsStoredReportedAndListed)
{
    // Stored time is local time plus the offset: 12:00 less three hours is 09:00. The datetime
    // column keeps the local time, while date and time hold the stored one.
    app.session.tzOffset = -3.0 / 24;
    // The second argument is an index into allObjects, so 1 means object 7.
    list.generate_alarm(kAlarmNoData, 1);
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral(
        "SELECT id_obj, CAST(datetime AS CHAR), CAST(date AS CHAR), CAST(time AS CHAR), lat, lon, height, speed, "
        "message, satellite, contr, system, angle, starter, online, sim, kvit FROM gps_coords")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 7);
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("2026-03-10 12:00:00"));  // local
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("2026-03-10"));
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("09:00:00"));  // stored
    // The six columns from lat to satellite in the order of the SELECT; 240 is the message code
    // written for this alarm.
    const QList<int> expected = {255, 255, 0, 0, 240, 0};
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(q.value(4 + i).toInt(), expected[i]) << i;
    EXPECT_EQ(q.value(10).toString(), QStringLiteral("-"));
    EXPECT_EQ(q.value(12).toInt(), -1);
    EXPECT_EQ(q.value(14).toInt(), 1);
    EXPECT_EQ(q.value(16).toInt(), 0);
    EXPECT_FALSE(q.next());

    ASSERT_EQ(host.entries.size(), 1);
    EXPECT_EQ(host.entries[0].idObj, 7);
    EXPECT_EQ(host.entries[0].text, QStringLiteral("нет спутниковых данных в течение заданного периода"));
    // The host is given the local moment, not the stored one.
    EXPECT_DOUBLE_EQ(host.entries[0].msgTime, now);
    EXPECT_EQ(logLines().last(),
              QStringLiteral("10-03-2026 12:00:00 7:нет спутниковых данных в течение заданного периода"));

    ASSERT_TRUE(list.refresh_alarm());
    ASSERT_EQ(list.rows().size(), 1);
    // The list takes its wording from the message code, so it differs from the text given to the
    // host for the same alarm.
    EXPECT_EQ(list.rows()[0].messageText, QStringLiteral("Нет спутниковых данных час и более"));
    // The stored 09:00 is turned back into local time for display.
    EXPECT_EQ(list.rows()[0].when, QStringLiteral("10-03-2026 12:00:00"));
}

TEST_F(AlarmListTest, AFailingInsertReachesTheCallerAndReportsNothing)
{
    exec(QStringLiteral("DROP TABLE gps_coords"));
    // The insert comes before the report, so when it throws the host has been told nothing.
    EXPECT_ANY_THROW(list.generate_alarm(kAlarmUncontrolled, 0));
    EXPECT_TRUE(host.entries.isEmpty());
}

TEST_F(AlarmListTest, TheLastPositionIsTheOneStrictlyBeforeTheMoment)
{
    const double t = at(2026, 3, 10, 9, 0);
    // The expected row is three seconds before t. The rows of the wrong kind and of the other
    // object are only one second before it, so a query that missed either condition would pick a
    // nearer row.
    addRow(5, 255, t - 3.0 / 86400, 0, 31, 61);
    addRow(5, 255, t, 0, 32, 62);          // at t: not taken
    addRow(5, 112, t - 1.0 / 86400, 0, 33, 63);  // not a position
    addRow(7, 255, t - 1.0 / 86400, 0, 34, 64);  // another object
    const AlarmPlace p = list.get_pnt(5, t);
    EXPECT_DOUBLE_EQ(p.lon, 31);
    EXPECT_DOUBLE_EQ(p.lat, 61);
    EXPECT_EQ(p.name, QString());  // "NOP" is no name
    // One whole day earlier there is no position yet, and the result says so through found().
    EXPECT_FALSE(list.get_pnt(5, t - 1).found());
}

TEST_F(AlarmListTest, ARowWhoseTimeDoesNotParseIsShownAsItStands)
{
    // Written with plain SQL because addRow cannot leave the date empty.
    exec(QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, message, kvit) VALUES (5, NULL, '10:00:00', 112, 0)"));
    addRow(5, 114, at(2026, 3, 10, 9, 0));
    list.filter.showAcked = false;
    ASSERT_TRUE(list.refresh_alarm());
    ASSERT_EQ(list.rows().size(), 2);
    // The row that has a time comes first; the one without a date is kept in the list and sorted
    // after it.
    EXPECT_EQ(list.rows()[0].when, QStringLiteral("10-03-2026 09:00:00"));
    EXPECT_FALSE(list.rows()[1].timeOk);
    // Without a valid moment there is nothing to search before, so no place is returned.
    EXPECT_FALSE(list.alarmPoint(1).found());
}

}  // namespace
}  // namespace corvane
