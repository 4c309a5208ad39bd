// The mileage recalculation window over a fixture of objects and positions.
#include "analysis/windows/tfmprobeg.h"
#include "analysis/windows/tfmprobeg2.h"
#include "platform/worker_call.h"
#include "shell/daycount.h"
#include "shell/geo_math.h"
#include "shell/numtext.h"
#include "tests/data/data_test_support.h"
#include "tests/data/held_statement.h"
#include "tests/support/run_events.h"
#include "tests/support/schema_fixture.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <optional>

namespace corvane::test {
namespace CORVANE_TU {

// Runs the mileage recalculation window, the single-object odometer dialog and the store that both
// rest on against a fixture database. The fixtures inherit the host interfaces, so the windows ask
// the test for objects, connection and query, and report back into plain vectors and counters. A
// test sets the host, fills the rows or shows the dialog, starts the work and then pumps events
// until the answer is in, because the work outlasts the click. It then compares three places: the
// object in memory, the widgets and the database row.
class MileageWindowTest : public SchemaDatabaseTest, public MileageHost {
protected:
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the inserts would run against a database that was not set up.
        if (HasFatalFailure())
            return;
        exec(QStringLiteral("INSERT INTO gps_objects (id_obj, id_group, name) VALUES (12, 1, 'Камаз'), (13, 1, 'Газель')"));
        // Two positions on one latitude, 0.1 degree of longitude apart, give object 12 a single
        // leg to count. Object 13 has no positions.
        exec(QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, lat, lon, speed, message, satellite) VALUES "
                            "(12, '2024-01-05', '10:00:00', 55.0, 37.00, 10, 255, 9),"
                            "(12, '2024-01-05', '10:10:00', 55.0, 37.10, 10, 255, 9)"));
        // The readings are set to 100 in memory while the inserted rows leave them out and read
        // back as 0. A test can therefore tell an untouched row (0) from an untouched object
        // (100).
        for (qint32 id : {12, 13}) {
            all_obj a;
            a.obj.id_obj = id;
            a.obj.name = id == 12 ? QStringLiteral("Камаз") : QStringLiteral("Газель");
            a.obj.active = id == 12;
            a.obj.id_group = 1;
            a.obj.prkm1 = 100;
            a.obj.prkm2 = 100;
            objects.insert(a);
        }
    }
    void exec(const QString& sql)
    {
        // ASSERT_TRUE leaves this helper and not its caller; a caller that must stop has to ask
        // HasFatalFailure itself.
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    }

    Objects& mileageObjects() override { return objects; }
    ConnectionParams mileageConnection() override
    {
        // The flag is looked at on every call, so a test can fill the window first and break the
        // connection afterwards.
        ConnectionParams p = params();
        if (brokenConnection)
            p.socketPath = QStringLiteral("/nonexistent/mysqld.sock");
        return p;
    }
    MileageQuery mileageQuery(const obj& o) override
    {
        MileageQuery m;
        m.idObj = o.id_obj;
        m.filter.gpsFilterOn = false;
        // A fixed "now" later than the positions of January 2024 keeps the query the same on
        // whatever day the test runs.
        m.filter.nowStored = EncodeDate(2025, 1, 1);
        return m;
    }
    QHash<qint32, QString> groupNames() override { return {{1, QStringLiteral("Все")}}; }
    // The index is the one the window passes at the time of the call, which can differ from the
    // index the object had when the run began.
    void mileageChanged(int index) override { changed.push_back(index); }
    void vplan() override { ++plans; }
    void mileageFailed(const QString& text) override { failures << text; }

    Objects objects;
    std::vector<int> changed;
    int plans = 0;
    QStringList failures;
    bool brokenConnection = false;
};

TEST_F(MileageWindowTest, RowsButtonsAndTheRecalculationOfTheTickedObjects)
{
    TfmProbeg2 w;
    w.setHost(this);
    w.fillRows();
    QTreeWidget& list = *w.lvObjects;
    ASSERT_EQ(list.topLevelItemCount(), 2);
    EXPECT_EQ(list.topLevelItem(0)->text(0), QStringLiteral("Все"));
    EXPECT_EQ(list.topLevelItem(0)->text(2), QStringLiteral("Камаз"));
    EXPECT_EQ(list.topLevelItem(0)->text(3), QStringLiteral("---"));  // never calculated
    EXPECT_EQ(list.topLevelItem(0)->checkState(0), Qt::Checked);      // active
    EXPECT_EQ(list.topLevelItem(1)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(list.topLevelItem(1)->background(0).color(), QColor(255, 79, 0));
    EXPECT_EQ(list.topLevelItem(1)->foreground(0).color(), QColor(Qt::white));
    w.btInvert->click();
    EXPECT_EQ(list.topLevelItem(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(list.topLevelItem(1)->checkState(0), Qt::Checked);
    // Ticking everything first gives btNone something to clear; after the inversion above, row 0
    // was already unticked.
    w.btAll->click();
    w.btNone->click();
    EXPECT_EQ(list.topLevelItem(1)->checkState(0), Qt::Unchecked);
    // Just row 0 is ticked, so object 13 serves as the control that must stay at 100.
    list.topLevelItem(0)->setCheckState(0, Qt::Checked);

    w.AdvGlowButton2->click();
    // The button waits while the rows are recalculated.
    EXPECT_FALSE(w.AdvGlowButton2->isEnabled());
    // The click returns with the recalculation still under way. Its result arrives through the
    // event loop, so nothing below may be checked before running() turns false.
    ASSERT_TRUE(runEventsUntil([&] { return !w.running(); }));
    EXPECT_TRUE(w.AdvGlowButton2->isEnabled());
    const double km = length_coords(37.0, 55.0, 37.1, 55.0);
    const obj& o = objects.allObjects[0].obj;
    // The new reading is the base prkm1 plus the counted distance, cut to one decimal by okr2: 100
    // plus a distance of 6.39 would give 106.3.
    EXPECT_DOUBLE_EQ(o.prkm2, okr2(1, 100 + km));
    EXPECT_EQ(list.topLevelItem(0)->text(3), NumText(o.prkm2));
    EXPECT_EQ(changed, std::vector<int>{0});
    EXPECT_EQ(plans, 1);
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_DOUBLE_EQ(objects.allObjects[1].obj.prkm2, 100);  // not ticked
    // Read through the test's own connection, so this proves that the value was written and not
    // just kept in memory.
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT prkm2 FROM gps_objects WHERE id_obj=12")) && q.next());
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), o.prkm2);
}

TEST_F(MileageWindowTest, AWriteOfUnknownOutcomeIsSaidSoAndStopsTheRun)
{
    // The write of the first ticked object and its second try both lose
    // their link.
    {
        // The inner block ends the window and the holder before the table is read at the bottom.
        TfmProbeg2 w;
        w.setHost(this);
        w.fillRows();
        w.btAll->click();
        // A read lock held by another session makes MySQL keep the UPDATE waiting, which gives the
        // killer time to cut its link. The 2 covers the first try and the repeat.
        HeldStatementKiller holder(params(), QStringLiteral("LOCK TABLES gps_objects READ"),
                                   {QStringLiteral("UPDATE gps_objects%")}, 2);
        ASSERT_TRUE(holder.locked());
        QString failure;
        // This call waits for the run to end and hands back the reason, unlike the button, which
        // returns at once.
        EXPECT_FALSE(w.recalculate(&failure));
        holder.release();
        EXPECT_EQ(holder.killed().size(), 2);
        ASSERT_EQ(failures.size(), 1);
        // The caller and the host get the same text, and the host gets it once.
        EXPECT_EQ(failures[0], failure);
        EXPECT_TRUE(failure.contains(QStringLiteral("Камаз"))) << failure.toStdString();
        EXPECT_TRUE(failure.contains(QStringLiteral("неизвестно"))) << failure.toStdString();
        // Index 0 is reported although its write failed, because nobody can tell whether the row
        // was changed.
        EXPECT_EQ(changed, std::vector<int>{0});  // the second object is not taken
    }
    // Both updates were cut while they waited for the lock, so the rows still hold the 0 they were
    // inserted with.
    EXPECT_EQ(rows(db(), QStringLiteral("SELECT prkm2 FROM gps_objects ORDER BY id_obj")),
              (QStringList{"0", "0"}));
}

// The object list changes while a row is being recalculated: an object
// with a lower id comes in, so the asked object moves one place down.
TEST_F(MileageWindowTest, AWriteOfUnknownOutcomeStopsTheRunEvenWhenTheListChangedMeanwhile)
{
    TfmProbeg2 w;
    w.setHost(this);
    w.fillRows();
    w.btAll->click();
    // An empty optional means the signal has not come yet, which a plain bool could not tell apart
    // from a run that finished with false.
    std::optional<bool> finished;
    QObject::connect(&w, &TfmProbeg2::recalculationFinished, [&](bool ok, const QString&) { finished = ok; });
    HeldStatementKiller holder(params(), QStringLiteral("LOCK TABLES gps_objects READ"),
                               {QStringLiteral("UPDATE gps_objects%")}, 2);
    ASSERT_TRUE(holder.locked());
    w.AdvGlowButton2->click();
    // The insertion happens before events are pumped again, so the run already under way meets a
    // changed list when its answer arrives.
    all_obj newcomer;
    newcomer.obj.id_obj = 5;
    newcomer.obj.name = QStringLiteral("Новый");
    // The list is kept in id order: 5 goes in front of 12, so Камаз moves from index 0 to 1 and
    // Газель from 1 to 2.
    ASSERT_EQ(objects.insert(newcomer), 0);
    ASSERT_TRUE(runEventsUntil([&] { return finished.has_value(); }));
    holder.release();
    EXPECT_FALSE(*finished);
    ASSERT_EQ(failures.size(), 1);
    // The failure must still name the object that was asked for, not the newcomer now standing at
    // its old index.
    EXPECT_TRUE(failures[0].contains(QStringLiteral("Камаз"))) << failures[0].toStdString();
    EXPECT_TRUE(failures[0].contains(QStringLiteral("неизвестно"))) << failures[0].toStdString();
    // Nothing more was sent after that write.
    EXPECT_EQ(holder.killed().size(), 2);
    EXPECT_DOUBLE_EQ(objects.allObjects[2].obj.prkm2, 100);  // Газель
}

TEST_F(MileageWindowTest, AnObjectThatMovedInTheListMeanwhileStillTakesItsResult)
{
    TfmProbeg2 w;
    w.setHost(this);
    w.fillRows();  // Камаз ticked, Газель not
    w.AdvGlowButton2->click();
    all_obj newcomer;
    newcomer.obj.id_obj = 5;
    newcomer.obj.name = QStringLiteral("Новый");
    // A reading of its own lets the test see whether the result was wrongly stored at the old
    // index 0.
    newcomer.obj.prkm2 = 7;
    ASSERT_EQ(objects.insert(newcomer), 0);
    ASSERT_TRUE(runEventsUntil([&] { return !w.running(); }));
    EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
    const double km = length_coords(37.0, 55.0, 37.1, 55.0);
    // Later lines index the list by position, so the shift is confirmed first.
    ASSERT_EQ(objects.allObjects[1].obj.id_obj, 12);
    EXPECT_DOUBLE_EQ(objects.allObjects[1].obj.prkm2, okr2(1, 100 + km));
    // The host hears the index the object has now, 1, and not the 0 it had at the click. A run
    // that kept the old index would have overwritten the newcomer's 7.
    EXPECT_EQ(changed, std::vector<int>{1});
    // The row that was asked for no longer shows that object: it keeps its
    // text; the newcomer is untouched.
    EXPECT_EQ(w.lvObjects->topLevelItem(0)->text(3), QStringLiteral("---"));
    EXPECT_DOUBLE_EQ(objects.allObjects[0].obj.prkm2, 7);
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT prkm2 FROM gps_objects WHERE id_obj=12")) && q.next());
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), objects.allObjects[1].obj.prkm2);
}

TEST_F(MileageWindowTest, ThePlannersRunDoesNothingMoreOnceTheWaitsGiveUp)
{
    TfmProbeg2 w;
    w.setHost(this);
    // This must come before the planner's run: the test wants the wait inside runForPlanner to be
    // given up, not to finish.
    NestedWaits::giveUp();
    QString why;
    const bool ok = w.runForPlanner(&why);
    // The window is left as it is for the shutdown: not closed, its
    // buttons not brought back.
    const bool visible = w.isVisible();
    const bool buttonsHidden = w.pa->isHidden();
    // The switch is static and outlives this window, so it has to be turned back here or the tests
    // that follow would inherit it. The window's state is read before that.
    NestedWaits::resume();
    EXPECT_FALSE(ok);
    // Giving up is not treated as a failure: the result is false, yet no reason is returned and
    // the host is told nothing.
    EXPECT_TRUE(why.isEmpty());
    EXPECT_TRUE(visible);
    EXPECT_TRUE(buttonsHidden);
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_EQ(plans, 0);
    EXPECT_TRUE(changed.empty());
}

TEST_F(MileageWindowTest, TheStoreCountsAndWritesAndSaysWhyWhenItsConnectionFails)
{
    OdometerStore store;
    // Answers are kept with the number that recalculateAndSave returned, which is how a caller
    // matches an answer to its request.
    std::vector<std::pair<quint64, MileageOutcome>> answers;
    QObject::connect(&store, &OdometerStore::recalculatedAndSaved,
                     [&](quint64 t, const MileageOutcome& out) { answers.push_back({t, out}); });
    const obj& o = objects.allObjects[0].obj;
    ConnectionParams nowhere = params();
    nowhere.socketPath = QStringLiteral("/nonexistent/mysqld.sock");
    // The failing request goes first, so the good answer after it also shows that one bad
    // connection does not block the next request.
    const quint64 failing = store.recalculateAndSave(nowhere, mileageQuery(o), o);
    const quint64 good = store.recalculateAndSave(params(), mileageQuery(o), o);
    ASSERT_TRUE(runEventsUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers[0].first, failing);
    EXPECT_FALSE(answers[0].second.computed);
    EXPECT_FALSE(answers[0].second.error.isEmpty());
    EXPECT_EQ(answers[1].first, good);
    // computed and saved are separate results: the first says the distance was counted, the second
    // that the row was written.
    ASSERT_TRUE(answers[1].second.computed) << answers[1].second.error.toStdString();
    EXPECT_TRUE(answers[1].second.saved.ok) << answers[1].second.saved.error.toStdString();
    const double km = length_coords(37.0, 55.0, 37.1, 55.0);
    // The outcome carries the distance uncut, hence the tight tolerance; the cut to a tenth shows
    // up in the stored reading below.
    EXPECT_NEAR(answers[1].second.result.km, km, 1e-9);
    // The store writes; the object in memory is the window's to change.
    EXPECT_DOUBLE_EQ(o.prkm2, 100);
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT prkm2 FROM gps_objects WHERE id_obj=12")) && q.next());
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), okr2(1, 100 + km));
}

TEST_F(MileageWindowTest, AConnectionThatFailsStopsTheRunWithItsReasonAndChangesNothing)
{
    TfmProbeg2 w;
    w.setHost(this);
    w.fillRows();
    w.btAll->click();
    // Set after the rows are filled, so the failure falls on the recalculation itself.
    brokenConnection = true;
    QString failure;
    EXPECT_FALSE(w.recalculate(&failure));
    EXPECT_FALSE(failure.isEmpty());
    EXPECT_EQ(failures, QStringList{failure});
    // Here the run failed before any write, so no index is reported, unlike a write of unknown
    // outcome, which does report its object.
    EXPECT_TRUE(changed.empty());
    EXPECT_DOUBLE_EQ(objects.allObjects[0].obj.prkm2, 100);
    EXPECT_TRUE(w.AdvGlowButton2->isEnabled());
    EXPECT_FALSE(w.paWait->isVisible());
    // vplan is called once at the end of the run even when the run failed.
    EXPECT_EQ(plans, 1);
}

TEST_F(MileageWindowTest, TheWindowGoingMidRunTakesNoAnswer)
{
    auto w = std::make_unique<TfmProbeg2>();
    w->setHost(this);
    w->fillRows();
    w->btAll->click();
    w->AdvGlowButton2->click();
    // The window is destroyed with its recalculation still pending, and any answer that comes
    // later has no window to go to.
    w.reset();
    // There is no condition to wait for when nothing should happen, so events run for a fixed time
    // to let a late answer show itself.
    runEventsFor(300);
    EXPECT_TRUE(changed.empty());
    EXPECT_EQ(plans, 0);
    EXPECT_DOUBLE_EQ(objects.allObjects[0].obj.prkm2, 100);
}

// The odometer dialog of one object over its positions (tzOffset -3 h).
class OdometerWindowTest : public SchemaDatabaseTest, public OdometerHost {
protected:
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        QSqlQuery q(db());
        // The row with 255 for latitude and longitude lies between real positions, so it would
        // spoil the distance if it were counted. The odd 7 seconds at the end show that seconds
        // survive the trip to the fields.
        ASSERT_TRUE(q.exec(QStringLiteral(
            "INSERT INTO gps_coords (id_obj, date, time, lat, lon, speed, message, satellite) VALUES "
            "(12, '2024-01-05', '10:00:00', 55.0, 37.00, 10, 255, 9),"
            "(12, '2024-01-05', '10:10:00', 55.0, 37.10, 10, 255, 9),"
            "(12, '2024-01-05', '10:15:00', 255, 255, 0, 4, 9),"
            "(12, '2024-01-05', '10:20:07', 55.0, 37.20, 10, 255, 9)")))
            << q.lastError().text().toStdString();
    }

    ConnectionParams odometerConnection() override { return params(); }
    std::optional<MileageQuery> odometerQuery() override
    {
        // An id of 0 gives the dialog no query at all.
        if (idObj == 0)
            return std::nullopt;
        MileageQuery m;
        m.idObj = idObj;
        m.tzOffset = kTz;
        m.filter.nowStored = EncodeDate(2025, 1, 1);
        return m;
    }
    void odometerMessage(const QString& text) override { messages << text; }

    static QDateTime shown(const QDateEdit* d, const QTimeEdit* t) { return QDateTime(d->date(), t->time()); }
    // Keystrokes into the field, replacing what it holds.
    static void type(QLineEdit* edit, const QString& text)
    {
        // With everything selected, the first key replaces the old text and the following ones
        // append.
        edit->selectAll();
        for (QChar c : text) {
            // The key code can be 0 because QLineEdit inserts the event's text. Real key events
            // also raise textEdited, which setText does not.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(edit, &press);
        }
        // A disabled field or a validator can swallow keys, so the text is checked before a test
        // relies on it.
        ASSERT_EQ(edit->text(), text);
    }

    static constexpr double kTz = -3.0 / 24;  // local = stored + 3 h
    qint32 idObj = 12;
    QStringList messages;
};

TEST_F(OdometerWindowTest, ShowRecalculateTypeResetAndApply)
{
    TfmProbeg w;
    w.setHost(this);
    // The last calculation is dated 4 January, before the positions of 5 January, which is what
    // makes the dialog ask for a recalculation.
    w.setValues(OdometerValues{0, EncodeDate(2024, 1, 4), QStringLiteral("100"), QStringLiteral("150")});
    w.show();
    ASSERT_TRUE(runEventsUntil([&w] { return !w.reading(); }));
    // The oldest and the newest position, in local time; the last
    // calculation is behind.
    EXPECT_EQ(shown(w.dt1, w.tm1), QDateTime(QDate(2024, 1, 5), QTime(13, 0, 0)));
    // Stored 10:20:07 minus an offset of -3 hours gives 13:20:07.
    EXPECT_EQ(shown(w.dt3, w.tm3), QDateTime(QDate(2024, 1, 5), QTime(13, 20, 7)));
    EXPECT_EQ(w.edpr3->text(), QStringLiteral("Требуется пересчет пробега!"));
    EXPECT_FALSE(w.edPr2->isEnabled());

    w.btRecalculate->click();
    EXPECT_FALSE(w.btRecalculate->isEnabled());  // while the recalculation runs
    ASSERT_TRUE(runEventsUntil([&w] { return !w.reading(); }));
    ASSERT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    // A single span of 0.2 degrees stands in for the two legs of 0.1; the comparison is made after
    // the cut to a tenth.
    const double km = length_coords(37.0, 55.0, 37.2, 55.0);  // the sensor row adds nothing
    const double prkm2 = okr2(1, 100 + km);
    EXPECT_EQ(w.edPr2->text(), NumText(prkm2));
    EXPECT_EQ(w.edPr1->text(), QStringLiteral("100"));
    EXPECT_EQ(shown(w.dt2, w.tm2), QDateTime(QDate(2024, 1, 5), QTime(13, 20, 7)));
    EXPECT_EQ(w.edpr3->text(), QStringLiteral("Пересчет пробега не требуется"));
    EXPECT_TRUE(w.edPr2->isEnabled());

    // A new reading typed: the base moves, the counted distance stays.
    type(w.edPr2, QStringLiteral("1234.56"));
    // With 12.7 km counted, for instance, the base would be 1234.56 - 12.7 = 1221.86, cut to
    // 1221.8.
    EXPECT_EQ(w.edPr1->text(), NumText(okr2(1, 1234.56 - (prkm2 - 100))));

    // A base reading that is not a number is refused; nothing is taken.
    w.edPr1->setText(QStringLiteral("12,5"));
    w.btApply->click();
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(w.isVisible());
    EXPECT_NE(w.result(), QDialog::Accepted);

    w.edPr1->setText(QStringLiteral("90.08"));
    w.btApply->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Accepted);
    const OdometerValues v = w.values();
    // Both readings are cut and not rounded: 90.08 becomes 90 where rounding would give 90.1, and
    // 1234.56 becomes 1234.5.
    EXPECT_EQ(v.prkm1, QStringLiteral("90"));
    EXPECT_EQ(v.prkm2, QStringLiteral("1234.5"));
    EXPECT_EQ(fromDayCount(v.prtm2), QDateTime(QDate(2024, 1, 5), QTime(13, 20, 7)));
    EXPECT_EQ(fromDayCount(v.prtm1), QDateTime(QDate(2024, 1, 5), QTime(13, 0, 0)));

    // Shown again with those values: up to date, the reading can be typed.
    w.setValues(v);
    w.show();
    ASSERT_TRUE(runEventsUntil([&w] { return !w.reading(); }));
    EXPECT_EQ(w.edpr3->text(), QStringLiteral("Пересчет пробега не требуется"));
    EXPECT_TRUE(w.edPr2->isEnabled());
    w.AdvGlowButton3->click();
    EXPECT_EQ(w.edPr1->text(), QStringLiteral("0"));
    EXPECT_EQ(w.edPr2->text(), QStringLiteral("0"));
    // After the reset the counted distance is 0, so the base simply follows the typed reading: 77
    // - 0 = 77.
    type(w.edPr2, QStringLiteral("77"));
    EXPECT_EQ(w.edPr1->text(), QStringLiteral("77"));
    w.btClose->click();
    // The earlier Apply left Accepted in this same dialog; closing must replace it, or a caller
    // would take values that were not confirmed.
    EXPECT_NE(w.result(), QDialog::Accepted);
}

TEST_F(OdometerWindowTest, TheStoreReadsThePositionEndsAndAnswersAFailedConnectionWithItsError)
{
    OdometerStore store;
    std::vector<std::pair<PositionEnds, QString>> answers;
    // The request number is ignored, so the checks below rely on the answers coming in the order
    // of the requests.
    QObject::connect(&store, &OdometerStore::endsRead, [&](quint64, const PositionEnds& ends, const QString& error) {
        answers.push_back({ends, error});
    });
    ConnectionParams nowhere = params();
    nowhere.socketPath = QStringLiteral("/nonexistent/mysqld.sock");
    store.readEnds(params(), DataSource::RemoteMySql, 12);
    store.readEnds(nowhere, DataSource::RemoteMySql, 12);
    ASSERT_TRUE(runEventsUntil([&] { return answers.size() == 2; }));
    EXPECT_TRUE(answers[0].first.any);
    EXPECT_LT(answers[0].first.oldest, answers[0].first.newest);
    EXPECT_TRUE(answers[0].second.isEmpty());
    // any is false for a failed read, so it takes the error text to tell a failure from an object
    // that has no positions.
    EXPECT_FALSE(answers[1].first.any);
    EXPECT_FALSE(answers[1].second.isEmpty());
}

TEST_F(OdometerWindowTest, AnObjectWithoutPositionsKeepsTheFieldsAndTheStatus)
{
    TfmProbeg w;
    w.setHost(this);
    // No position has this id, so the read succeeds and finds nothing. The id is set before show()
    // because showing the dialog starts the read.
    idObj = 99;
    w.setValues(OdometerValues{EncodeDate(2023, 5, 1), EncodeDate(2023, 6, 1), QStringLiteral("5"), QStringLiteral("6")});
    w.show();
    ASSERT_TRUE(runEventsUntil([&w] { return !w.reading(); }));
    EXPECT_EQ(w.dt1->date(), QDate(2023, 5, 1));
    // With no newest position there is nothing to compare the last calculation with, so the status
    // stays empty.
    EXPECT_TRUE(w.edpr3->text().isEmpty());
    EXPECT_FALSE(w.edPr2->isEnabled());
    EXPECT_FALSE(w.btRecalculate->isEnabled());
    EXPECT_TRUE(messages.isEmpty());
    w.close();

    // A failing query is shown and changes nothing.
    QSqlQuery q(db());
    // Dropping the table makes the query itself fail on a working connection, a different path
    // from a connection that cannot be opened.
    ASSERT_TRUE(q.exec(QStringLiteral("DROP TABLE gps_coords")));
    idObj = 12;
    w.show();
    ASSERT_TRUE(runEventsUntil([&w] { return !w.reading(); }));
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(w.dt1->date(), QDate(2023, 5, 1));
    EXPECT_FALSE(w.edPr2->isEnabled());
    w.close();
}

}  // namespace
}  // namespace corvane::test
