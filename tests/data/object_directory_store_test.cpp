// The directory's requests on its own worker, against the private server:
// add, edit and delete answer with their outcome and reach the rows; a table
// another workstation holds answers with the busy text within the bound and
// stores nothing; a second change is refused while one runs; the details
// and the drivers of one object.
#include "data/main_link.h"
#include "data/object_directory_store.h"
#include "data/selected_object.h"
#include "tests/data/data_test_support.h"
#include "tests/data/object_form_sample.h"
#include "tests/support/directory_store_wait.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/table_lock.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <optional>

namespace corvane::test {
namespace CORVANE_TU {

// Runs the object directory store against a real schema and compares what it answers with what the
// tables hold afterwards. A request returns at once with whether it was accepted; the result
// arrives later through a signal, which the fixture's handlers copy into optional fields. A test
// therefore sends a request, calls settle(), and only then reads the optional and queries the rows
// through its own db() connection. The optionals keep the last answer until they are reset, so a
// test that sends several requests clears them in between, or an old answer would pass for a new
// one.
class ObjectDirectoryStoreTest : public SchemaDatabaseTest {
protected:
    // The base SetUp comes first because db() and params() are used right after it. A fatal
    // failure there returns only from the base method, so it has to be checked here before going
    // on.
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        target.params = params();
        target.source = DataSource::RemoteMySql;
        // Group 1 is the one that form() and stored() put their objects in.
        execOk(db(), QStringLiteral("INSERT INTO sgroups_objects (id, name) VALUES (1, 'Основная')"));
        // Adding and editing share one optional, while deletion has its own because its outcome is
        // of another type.
        QObject::connect(&store, &ObjectDirectoryStore::added, &store,
                         [this](const ObjectStore::Outcome& o, const SelectedObject&) { outcome = o; });
        QObject::connect(&store, &ObjectDirectoryStore::edited, &store,
                         [this](const ObjectStore::Outcome& o, const SelectedObject&) { outcome = o; });
        QObject::connect(&store, &ObjectDirectoryStore::deleted, &store,
                         [this](const ObjectStore::DeleteOutcome& o) { deletion = o; });
    }

    // The answer fields may be read only after this has returned true; before that the request may
    // still be on the worker.
    bool settle() { return settled(store); }

    // Group and plate stay fixed, so the tests vary only the number and the name.
    ObjectForm form(const QString& number, const QString& name) const
    {
        return sampleForm(1, number, name, QStringLiteral("А1"));
    }

    // Builds the identity of an existing object from its row. row_id is the table's own key, while
    // id_obj is the number the user typed and can change by editing. Only these three fields are
    // filled, and the row must already exist under that number.
    obj stored(qint32 idObj)
    {
        obj o;
        o.id_obj = idObj;
        o.row_id = scalar(db(), QStringLiteral("SELECT id FROM gps_objects WHERE id_obj=%1").arg(idObj));
        o.id_group = 1;
        return o;
    }

    StoreTarget target;
    ObjectDirectoryStore store;
    // Empty until the store has answered, which lets a test tell a missing answer from a failed
    // one.
    std::optional<ObjectStore::Outcome> outcome;
    std::optional<ObjectStore::DeleteOutcome> deletion;
};

TEST_F(ObjectDirectoryStoreTest, AddEditAndDeleteAnswerWithTheirOutcomeAndReachTheRows)
{
    // True means only that the request was taken; whether the row was stored is known from the
    // outcome after settle().
    ASSERT_TRUE(store.addObject(target, form(QStringLiteral("7"), QStringLiteral("Газель")), SelectedObject()));
    EXPECT_TRUE(store.busy());
    ASSERT_TRUE(settle());
    EXPECT_FALSE(store.busy());
    // The optional is tested before it is read, so a request that was not answered fails here with
    // "no answer" instead of reading an empty optional.
    ASSERT_TRUE(outcome && outcome->ok()) << (outcome ? outcome->error.toStdString() : "no answer");
    EXPECT_EQ(outcome->idObj, 7);
    EXPECT_EQ(column(db(), QStringLiteral("SELECT name FROM gps_objects WHERE id_obj=7")), QStringList{"Газель"});

    // The same number again: refused, nothing stored.
    outcome.reset();
    ASSERT_TRUE(store.addObject(target, form(QStringLiteral("7"), QStringLiteral("Другой")), SelectedObject()));
    ASSERT_TRUE(settle());
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->result, ObjectStore::Result::NumberTaken);
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM gps_objects")), 1);

    outcome.reset();
    // stored(7) names the row by its present number and key, and the form carries the new number.
    // The row is changed in place: the query below finds one line with 9, and none is left under
    // 7.
    ASSERT_TRUE(store.editObject(target, stored(7), form(QStringLiteral("9"), QStringLiteral("Газель 2")),
                                 SelectedObject()));
    ASSERT_TRUE(settle());
    ASSERT_TRUE(outcome && outcome->ok()) << (outcome ? outcome->error.toStdString() : "no answer");
    EXPECT_EQ(rows(db(), QStringLiteral("SELECT id_obj, name FROM gps_objects")), QStringList{"9\tГазель 2"});

    // A coordinate of object 9 shows that deleting an object takes its coordinates along.
    execOk(db(), QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, message) VALUES (9, '2024-05-01', '10:00:00', 255)"));
    ASSERT_TRUE(store.deleteObjects(target, {stored(9)}));
    ASSERT_TRUE(settle());
    ASSERT_TRUE(deletion && deletion->ok()) << (deletion ? deletion->error.toStdString() : "no answer");
    EXPECT_EQ(deletion->deleted, QVector<qint32>{9});
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM gps_objects")), 0);
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM gps_coords")), 0);
}

TEST_F(ObjectDirectoryStoreTest, ATableHeldElsewhereAnswersWithTheBusyTextAndStoresNothing)
{
    ASSERT_TRUE(store.addObject(target, form(QStringLiteral("3"), QStringLiteral("Старый")), SelectedObject()));
    ASSERT_TRUE(settle());
    // One snapshot serves all the cases, since none of them may change the table.
    const QStringList before = rows(db(), QStringLiteral("SELECT * FROM gps_objects"));
    const obj three = stored(3);  // read now: the test's own reads wait for the lock

    // The lock statement, the request to send while it is held, and a reader for the text of its
    // answer. The reader is a function because the answer does not exist yet when the cases are
    // built, and each kind of request answers in a different field.
    struct Case {
        const char* lock;
        std::function<bool()> ask;
        std::function<QString()> error;
    };
    std::optional<QString> activeError;
    QObject::connect(&store, &ObjectDirectoryStore::activeSet, &store,
                     [&](const QVector<qint32>&, const QString& e) { activeError = e; });
    // The delete is blocked on gps_coords while gps_objects stays free. The comparison at the end
    // of the loop thus also shows that the object's row remains when its coordinates cannot be
    // removed.
    const Case cases[] = {
        {"LOCK TABLES gps_objects WRITE",
         [&] { return store.addObject(target, form(QStringLiteral("4"), QStringLiteral("Новый")), SelectedObject()); },
         [&] { return outcome ? outcome->error : QStringLiteral("no answer"); }},
        {"LOCK TABLES gps_objects WRITE",
         [&] { return store.editObject(target, three, form(QStringLiteral("3"), QStringLiteral("Правка")), SelectedObject()); },
         [&] { return outcome ? outcome->error : QStringLiteral("no answer"); }},
        {"LOCK TABLES gps_coords WRITE", [&] { return store.deleteObjects(target, {three}); },
         [&] { return deletion ? deletion->error : QStringLiteral("no answer"); }},
        {"LOCK TABLES gps_objects WRITE", [&] { return store.setActive(target, {3}, false); },
         [&] { return activeError.value_or(QStringLiteral("no answer")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lock);
        // Without these resets the previous case's busy text would still be there and look like an
        // early answer to this one.
        outcome.reset();
        deletion.reset();
        activeError.reset();
        TableLock held(params(), QString::fromLatin1(c.lock));
        ASSERT_TRUE(held.locked());
        QElapsedTimer t;
        t.start();
        ASSERT_TRUE(c.ask());
        // A request run on the caller's thread would have waited for the
        // table or come back with the busy answer.
        EXPECT_TRUE(held.held()) << "the request waited on the caller's thread";
        EXPECT_EQ(c.error(), QStringLiteral("no answer")) << "the request was answered on the caller's thread";
        ASSERT_TRUE(settle());
        // The lock wait is given in seconds and the timer counts milliseconds, hence the factor of
        // 1000; the added cap leaves room for the work around the wait.
        EXPECT_LT(t.elapsed(), kMainLockWaitSeconds * 1000 + testCapMs(1500));
        EXPECT_TRUE(c.error().contains(lockedTableText())) << c.error().toStdString();
        // The lock goes first: a WRITE lock also keeps other sessions from reading, so the query
        // below would wait for it.
        held.release();
        EXPECT_EQ(rows(db(), QStringLiteral("SELECT * FROM gps_objects")), before);
    }
}

TEST_F(ObjectDirectoryStoreTest, OneChangeAtATimeWhileReadsAreAlwaysTaken)
{
    // Inserted directly, so that there is an object to read and to delete before the store has run
    // a request.
    execOk(db(), QStringLiteral("INSERT INTO gps_objects (id_obj, id_group, name, description, active) "
                                "VALUES (4, 1, 'Четвертый', 'Рефрижератор', '0')"));
    const obj four = stored(4);
    ASSERT_TRUE(store.addObject(target, form(QStringLiteral("5"), QStringLiteral("Пятый")), SelectedObject()));
    // No events are run between the add and these two calls, so the add still counts as running
    // and both changes are turned down at once by the return value.
    EXPECT_FALSE(store.deleteObjects(target, {four}));
    EXPECT_FALSE(store.saveDrivers(target, four.row_id, {}));
    std::optional<ObjectDetails> details;
    QObject::connect(&store, &ObjectDirectoryStore::detailsRead, &store,
                     [&](const ObjectDetails& d) { details = d; });
    store.readDetails(target, four.row_id, 4);  // queued behind the add
    // The add and the read; the two refused changes are not counted.
    EXPECT_EQ(store.pending(), 2);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(outcome && outcome->ok());
    // Objects 4 and 5. Had the delete run as well, only one would be left.
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM gps_objects")), 2) << "the refused delete ran";
    ASSERT_TRUE(details);
    EXPECT_TRUE(details->read) << details->error.toStdString();
    EXPECT_EQ(details->idObj, 4);
    EXPECT_EQ(details->description, QStringLiteral("Рефрижератор"));
    EXPECT_EQ(details->active, QStringLiteral("0"));
    // The insert above names no device, and the label then comes back as dashes rather than as an
    // empty text.
    EXPECT_EQ(details->labels.device, QStringLiteral("---"));
}

TEST_F(ObjectDirectoryStoreTest, DriversAndActiveFlagsReachTheirOwnRows)
{
    // Each add is settled before the next one is sent, because a second change is refused while
    // one runs.
    for (const char* n : {"1", "2"})
        ASSERT_TRUE(store.addObject(target, form(QString::fromLatin1(n), QStringLiteral("obj")), SelectedObject())
                    && settle());
    // Drivers are saved by the row's key, whereas setActive further down takes object numbers.
    const qint64 two = stored(2).row_id;
    std::optional<QString> driversError;
    QObject::connect(&store, &ObjectDirectoryStore::driversSaved, &store,
                     [&](qint64 rowId, const QVector<driv>&, const QString& e) {
                         EXPECT_EQ(rowId, two);
                         driversError = e;
                     });
    ASSERT_TRUE(store.saveDrivers(target, two, {{QStringLiteral("Иванов"), true}, {QStringLiteral("Петров"), false}}));
    ASSERT_TRUE(settle());
    ASSERT_TRUE(driversError && driversError->isEmpty()) << driversError.value_or("no answer").toStdString();
    // Each driver becomes one line of name, flag in braces and CR LF: Иванов with true gives
    // "Иванов{1}" and Петров with false gives "Петров{0}".
    EXPECT_EQ(column(db(), QStringLiteral("SELECT CONVERT(drivers USING cp1251) FROM gps_objects WHERE id_obj=2")),
              QStringList{"Иванов{1}\r\nПетров{0}\r\n"});
    // Object 1 was left out of the request and must not have received the list.
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM gps_objects WHERE id_obj=1 AND drivers LIKE '%{1}%'")), 0);

    ASSERT_TRUE(store.setActive(target, {2}, false));
    ASSERT_TRUE(settle());
    // Both objects were added as active, and only the one named in the request is switched off.
    EXPECT_EQ(rows(db(), QStringLiteral("SELECT id_obj, active FROM gps_objects ORDER BY id_obj")),
              (QStringList{"1\t1", "2\t0"}));
}

TEST_F(ObjectDirectoryStoreTest, GroupChangesReachTheTableAndFailuresAnswerWithTheirReason)
{
    std::optional<QString> changeError;
    QObject::connect(&store, &ObjectDirectoryStore::groupChanged, &store, [&](const QString& e) { changeError = e; });
    // Sends one group change and returns its answer: an empty text for success, the reason for a
    // failure, or "no answer" when the signal did not come. It also checks that the store is busy
    // from the request until the answer.
    const auto change = [&](const std::function<bool()>& ask) {
        changeError.reset();
        EXPECT_TRUE(ask());
        EXPECT_TRUE(store.busy());
        EXPECT_TRUE(settle());
        EXPECT_FALSE(store.busy());
        return changeError.value_or(QStringLiteral("no answer"));
    };
    // Quotes, a backslash and a semicolon would break a statement that had the name pasted into
    // it, so the name must come back character for character.
    const QString tricky = QStringLiteral("Вторая \"x\" ' \\ ;");
    EXPECT_EQ(change([&] { return store.addGroup(target, tricky); }), QString());
    // The table gives out the id; with group 1 as the only other row, the highest id is the new
    // group.
    const qint32 second = scalar(db(), QStringLiteral("SELECT MAX(id) FROM sgroups_objects"));
    EXPECT_EQ(change([&] { return store.renameGroup(target, 1, QStringLiteral("Главная")); }), QString());
    EXPECT_EQ(rows(db(), QStringLiteral("SELECT id, name FROM sgroups_objects ORDER BY id")),
              (QStringList{QStringLiteral("1\tГлавная"), QString::number(second) + QLatin1Char('\t') + tricky}));
    EXPECT_EQ(change([&] { return store.deleteGroup(target, second); }), QString());
    // Kept to the end of the test: neither the locked table nor the failed connection may change
    // it.
    const QStringList before = rows(db(), QStringLiteral("SELECT id, name FROM sgroups_objects"));
    EXPECT_EQ(before, QStringList{QStringLiteral("1\tГлавная")});

    {
        // The lock lives only in this block, as the last query of the test reads the same table
        // and would wait for it.
        TableLock held(params(), QStringLiteral("LOCK TABLES sgroups_objects WRITE"));
        ASSERT_TRUE(held.locked());
        QElapsedTimer t;
        t.start();
        const QString error = change([&] { return store.addGroup(target, QStringLiteral("Третья")); });
        EXPECT_LT(t.elapsed(), kMainLockWaitSeconds * 1000 + testCapMs(1500));
        EXPECT_TRUE(error.contains(lockedTableText())) << error.toStdString();
    }

    // A connection that does not open: its reason, nothing written.
    StoreTarget nowhere = target;
    // Only the copy gets the bad socket path, so the fixture's own target stays usable.
    nowhere.params.socketPath = QStringLiteral("/nonexistent/mysqld.sock");
    // The wording of a connection error is left open; the answer only has to carry one.
    EXPECT_FALSE(change([&] { return store.addGroup(nowhere, QStringLiteral("Четвертая")); }).isEmpty());
    EXPECT_EQ(rows(db(), QStringLiteral("SELECT id, name FROM sgroups_objects")), before);
}

}  // namespace
}  // namespace corvane::test
