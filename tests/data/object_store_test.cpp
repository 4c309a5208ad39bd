// Adding, editing, renumbering and deleting objects on the private server:
// the columns and settings stored, the statements' order when an object
// gets a new number, and that messages, tables and trips of other objects
// are never touched.
#include "data/object_store.h"
#include "data/object_rights.h"
#include "data/objects_loader.h"
#include "data/schema.h"
#include "data/sql_names.h"
#include "data/sql_runner.h"
#include "tests/data/data_test_support.h"
#include "tests/data/object_form_sample.h"
#include "tests/support/schema_fixture.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace corvane::test {
namespace CORVANE_TU {

// Drives ObjectStore on a test database and checks the outcome in the rows themselves or through
// an object loaded back. Forms come from one sample, the store sends its statements through the
// shared runner, and ObjectsLoader reads the result as the directory would. The data source
// decides how an imei is stored and whether an object gets a message table of its own. A derived
// fixture adds two objects with messages and trips, so that a change of number or a deletion can
// be checked on one while the other has to stay as it was.
class ObjectStoreTest : public SchemaDatabaseTest {
protected:
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        connections = {connectionName(), params()};
        // The runner is given the address of the connections, so they are filled in first and have
        // to outlive it.
        runner.setConnections(&connections);
        // Group 2 is the one the sample form puts its objects in; group 1 exists so that a mix-up
        // of groups would show.
        execOk(db(), QStringLiteral("INSERT INTO sgroups_objects (id, name) VALUES (1, 'Основная'), (2, 'Север')"));
    }

    ObjectForm form(const QString& number) const
    {
        return sampleForm(2, number, QStringLiteral("Грузовик"), QStringLiteral("А123ВС"));
    }

    // Adds through the store; the new row's id.
    qint64 add(DataSource source, const ObjectForm& f)
    {
        ObjectStore store(runner, source);
        SelectedObject sel;
        const ObjectStore::Outcome out = store.addObject(f, sel);
        // EXPECT and not ASSERT, since a fatal assertion can return only from a void function.
        // After a failure the caller still gets the outcome's row id.
        EXPECT_TRUE(out.ok()) << out.error.toStdString();
        return out.rowId;
    }

    // The loaded object with this id_obj (as the directory sees it).
    obj load(qint32 idObj, DataSource source)
    {
        Objects objects;
        FixedObjectRights all;
        // Built without a list, the rights let every object through.
        ObjectsLoader loader(objects, db(), all, source, 0.0);
        ObjectsLoaderHooks h;
        h.processEvents = [] {};
        h.log = [](const QString&, bool) {};
        loader.setHooks(h);
        const std::optional<all_obj> o = loader.load_object(idObj);
        EXPECT_TRUE(o.has_value()) << idObj;
        // A missing object is already reported by the line above; a default obj is returned so
        // that the empty optional is not read.
        return o ? o->obj : obj();
    }

    // Adds count messages one minute apart from midnight of 1 May 2024. The shared gps_coords
    // keeps date and time in two columns, the per-object tables have one mtime, hence the two
    // statements: message 2 is 120 seconds, 00:02:00, in the first and midnight plus 2 minutes in
    // the second.
    void addMessages(const QString& table, qint32 idObj, int count)
    {
        for (int i = 0; i < count; ++i) {
            if (table == QLatin1String("gps_coords"))
                execOk(db(), QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, message, lat, lon) "
                                            "VALUES (%1, '2024-05-01', SEC_TO_TIME(%2), 255, 55, 37)")
                                 .arg(idObj)
                                 .arg(i * 60));
            else
                execOk(db(), QStringLiteral("INSERT INTO %1 (id_obj, mtime, message, lat, lon) "
                                            "VALUES (%2, DATE_ADD('2024-05-01', INTERVAL %3 MINUTE), 255, 55, 37)")
                                 .arg(table)
                                 .arg(idObj)
                                 .arg(i));
        }
    }

    // Looks only in the connection's current database, so a table of the same name in another
    // schema does not count.
    bool tableExists(const QString& name)
    {
        return scalar(db(), QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema=DATABASE() "
                                           "AND table_name='%1'")
                                .arg(name))
               > 0;
    }

    // Declared before the runner that points to it, and therefore destroyed after it.
    test::TestConnections connections;
    SqlRunner runner;
};

// With Service5 a decimal imei is stored as 16 hexadecimal digits, 255 becoming FF with zeros in
// front, and shown as 255 again. A1 is no decimal number and stays as typed, and RemoteMySql
// stores both texts unchanged.
TEST_F(ObjectStoreTest, ImeiIsStoredByTheRuleOfTheDataSource)
{
    const struct {
        DataSource source;
        const char* typed;
        const char* stored;
        const char* shown;
    } cases[] = {{DataSource::Service5, "255", "00000000000000FF", "255"},
                 {DataSource::Service5, "A1", "A1", "A1"},
                 {DataSource::RemoteMySql, "255", "255", "255"},
                 {DataSource::RemoteMySql, "A1", "A1", "A1"}};
    qint32 number = 100;
    for (const auto& c : cases) {
        // Counted up before use, so the cases get the numbers 101 to 104 and none of them is
        // refused as taken.
        ObjectForm f = form(QString::number(++number));
        f.imei = QString::fromLatin1(c.typed);
        add(c.source, f);
        EXPECT_EQ(column(db(), QStringLiteral("SELECT imei FROM gps_objects WHERE id_obj=%1").arg(number)),
                  QStringList{QString::fromLatin1(c.stored)})
            << c.typed << " mode " << toInt(c.source);
        EXPECT_EQ(shownImei(load(number, c.source).imei, c.source), QString::fromLatin1(c.shown));
    }
}

// The table's name is sgps_coords followed by the object's number, so 21 and 22 show the two modes
// side by side.
TEST_F(ObjectStoreTest, AddingInMode6MakesTheObjectsTableAndInOtherModesNot)
{
    add(DataSource::Service5, form(QStringLiteral("21")));
    add(DataSource::RemoteMySql, form(QStringLiteral("22")));
    EXPECT_TRUE(tableExists(QStringLiteral("sgps_coords21")));
    EXPECT_FALSE(tableExists(QStringLiteral("sgps_coords22")));
}

TEST_F(ObjectStoreTest, ANewObjectHasNoOdometerAndTakesPartInSynchronisation)
{
    ObjectForm f = form(QStringLiteral("5"));
    f.mileageChanged = true;  // a new object cannot get one even so
    // Odometer values that would show up in the loaded object if adding took them over.
    f.prtm1 = 45000;
    f.prkm1 = f.prkm2 = QStringLiteral("77");
    add(DataSource::RemoteMySql, f);
    const obj o = load(5, DataSource::RemoteMySql);
    EXPECT_EQ(o.prtm1, 0);
    EXPECT_EQ(o.prtm2, 0);
    EXPECT_EQ(o.prkm1, 0);
    EXPECT_EQ(o.prkm2, 0);
    EXPECT_TRUE(o.active);
    EXPECT_EQ(o.id_group, 2);
    // The name is not part of the form; it comes from the sgroups_objects row with id 2.
    EXPECT_EQ(o.group_name, QStringLiteral("Север"));
}

// A fuel norm that is no number becomes 10 on both paths. An unreadable tank-2 maximum depends on
// the path: 4096 when adding, 0 when editing, so the same form gives two different objects.
TEST_F(ObjectStoreTest, FuelNormAndTank2MaximumOnAddAndEdit)
{
    const struct {
        const char* norm;
        double stored;
    } norms[] = {{"12.5", 12.5}, {"x", 10}};
    qint32 number = 40;
    for (const auto& n : norms) {
        ObjectForm f = form(QString::number(++number));
        f.chargeFuel = QString::fromLatin1(n.norm);
        f.maxFuel2 = QStringLiteral("x");
        add(DataSource::RemoteMySql, f);
        obj o = load(number, DataSource::RemoteMySql);
        EXPECT_DOUBLE_EQ(o.charge_fuel, n.stored) << "add " << n.norm;
        EXPECT_EQ(o.maxfuel2, 4096) << "add";

        // Edited with the same texts: the tank-2 maximum falls back to 0.
        ObjectStore store(runner, DataSource::RemoteMySql);
        // The edit starts from the object as it was just loaded, with the selection built from
        // that same object.
        SelectedObject sel = selectedFrom(o);
        const ObjectStore::Outcome out = store.editObject(o, f, sel);
        ASSERT_TRUE(out.ok()) << out.error.toStdString();
        o = load(number, DataSource::RemoteMySql);
        EXPECT_DOUBLE_EQ(o.charge_fuel, n.stored) << "edit " << n.norm;
        EXPECT_EQ(o.maxfuel2, 0) << "edit";
    }
}

TEST_F(ObjectStoreTest, ANumberInUseIsRefusedWhenAddingAndNothingIsStored)
{
    add(DataSource::Service5, form(QStringLiteral("9")));
    // Whole rows are compared, so a changed column of the existing object would be noticed as well
    // as an added row.
    const QStringList before = rows(db(), QStringLiteral("SELECT * FROM gps_objects ORDER BY id"));
    ObjectStore store(runner, DataSource::Service5);
    SelectedObject sel;
    const ObjectStore::Outcome out = store.addObject(form(QStringLiteral("9")), sel);
    EXPECT_EQ(out.result, ObjectStore::Result::NumberTaken);
    EXPECT_EQ(rows(db(), QStringLiteral("SELECT * FROM gps_objects ORDER BY id")), before);
}

// Starts each test with objects 12 and 30, which have their own message tables, messages left in
// the shared table and one trip each. The message counts are all different (5 and 2 in the own
// tables, 3 and 4 in the shared one), so a count shows whose messages ended up where. Object 30 is
// the bystander that has to keep its data.
class RenumberTest : public ObjectStoreTest {
protected:
    void SetUp() override
    {
        ObjectStoreTest::SetUp();
        if (HasFatalFailure())
            return;
        // Added in Service5 mode because that creates sgps_coords12 and sgps_coords30, which the
        // inserts below need.
        add(DataSource::Service5, form(QStringLiteral("12")));
        add(DataSource::Service5, form(QStringLiteral("30")));
        addMessages(QStringLiteral("sgps_coords12"), 12, 5);
        addMessages(QStringLiteral("sgps_coords30"), 30, 2);
        addMessages(QStringLiteral("gps_coords"), 12, 3);  // not yet moved into its own table
        addMessages(QStringLiteral("gps_coords"), 30, 4);
        execOk(db(), QStringLiteral("INSERT INTO races (id_obj, path) VALUES (12, 1), (30, 2)"));
        // Loaded once, before any test edits it, so it stands for the object under its old number.
        twelve = load(12, DataSource::Service5);
    }

    // Edits object 12 with the number `to` and a new name; the name tells whether the row itself
    // was written. The outcome is returned unchecked, because some tests expect a refusal or a
    // failure.
    ObjectStore::Outcome renumber(const QString& to)
    {
        ObjectStore store(runner, DataSource::Service5);
        SelectedObject sel = selectedFrom(twelve);
        ObjectForm f = form(to);
        f.name = QStringLiteral("Переименован");
        return store.editObject(twelve, f, sel);
    }

    // What the server holds of objects 12, 15 and 30.
    QStringList state()
    {
        QStringList out;
        // The row id is listed beside the number, so an object deleted and inserted again would
        // differ from one that was updated.
        out << rows(db(), QStringLiteral("SELECT id, id_obj, name FROM gps_objects ORDER BY id"));
        out << rows(db(), QStringLiteral("SELECT id_obj, COUNT(*) FROM gps_coords GROUP BY id_obj ORDER BY id_obj"));
        // These three entries, such as "sgps_coords12 1" for a table that exists, have to stay
        // last: KeepingTheNumberMovesNothing compares just the final three.
        for (const char* t : {"sgps_coords12", "sgps_coords15", "sgps_coords30"})
            out << QStringLiteral("%1 %2").arg(QString::fromLatin1(t)).arg(tableExists(QString::fromLatin1(t)));
        return out;
    }

    obj twelve;
};

TEST_F(RenumberTest, TheTableIsRenamedBeforeTheMessagesMoveAndEverythingEndsUnderTheNewNumber)
{
    execOk(db(), QStringLiteral("SET GLOBAL log_output='TABLE'"));
    // Emptied right before logging starts, so the log holds nothing from the set-up.
    execOk(db(), QStringLiteral("TRUNCATE TABLE mysql.general_log"));
    execOk(db(), QStringLiteral("SET GLOBAL general_log=1"));
    const ObjectStore::Outcome out = renumber(QStringLiteral("15"));
    execOk(db(), QStringLiteral("SET GLOBAL general_log=0"));
    ASSERT_TRUE(out.ok()) << out.error.toStdString();

    QStringList statements;
    // Keeps renames and the updates of message tables. The name gps_coords is also found inside
    // sgps_coords15, while the update of gps_objects and the reads drop out.
    for (const QString& s : column(db(), QStringLiteral("SELECT CONVERT(argument USING utf8) FROM mysql.general_log "
                                                         "WHERE command_type IN ('Query', 'Execute') ORDER BY event_time")))
        if (s.contains(QLatin1String("RENAME"), Qt::CaseInsensitive)
            || (s.startsWith(QLatin1String("UPDATE"), Qt::CaseInsensitive) && s.contains(QLatin1String("gps_coords"))))
            statements << s;
    // The order matters because RENAME TABLE commits implicitly in MySQL: run after the updates,
    // it would make them permanent before the rest has succeeded.
    EXPECT_EQ(statements, (QStringList{QStringLiteral("RENAME TABLE `sgps_coords12` TO `sgps_coords15`"),
                                       QStringLiteral("UPDATE `sgps_coords15` SET id_obj=15"),
                                       QStringLiteral("UPDATE gps_coords SET id_obj=15 WHERE id_obj=12")}));

    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM gps_objects WHERE id_obj=15 AND name='Переименован'")), 1);
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM gps_objects WHERE id_obj=12")), 0);
    EXPECT_FALSE(tableExists(QStringLiteral("sgps_coords12")));
    // A single distinct value means that all the messages in the renamed table carry the new
    // number.
    EXPECT_EQ(column(db(), QStringLiteral("SELECT DISTINCT id_obj FROM sgps_coords15")), QStringList{QStringLiteral("15")});
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM sgps_coords15")), 5);
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM gps_coords WHERE id_obj=15")), 3);
    // The other object keeps everything.
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM gps_coords WHERE id_obj=30")), 4);
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM sgps_coords30 WHERE id_obj=30")), 2);
}

// Number 30 belongs to the other object, so the edit is refused before the name or any message is
// changed.
TEST_F(RenumberTest, ANumberInUseChangesNothing)
{
    const QStringList before = state();
    const ObjectStore::Outcome out = renumber(QStringLiteral("30"));
    EXPECT_EQ(out.result, ObjectStore::Result::NumberTaken);
    EXPECT_EQ(state(), before);
}

TEST_F(RenumberTest, AFailingRenameLeavesEverythingUnderTheOldNumber)
{
    // A stray table of the new number: the rename cannot be done.
    execOk(db(), perObjectTableStatement(15));
    // Taken after the stray table is made, so the state already lists sgps_coords15 as existing.
    const QStringList before = state();
    const ObjectStore::Outcome out = renumber(QStringLiteral("15"));
    EXPECT_EQ(out.result, ObjectStore::Result::Failed);
    EXPECT_FALSE(out.error.isEmpty());
    EXPECT_EQ(state(), before);
    // state() does not look at the numbers inside the per-object tables, so they are checked on
    // their own.
    EXPECT_EQ(column(db(), QStringLiteral("SELECT DISTINCT id_obj FROM sgps_coords12")), QStringList{QStringLiteral("12")});
}

TEST_F(RenumberTest, AFailingRowWriteUndoesTheMoveOfTheMessages)
{
    // The row cannot be written: a unique key on the plates, and the edit
    // gives object 12 the plate of object 30.
    execOk(db(), QStringLiteral("UPDATE gps_objects SET gos_number='Б' WHERE id_obj=30"));
    execOk(db(), QStringLiteral("ALTER TABLE gps_objects ADD UNIQUE KEY probe (gos_number)"));
    const QStringList before = state();
    ObjectStore store(runner, DataSource::Service5);
    SelectedObject sel = selectedFrom(twelve);
    // Number 15 is free here, so the edit gets past the number check and it is the write of the
    // row that fails.
    ObjectForm f = form(QStringLiteral("15"));
    f.gosNumber = QStringLiteral("Б");  // collides with object 30's plate
    const ObjectStore::Outcome out = store.editObject(twelve, f, sel);
    EXPECT_EQ(out.result, ObjectStore::Result::Failed);
    // The table has to be back under its old name too. A rollback does not undo a rename in MySQL,
    // so the name needs a step of its own.
    EXPECT_EQ(state(), before);
    EXPECT_EQ(column(db(), QStringLiteral("SELECT DISTINCT id_obj FROM sgps_coords12")), QStringList{QStringLiteral("12")});
}

TEST_F(RenumberTest, KeepingTheNumberMovesNothing)
{
    // Only the table entries are compared, since the row entries differ by the new name.
    const QStringList tables = state().mid(state().size() - 3);
    const ObjectStore::Outcome out = renumber(QStringLiteral("12"));
    ASSERT_TRUE(out.ok()) << out.error.toStdString();
    EXPECT_EQ(state().mid(state().size() - 3), tables);
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM gps_objects WHERE id_obj=12 AND name='Переименован'")), 1);
}

TEST_F(RenumberTest, DeletingRemovesTheObjectsMessagesTablesTripsAndRowsOnly)
{
    add(DataSource::Service5, form(QStringLiteral("40")));
    execOk(db(), QStringLiteral("DROP TABLE sgps_coords40"));  // an object whose table was never made
    addMessages(QStringLiteral("gps_coords"), 40, 2);
    execOk(db(), QStringLiteral("INSERT INTO races (id_obj, path) VALUES (40, 3)"));
    const obj forty = load(40, DataSource::Service5);

    ObjectStore store(runner, DataSource::Service5);
    // Object 40, which has no table of its own, goes first, so the missing table would stop the
    // deletion of 12 if it counted as an error. The deleted numbers come back in the order given.
    const ObjectStore::DeleteOutcome out = store.deleteObjects({forty, twelve});
    ASSERT_TRUE(out.ok()) << out.error.toStdString();
    EXPECT_EQ(out.deleted, (QVector<qint32>{40, 12}));
    EXPECT_EQ(column(db(), QStringLiteral("SELECT id_obj FROM gps_objects")), QStringList{QStringLiteral("30")});
    EXPECT_EQ(column(db(), QStringLiteral("SELECT DISTINCT id_obj FROM gps_coords")), QStringList{QStringLiteral("30")});
    // The trips of 40 and 12 are gone, and the one of object 30 is left.
    EXPECT_EQ(column(db(), QStringLiteral("SELECT id_obj FROM races")), QStringList{QStringLiteral("30")});
    EXPECT_FALSE(tableExists(QStringLiteral("sgps_coords12")));
    EXPECT_TRUE(tableExists(QStringLiteral("sgps_coords30")));
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM sgps_coords30")), 2);
}

}  // namespace
}  // namespace corvane::test
