// The objects directory on the private server, offscreen: every write
// reaches the row of its own object, also for a user who sees only some
// objects; deleting asks and needs the right; the drivers and the details
// of the selected row.
#include "data/device_models.h"
#include "data/object_blobs.h"
#include "data/object_directory_colours.h"
#include "data/object_groups.h"
#include "data/object_rights.h"
#include "data/object_store.h"
#include "data/objects_loader.h"
#include "data/objects_reload.h"
#include "data/objects_reloader.h"
#include "data/objects_tree_model.h"
#include "data/schema.h"
#include "data/sql_runner.h"
#include "data/windows/object_directory_model.h"
#include "data/windows/tfmaddobject.h"
#include "data/windows/tfmdriver.h"
#include "data/windows/tfmsprobj.h"
#include "shell/options_sources.h"
#include "data/blob_store.h"
#include "shell/cp1251.h"
#include "shell/language.h"
#include "shell/message_balloon.h"
#include "shell/settings.h"
#include "tests/data/data_test_support.h"
#include "tests/support/directory_store_wait.h"
#include "platform/worker_call.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/test_caps.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTableView>

#include <gtest/gtest.h>

#include <vector>

#include <functional>

namespace corvane::test {
namespace CORVANE_TU {

// Plays the main window's part towards the directory. What the directory tells its host is
// recorded in public members that tests assert on, and what it asks of the host (rights, source,
// upload result, closing) is answered from public members that tests set. The runner and the
// objects are held by reference and belong to the fixture, so they must outlive this host.
class FakeDirectoryHost : public ObjectDirectoryHost {
public:
    FakeDirectoryHost(SqlRunner& runner, Objects& objects) : runner_(runner), objects_(objects) {}

    SqlRunner& runner() override { return runner_; }
    DataSource dataSource() const override { return source; }
    // A right is denied when its number is in `denied`, and the refusal is shown here, through the
    // same balloon the directory asks with. A refused action therefore appears in the fixture's
    // `asked` as a message with the text "refused".
    bool rightDenied(Right right) override
    {
        if (!denied.contains(int(right)))
            return false;
        balloon_.ask(QStringLiteral("Внимание!"), QStringLiteral("refused"), BalloonKind::Warning, BalloonButtons::Ok);
        return true;
    }
    MessageBalloon& balloon() override { return balloon_; }
    void log(const QString& line, bool) override { lines << line; }
    void reportError(const QString& text) override { errors << text; }
    // The first load, on the main connection.
    bool loadNow()
    {
        // Runs to the end before returning, unlike the reloads on the worker. `rights` is
        // dereferenced here, so it must be set before the first load.
        ObjectsLoader loader(objects_, runner_.mainDb(), *rights, source, 0.0);
        ObjectsLoaderHooks h;
        h.processEvents = [] {};
        h.log = [](const QString&, bool) {};
        // Load errors go into the same list as later ones, so a test that ends with an empty
        // `errors` covers its loads too.
        h.error = [this](const QString& e) { errors << e; };
        loader.setHooks(h);
        const bool ok = loader.refresh_all_objects();
        // The lists are rebuilt even when the load failed, so the directory shows whatever
        // `objects_` holds now.
        refreshLists();
        return ok;
    }
    // The reloads the directory asks for, on a worker as in the program.
    void reloadObjects(std::function<void(bool)> done) override { reloader->reload(std::move(done)); }
    // Takes ownership of the reloader. It is both the sender and the context of each connection,
    // so the connections end together with it.
    void attach(std::unique_ptr<ObjectsReloader> r)
    {
        reloader = std::move(r);
        // `chosen` is a position, and a position means nothing once the objects are replaced, so
        // it is turned into an id while the old objects are still there.
        QObject::connect(reloader.get(), &ObjectsReloader::aboutToReplace, reloader.get(),
                         [this] { chosenId = objectIdAt(objects_, chosen); });
        // The id is looked up again among the new objects. With objects 10 and 30 and 30 chosen,
        // `chosen` is 1; after 20 is added, position 1 belongs to 20 and the lookup gives 2. An id
        // of 0 means nothing was chosen and leaves -1.
        QObject::connect(reloader.get(), &ObjectsReloader::replaced, reloader.get(), [this] {
            refreshLists();
            chosen = chosenId ? objects_.ind_from_id_obj(chosenId) : -1;
        });
        QObject::connect(reloader.get(), &ObjectsReloader::problem, reloader.get(),
                         [this](const QString& e) { errors << e; });
    }
    void saveObjectStates() override {}
    void refreshLists()
    {
        // The groups are read afresh from the main connection each time, so a group renamed in the
        // table shows up after the next load. The tree model lives only for this call; the
        // directory keeps working from the lists it was handed.
        QSqlDatabase d = runner_.mainDb();
        ObjectsTreeModel model;
        model.rebuild(objects_.allObjects, readGroups(d), source, deviceModelNames());
        // The pointer stays null until the fixture sets it, so a load without a directory skips
        // this step.
        if (directory)
            directory->setLists(model.lists());
    }
    Settings& settings() override { return settings_; }
    void save_params() override { ++saves; }
    void vplan() override { ++plans; }
    void showProgrammer(int position) override { programmer << position; }
    void showSmsTemplate(int position) override { sms << position; }
    void directoryClosed() override {}
    bool closing() const override { return programClosing; }
    DirectoryUploadResult uploadDirectory(DataSource mode) override
    {
        // No exchange takes place: the mode is noted and the result prepared by the test comes
        // back at once.
        uploads.push_back(mode);
        return uploadResult;
    }

    SqlRunner& runner_;
    Objects& objects_;
    // Not owned. A test may point it at narrower rights before loading, and the reloads then use
    // those as well.
    const ObjectRights* rights = nullptr;
    // Read at each load and reload, so a test can switch the source between two actions.
    DataSource source = DataSource::RemoteMySql;
    QSet<int> denied;
    MessageBalloon balloon_;
    Settings settings_;
    TfmSprObj* directory = nullptr;
    QStringList lines, errors;
    int chosen = -1;  // the main window's chosen object
    // Carries the choice from aboutToReplace to replaced; it has no meaning outside that span.
    qint32 chosenId = 0;
    std::unique_ptr<ObjectsReloader> reloader;
    int saves = 0;
    int plans = 0;
    QList<int> programmer, sms;
    // A vector: two empty QLists of an enum compare by memcmp of null pointers.
    std::vector<DataSource> uploads;
    // Whether the exchange succeeded, then how many objects failed to go: {false, 0} is a failed
    // exchange, {true, 1} a finished one that left one object behind.
    DirectoryUploadResult uploadResult{true, 0};
    bool programClosing = false;
};

// Wires the directory, its two dialogs and the fake host to a fresh schema database. A test
// typically inserts rows, calls load(), acts through select() and click(), then compares the
// tables, the objects in memory and what the host recorded. No dialog or balloon waits for a
// person: `fillDialog` and `answer` decide for the user.
class DirectoryTest : public SchemaDatabaseTest {
protected:
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the wiring below would go on without a usable database.
        if (HasFatalFailure())
            return;
        connections = {connectionName(), params()};
        runner.setConnections(&connections);
        execOk(db(), QStringLiteral("INSERT INTO sgroups_objects (id, name) VALUES (1, 'Основная'), (2, 'Север')"));
        host.rights = &everyObject;
        // The lambda reads the rights and the source from the host when it is called, not when it
        // is made. A test that swaps host.rights after SetUp thus gets reloads limited to the same
        // objects as its load.
        host.attach(std::make_unique<ObjectsReloader>(objects, [this] {
            ObjectsReloadSource s;
            s.read.params = params();
            s.read.takeRights(*host.rights);
            s.read.dataSource = host.source;
            return s;
        }));
        host.directory = &directory;
        // Each balloon is copied into `asked` and answered with the current value of `answer`, so
        // a test changes the reply simply by assigning that member before the click.
        host.balloon_.setTestHook([this](const BalloonMessage& m) {
            asked.push_back(m);
            return answer;
        });
        properties.setObjects(&objects);
        properties.setDatabase(&connections);
        // The properties dialog shares the host's balloon, so its warnings land in `asked` next to
        // the directory's questions.
        properties.setBalloon(&host.balloon_);
        directory.setObjects(&objects);
        directory.setHost(&host);
        directory.setProperties(&properties);
        directory.setDriverDialog(&driverDialog);
        // Replaces the modal loop: `fillDialog` acts on the dialog and returns its result code.
        // With no function set, the dialog counts as cancelled.
        directory.setModalRunner([this](QDialog& d) { return fillDialog ? fillDialog(d) : int(QDialog::Rejected); });
    }

    void addObjectRow(qint32 idObj, const QString& name, int type = 0, const QString& active = QStringLiteral("1"))
    {
        QSqlQuery q(db());
        // Each object starts in group 1; a test that needs another group has to store it through
        // the dialog or with its own statement. The flag is passed as text, "1" or "0".
        q.prepare(QStringLiteral("INSERT INTO gps_objects (id_obj, id_group, name, gos_number, charge_fuel, type, active) "
                                 "VALUES (?, 1, ?, 'П1', 10, ?, ?)"));
        q.addBindValue(idObj);
        q.addBindValue(name);
        q.addBindValue(type);
        q.addBindValue(active);
        ASSERT_TRUE(q.exec());
    }

    void load() { host.loadNow(); }

    QStringList rowOf(qint32 idObj)
    {
        // Selects all columns, so comparing the result from before and after an action reveals a
        // change to any field of that object's row.
        return rows(db(), QStringLiteral("SELECT * FROM gps_objects WHERE id_obj=%1").arg(idObj));
    }

    // Table rows shift when objects are added or deleted, so tests ask for the row again after
    // each change instead of keeping the number.
    int rowFor(qint32 idObj) { return directory.model().rowOf(idObj); }

    // The directory's reads and writes and the reloads after them answer
    // later: every answer is in (a reload's answer may ask the store again).
    void settle()
    {
        // The two sides feed each other: a store answer can start a reload, and a finished reload
        // can start new reads in the store. The loop ends only when the store has settled and the
        // reloader is idle right after it.
        for (;;) {
            ASSERT_TRUE(settled(directory.store()));
            if (!host.reloader->busy())
                return;
            ASSERT_TRUE(waitForSignal(host.reloader.get(), &ObjectsReloader::ended,
                                      [this] { return !host.reloader->busy(); }, testCapMs(kHangCapMs)));
        }
    }
    void select(int row)
    {
        // Selecting starts the reads of the row's details, which arrive later, so the labels and
        // the driver list may be checked only after settling.
        directory.selectRow(row);
        settle();
    }
    void click(QAbstractButton* b)
    {
        // For checks on the finished result. A test that wants to look while the change is still
        // running calls the button's own click() instead.
        b->click();
        settle();
    }
    // The properties dialog's groups are in.
    void groupsIn() { ASSERT_TRUE(settled(properties.store())); }
    // Apply, and the answer of the number check.
    int apply()
    {
        // The handler is called directly. Its check of the number is answered later, so result()
        // is read only after settling; before that it would not yet show whether the dialog was
        // accepted.
        properties.TeButton1Click();
        settle();
        return properties.result();
    }

    // Blob `drivers` of an object as text (the blob holds cp1251).
    QString driversOf(qint32 idObj)
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("SELECT drivers FROM gps_objects WHERE id_obj=?"));
        q.addBindValue(idObj);
        if (!q.exec() || !q.next()) {
            // ASSERT macros cannot be used in a function that returns a value, so a missing row is
            // recorded as a failure and an empty text is returned.
            ADD_FAILURE() << "no object " << idObj;
            return QString();
        }
        return fromCp1251(q.value(0).toByteArray());
    }

    // The order of the members matters: `host` takes references to `runner` and `objects`, so both
    // are declared before it. Destruction runs backwards, so the directory goes before the
    // dialogs, the host and the objects it was given.
    test::TestConnections connections;
    SqlRunner runner;
    Objects objects;
    FixedObjectRights everyObject;
    FakeDirectoryHost host{runner, objects};
    TfmAddObject properties;
    TfmDriver driverDialog;
    TfmSprObj directory;
    std::function<int(QDialog&)> fillDialog;
    std::vector<BalloonMessage> asked;
    // Yes by default, so a test that expects nothing to happen after a question must set another
    // answer first.
    int answer = int(MessageBalloon::Yes);
};

TEST_F(DirectoryTest, ARestrictedUsersChangesReachOnlyTheRowsOfTheirOwnObjects)
{
    for (qint32 id : {10, 20, 30})
        addObjectRow(id, QStringLiteral("obj%1").arg(id));
    // With rights to 20 and 30 only, memory holds two objects while the table holds three rows. A
    // position in memory therefore does not tell which row of the table to write, and a change
    // addressed by position could land on object 10.
    FixedObjectRights some({20, 30});
    host.rights = &some;
    load();
    ASSERT_EQ(objects.size(), 2);
    const QStringList ten = rowOf(10);

    // Adding a driver to 20.
    select(rowFor(20));
    fillDialog = [this](QDialog& d) {
        EXPECT_EQ(&d, &driverDialog);
        driverDialog.edDriver()->setText(QStringLiteral("Иванов"));
        return int(QDialog::Accepted);
    };
    click(directory.TeButton8);
    // One line per driver: the name, the tick in braces, then CR LF. A newly added driver is
    // stored ticked, hence {1}.
    EXPECT_EQ(driversOf(20), QStringLiteral("Иванов{1}\r\n"));

    // Editing 30: pasting 20's settings into it, with a new name.
    select(rowFor(20));
    int step = 0;
    // One function serves both openings of the dialog. The first, on object 20, copies its
    // settings and cancels; the second, on object 30, pastes and applies.
    fillDialog = [&](QDialog& d) {
        EXPECT_EQ(&d, &properties);
        if (step++ == 0) {
            properties.btCopy->click();  // while editing 20
            return int(QDialog::Rejected);
        }
        properties.btPaste->click();
        // The list of groups must have arrived before Apply, because with an empty list nothing is
        // stored.
        groupsIn();
        return apply();
    };
    click(directory.TeButton201);
    select(rowFor(30));
    click(directory.TeButton201);
    // Pasting puts "Копия" before the copied name but keeps the object's own number, so the row is
    // still found under 30.
    EXPECT_EQ(column(db(), QStringLiteral("SELECT name FROM gps_objects WHERE id_obj=30")),
              QStringList{QStringLiteral("Копияobj20")});

    // Every options blob rewritten.
    EXPECT_TRUE(directory.save_f_levels());
    settle();
    EXPECT_EQ(host.lines.last(), restr(1020));
    // The progress line counts the objects the user sees, 2 of 2, not the three rows of the table.
    EXPECT_TRUE(host.lines.contains(restr(1019) + QStringLiteral("2/2")));

    EXPECT_EQ(rowOf(10), ten) << "the row of an object the user does not see keeps its bytes";
    EXPECT_EQ(column(db(), QStringLiteral("SELECT name FROM gps_objects WHERE id_obj=20")), QStringList{QStringLiteral("obj20")});
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM gps_objects WHERE options LIKE '%30%' AND id_obj=30")), 1);
    EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DirectoryTest, DeletingTheTickedObjectsAsksAndNeedsTheRight)
{
    host.source = DataSource::Service5;
    for (qint32 id : {10, 20, 30}) {
        addObjectRow(id, QStringLiteral("obj%1").arg(id));
        execOk(db(), QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, message) VALUES (%1, '2024-05-01', '10:00:00', 255)").arg(id));
        execOk(db(), QStringLiteral("INSERT INTO races (id_obj, path) VALUES (%1, 1)").arg(id));
    }
    execOk(db(), perObjectTableStatement(10));
    execOk(db(), perObjectTableStatement(30));  // 20 has no table
    load();
    const QStringList before = rows(db(), QStringLiteral("SELECT id_obj FROM gps_objects ORDER BY id"));
    ASSERT_EQ(objects.size(), 3);
    // The ticks are set through the model's check state in column 0, as a click in the view would
    // do.
    for (qint32 id : {20, 30})
        directory.model().setData(directory.model().index(rowFor(id), 0), Qt::Checked, Qt::CheckStateRole);

    // No right: the refusal, nothing asked, nothing deleted.
    host.denied.insert(int(RightEditObjects));
    click(directory.TeButton181);
    // `answer` is still Yes here, so it is the denied right alone that stops the deletion. The
    // single balloon is the host's refusal; the question was not reached.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, QStringLiteral("refused"));
    host.denied.clear();

    // No.
    answer = int(MessageBalloon::No);
    click(directory.TeButton181);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].buttons, BalloonButtons::YesNo);
    // The number in the question is that of the ticked objects, 2, not of the three in the list.
    EXPECT_EQ(asked[1].text, QString::fromUtf8(TfmSprObj::kDeleteQuestion).arg(2));
    // A balloon that could not be shown counts as No.
    answer = int(MessageBalloon::None);
    click(directory.TeButton181);
    // One comparison covers the refusal, the No and the balloon without an answer, because
    // `before` was read ahead of all three.
    EXPECT_EQ(rows(db(), QStringLiteral("SELECT id_obj FROM gps_objects ORDER BY id")), before);

    answer = int(MessageBalloon::Yes);
    click(directory.TeButton181);
    // The deletion takes an object's rows in the shared tables as well as its own table. Only 10
    // keeps its rows and sgps_coords10; the missing table of 20 does not stop the work on 30.
    EXPECT_EQ(column(db(), QStringLiteral("SELECT id_obj FROM gps_objects")), QStringList{QStringLiteral("10")});
    EXPECT_EQ(column(db(), QStringLiteral("SELECT id_obj FROM gps_coords")), QStringList{QStringLiteral("10")});
    EXPECT_EQ(column(db(), QStringLiteral("SELECT id_obj FROM races")), QStringList{QStringLiteral("10")});
    EXPECT_EQ(column(db(), QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema=DATABASE() "
                                          "AND table_name LIKE 'sgps_coords%'")),
              QStringList{QStringLiteral("sgps_coords10")});
    // Memory and the list follow.
    EXPECT_EQ(objects.size(), 1);
    EXPECT_EQ(directory.model().rowCount(), 1);
    EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DirectoryTest, DriversOfTheSelectedObject)
{
    addObjectRow(5, QStringLiteral("obj5"));
    QSqlDatabase d = db();
    // Written before load(), because the drivers are expected both in the list and in memory after
    // it. The text has to be in cp1251, the encoding driversOf() reads back.
    SaveToBlob(d, BlobRow{QStringLiteral("gps_objects"), QStringLiteral("id_obj"), 5}, QStringLiteral("drivers"),
               toCp1251(QStringLiteral("Петров{1}\r\nСидоров{0}\r\n")));
    load();
    select(0);
    ASSERT_EQ(directory.lbDrivers->count(), 2);
    EXPECT_EQ(directory.lbDrivers->item(1)->checkState(), Qt::Unchecked);

    // A name already in the list adds nothing.
    fillDialog = [this](QDialog&) {
        driverDialog.edDriver()->setText(QStringLiteral("Петров"));
        return int(QDialog::Accepted);
    };
    click(directory.TeButton8);
    EXPECT_EQ(directory.lbDrivers->count(), 2);
    EXPECT_EQ(objects.allObjects[0].obj.drivers.size(), 2);

    // Deleting with none ticked keeps every driver, each marked "{0}".
    click(directory.TeButton4);
    // This button only clears the ticks: "Петров" goes from {1} to {0}, and both names stay.
    EXPECT_EQ(driversOf(5), QStringLiteral("Петров{0}\r\nСидоров{0}\r\n"));
    click(directory.TeButton6);
    EXPECT_EQ(driversOf(5), QStringLiteral("Петров{0}\r\nСидоров{0}\r\n"));
    EXPECT_EQ(directory.lbDrivers->count(), 2);

    // Ticked ones go.
    directory.lbDrivers->item(0)->setCheckState(Qt::Checked);
    // Memory follows the tick at once, before anything is awaited; the write to the table is what
    // the next settle() waits for.
    EXPECT_TRUE(objects.allObjects[0].obj.drivers[0].selected);
    settle();
    click(directory.TeButton6);
    EXPECT_EQ(driversOf(5), QStringLiteral("Сидоров{0}\r\n"));
    EXPECT_EQ(objects.allObjects[0].obj.drivers, (QVector<driv>{{QStringLiteral("Сидоров"), false}}));

    // Renaming onto another driver's name changes nothing.
    click(directory.TeButton8);  // adds "Петров" again
    // The list now holds "Сидоров" in row 0 and "Петров" in row 1, and `fillDialog` still enters
    // "Петров", so renaming row 0 meets a name that is already taken.
    directory.lbDrivers->setCurrentRow(0);
    click(directory.TeButton7);  // "Сидоров" -> "Петров": taken
    EXPECT_EQ(directory.lbDrivers->item(0)->text(), QStringLiteral("Сидоров"));
}

TEST_F(DirectoryTest, DetailsColoursAndTheProgrammerOfTheSelectedRow)
{
    addObjectRow(5, QStringLiteral("obj5"), 0, QStringLiteral("0"));
    addObjectRow(6, QStringLiteral("obj6"), 1);
    // The height 197121 is 0x030201, that is 3 * 65536 + 2 * 256 + 1. Its bytes from the highest
    // down are the 3, 2 and 1 that the first three labels show below.
    execOk(db(), QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, message, height, satellite) VALUES "
                                "(6, '2024-05-01', '10:00:00', 0x75, 197121, 0), (6, '2024-05-01', '10:00:00', 6, 0, 192)"));
    load();
    directory.show();
    // Nothing is selected yet, so the details must be in their empty state: dashes, no drivers and
    // no picture.
    EXPECT_EQ(directory.lb1->text(), QStringLiteral("---"));
    EXPECT_EQ(directory.lbDrivers->count(), 0);
    EXPECT_TRUE(directory.picture().isNull());

    const QModelIndex inactive = directory.model().index(rowFor(5), 2);
    // An inactive row that is not selected: the second line of the table checked in
    // DirectoryColours.RowTable, here seen through the model's roles.
    EXPECT_EQ(inactive.data(Qt::BackgroundRole).value<QColor>(), QColor(255, 79, 0));
    EXPECT_EQ(inactive.data(Qt::ForegroundRole).value<QColor>(), QColor(255, 255, 255));

    select(rowFor(6));
    EXPECT_EQ(directory.lb1->text(), QStringLiteral("Прибор:3"));
    EXPECT_EQ(directory.lb2->text(), QStringLiteral("GPS: 2"));
    EXPECT_EQ(directory.lb3->text(), QStringLiteral("GPRS: 1"));
    EXPECT_EQ(directory.lb4->text(), restr(1009) + restr(1010) + restr(1012) + restr(1013));
    EXPECT_TRUE(directory.chSync->isChecked());
    EXPECT_FALSE(directory.picture().isNull());
    EXPECT_EQ(directory.model().index(rowFor(6), 0).data(Qt::BackgroundRole).value<QColor>(), QColor(128, 128, 128));

    directory.btProg->click();
    // The host receives the object's position in memory, not the row of the table view.
    EXPECT_EQ(host.programmer, QList<int>{objects.ind_from_id_obj(6)});
    select(rowFor(5));
    EXPECT_FALSE(directory.chSync->isChecked());
    EXPECT_EQ(directory.lb1->text(), QStringLiteral("---"));
    directory.btProg->click();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().text, restr(1432));
    // For object 5 the button answers with a balloon, so the list still holds only the entry made
    // for object 6.
    EXPECT_EQ(host.programmer.size(), 1);
    host.denied.insert(int(RightRemoteProgramming));
    directory.btSMS->click();
    EXPECT_TRUE(host.sms.isEmpty());
    directory.hide();
}

TEST_F(DirectoryTest, AddingAndEditingThroughTheDialogsKeepTheChoicesWithTheirObjects)
{
    for (qint32 id : {10, 30})
        addObjectRow(id, QStringLiteral("obj%1").arg(id));
    load();
    // Both choices are stored as positions. With 10 and 30 loaded, object 30 is at 1, and the
    // insertion of 20 below has to move both to 2.
    host.chosen = objects.ind_from_id_obj(30);
    host.settings_.defaultObject = objects.ind_from_id_obj(30);
    host.settings_.useDefaultObject = true;
    directory.FormShow();
    settle();
    EXPECT_TRUE(directory.chDefaultObject->isChecked());

    fillDialog = [this](QDialog&) {
        // The group can be chosen only after the list has been filled by the answer of the store.
        groupsIn();
        properties.chooseGroup(2);
        properties.edid_obj->setText(QStringLiteral("20"));
        properties.edName->setText(QStringLiteral("Новый"));
        properties.edGos_Number->setText(QStringLiteral("Н1"));
        return apply();
    };
    click(directory.TeButton26);
    ASSERT_EQ(objects.size(), 3);
    // Object 30 moved to position 2: the main window's choice and the
    // default object follow it.
    EXPECT_EQ(host.chosen, 2);
    EXPECT_EQ(host.settings_.defaultObject, 2);
    EXPECT_EQ(directory.cbObjects->currentIndex(), 2);
    EXPECT_EQ(directory.selectedRow(), rowFor(20));
    EXPECT_EQ(column(db(), QStringLiteral("SELECT id_group FROM gps_objects WHERE id_obj=20")), QStringList{QStringLiteral("2")});

    // The same number again: refused with the message, nothing stored.
    const QStringList before = rows(db(), QStringLiteral("SELECT * FROM gps_objects ORDER BY id"));
    // `fillDialog` is unchanged, so the dialog again offers number 20, which now exists.
    click(directory.TeButton26);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().text, QString::fromUtf8(ObjectStore::kNumberTakenText));
    EXPECT_EQ(rows(db(), QStringLiteral("SELECT * FROM gps_objects ORDER BY id")), before);

    // Editing chooses the object's group by its id, not by its name.
    execOk(db(), QStringLiteral("UPDATE sgroups_objects SET name='Основная' WHERE id=2"));
    load();
    select(rowFor(20));
    fillDialog = [this](QDialog&) {
        groupsIn();
        // Both groups now bear the same name, so a lookup by name could settle on group 1. Only
        // the id tells that object 20 belongs to group 2.
        EXPECT_EQ(properties.chosenGroup(), std::optional<qint32>(2));
        properties.edid_obj->setText(QStringLiteral("25"));
        return apply();
    };
    click(directory.TeButton201);
    EXPECT_EQ(column(db(), QStringLiteral("SELECT id_obj FROM gps_objects ORDER BY id_obj")),
              (QStringList{QStringLiteral("10"), QStringLiteral("25"), QStringLiteral("30")}));
    // The selection follows the object through its change of number from 20 to 25, although the
    // old number no longer exists after the reload.
    EXPECT_EQ(directory.selectedRow(), rowFor(25));
    // Counted over the whole test: the addition, the refused addition and this edit together asked
    // for it once.
    EXPECT_EQ(host.plans, 1);

    // Without the right nothing opens.
    host.denied.insert(int(RightEditObjects));
    bool opened = false;
    fillDialog = [&](QDialog&) {
        opened = true;
        return int(QDialog::Rejected);
    };
    click(directory.TeButton201);
    EXPECT_FALSE(opened);
}

// The groups cannot be read: the dialog says why as it says a failed check
// of the number, and Apply with the empty list stores no object without
// its group.
TEST_F(DirectoryTest, AFailedReadOfTheGroupsIsShownAndApplyStoresNoEmptyGroup)
{
    addObjectRow(5, QStringLiteral("obj5"));
    load();
    select(rowFor(5));
    const QStringList before = rowOf(5);
    // Renaming the table makes the read fail with a real database error that names the table,
    // which is what the balloon's text is checked for.
    execOk(db(), QStringLiteral("RENAME TABLE sgroups_objects TO sgroups_objects_away"));
    int result = -1;
    fillDialog = [&](QDialog&) {
        groupsIn();
        EXPECT_EQ(properties.cbGroups->count(), 0);
        EXPECT_EQ(asked.size(), 1u);
        // EXPECT does not leave the function, so the message is read only when there is one.
        if (!asked.empty()) {
            EXPECT_EQ(asked[0].kind, BalloonKind::Warning);
            EXPECT_TRUE(asked[0].text.contains(QStringLiteral("sgroups_objects"))) << asked[0].text.toStdString();
        }
        properties.edName->setText(QStringLiteral("Другое"));
        result = apply();
        return result;
    };
    click(directory.TeButton201);
    execOk(db(), QStringLiteral("RENAME TABLE sgroups_objects_away TO sgroups_objects"));
    EXPECT_NE(result, int(QDialog::Accepted));
    // The name "Другое" was typed and applied, yet the row is the same in each column.
    EXPECT_EQ(rowOf(5), before);
}

// The dialog closed before its groups answered: a failed read warns no one.
TEST_F(DirectoryTest, AFailedReadOfTheGroupsAnsweredAfterClosingAsksNothing)
{
    execOk(db(), QStringLiteral("RENAME TABLE sgroups_objects TO sgroups_objects_away"));
    properties.prepareAdd(DataSource::RemoteMySql);
    properties.show();
    // Makes sure that the read is still running when the dialog closes; otherwise the test would
    // not reach the case it is about.
    ASSERT_GT(properties.store().pending(), 0);
    properties.reject();
    groupsIn();
    execOk(db(), QStringLiteral("RENAME TABLE sgroups_objects_away TO sgroups_objects"));
    EXPECT_EQ(properties.cbGroups->count(), 0);
    EXPECT_TRUE(asked.empty()) << (asked.empty() ? std::string() : asked[0].text.toStdString());
}

TEST(DirectoryColours, RowTable)
{
    // Covers the four combinations of the two flags. Selecting an inactive row turns its orange
    // (255, 79, 0) from the background into the text colour, on a lighter grey than that of a
    // selected active row, so the two remain distinguishable.
    const struct {
        bool active, selected;
        QColor back, text;
    } cases[] = {{true, false, QColor(255, 255, 255), QColor(0, 0, 0)},
                 {false, false, QColor(255, 79, 0), QColor(255, 255, 255)},
                 {true, true, QColor(128, 128, 128), QColor(255, 255, 255)},
                 {false, true, QColor(192, 192, 192), QColor(255, 79, 0)}};
    for (const auto& c : cases) {
        const RowColours r = directoryRowColours(c.active, c.selected);
        // The two flags are streamed as digits, so a failure marked "01" points to the inactive,
        // selected case.
        EXPECT_EQ(r.background, c.back) << c.active << c.selected;
        EXPECT_EQ(r.text, c.text) << c.active << c.selected;
    }
}

}  // namespace
}  // namespace corvane::test

namespace corvane::test {
namespace CORVANE_TU {

TEST_F(DirectoryTest, SaveFLevelsWithNoObjectsWritesOnlyTheFinalLine)
{
    load();
    ASSERT_EQ(objects.size(), 0);
    // An empty list counts as success: there is no progress line to log, only the closing one.
    EXPECT_TRUE(directory.save_f_levels());
    settle();
    EXPECT_EQ(host.lines, QStringList{restr(1020)});
}

}  // namespace
}  // namespace corvane::test

namespace corvane::test {
namespace CORVANE_TU {

TEST_F(DirectoryTest, SynchronisationChecksTheRightTheDemoGroupAndTheSourceBeforeTheExchange)
{
    addObjectRow(1, QStringLiteral("obj1"));
    load();
    struct Case {
        DataSource source;
        QString login;
        bool denied;
        // The exchanges expected to reach the host; an empty list means the directory stopped
        // before it or needed none.
        std::vector<DataSource> uploads;
        QString title, text;  // the last balloon
        bool completed;
    };
    const QString demo = QString::fromLatin1(kDemoLogin);
    // The demo login is refused for Service and RemoteMySql but let through for Service5.
    // TrackerServer and OtherWorkstation are refused whatever the right says, and DeviceCom
    // completes without any upload.
    const Case cases[] = {
        {DataSource::Service, "acme", true, {}, "Внимание!", "refused", false},
        {DataSource::RemoteMySql, demo, false, {}, restr(996), restr(997), false},
        {DataSource::Service, demo, false, {}, restr(996), restr(997), false},
        {DataSource::Service5, demo, false, {DataSource::Service5}, restr(1006), restr(1007), true},
        {DataSource::TrackerServer, "acme", false, {}, restr(998), restr(999), false},
        {DataSource::OtherWorkstation, "acme", false, {}, restr(998), restr(999), false},
        {DataSource::DeviceCom, "acme", false, {}, restr(1006), restr(1007), true},
        {DataSource::RemoteMySql, "acme", false, {DataSource::RemoteMySql}, restr(1006), restr(1007), true},
    };
    for (const Case& c : cases) {
        host.source = c.source;
        host.settings_.serviceLogin = c.login;
        host.denied.clear();
        if (c.denied)
            host.denied.insert(int(RightSyncObjects));
        // The records pile up across cases, so they are emptied before each click; a completion
        // line left from an earlier case would otherwise count for this one.
        host.uploads.clear();
        host.lines.clear();
        asked.clear();
        click(directory.TeButton2);
        EXPECT_EQ(host.uploads, c.uploads) << int(c.source);
        ASSERT_FALSE(asked.empty()) << int(c.source);
        EXPECT_EQ(asked.back().title, c.title) << int(c.source);
        EXPECT_EQ(asked.back().text, c.text) << int(c.source);
        EXPECT_EQ(host.lines.contains(restr(1005)), c.completed) << int(c.source);
    }
    // A failed exchange: no completion; failed objects: a warning that counts them.
    host.source = DataSource::Service;
    host.settings_.serviceLogin = QStringLiteral("acme");
    // A failed exchange ends silently here: neither the completion line nor a balloon of the
    // directory's own.
    host.uploadResult = {false, 0};
    asked.clear();
    host.lines.clear();
    click(directory.TeButton2);
    EXPECT_FALSE(host.lines.contains(restr(1005)));
    EXPECT_TRUE(asked.empty());
    host.source = DataSource::Service5;
    host.uploadResult = {true, 1};
    click(directory.TeButton2);
    ASSERT_FALSE(asked.empty());
    // One failed object turns the closing balloon into a warning, although the exchange as a whole
    // reports success.
    EXPECT_EQ(asked.back().kind, BalloonKind::Warning);
    EXPECT_TRUE(asked.back().text.contains(QStringLiteral("Не отправлено объектов: 1")));
}

TEST_F(DirectoryTest, TheActiveFlagOfTickedObjectsFollowsTheDeactivateBox)
{
    for (qint32 id : {1, 2, 3, 4})
        addObjectRow(id, QStringLiteral("obj%1").arg(id), 0, id == 4 ? QStringLiteral("1") : QStringLiteral("0"));
    load();
    // Object 4 is selected but not ticked. It is the control: as long as others are ticked, a
    // click on the box must leave it at 1.
    select(rowFor(4));
    for (qint32 id : {1, 2, 3})
        directory.model().setData(directory.model().index(rowFor(id), 0), Qt::Checked, Qt::CheckStateRole);
    auto actives = [this] {
        return rows(db(), QStringLiteral("SELECT CONCAT(id_obj, '=', active) FROM gps_objects ORDER BY id_obj"));
    };
    bool tick = false;
    // Replaces the hook from SetUp. It takes the message by non-const reference, because the state
    // of the balloon's check box goes back to the caller in m.checked.
    host.balloon_.setTestHook([&](BalloonMessage& m) {
        asked.push_back(m);
        m.checked = tick;
        return answer;
    });
    // No: nothing changes.
    answer = int(MessageBalloon::No);
    click(directory.chSync);
    EXPECT_EQ(actives(), (QStringList{"1=0", "2=0", "3=0", "4=1"}));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, QStringLiteral("Выделено 3 объектов. Изменить их статус?"));
    EXPECT_EQ(asked[0].checkBox, QStringLiteral("ДЕАКТИВИРОВАТЬ!"));
    // Yes, the box unticked: active.
    answer = int(MessageBalloon::Yes);
    click(directory.chSync);
    // The new state comes from the balloon's box, not from chSync: with it unticked the three
    // ticked objects become active.
    EXPECT_EQ(actives(), (QStringList{"1=1", "2=1", "3=1", "4=1"}));
    // Yes, "ДЕАКТИВИРОВАТЬ!" ticked: inactive; the objects in memory follow.
    for (qint32 id : {1, 2, 3})
        directory.model().setData(directory.model().index(rowFor(id), 0), Qt::Checked, Qt::CheckStateRole);
    tick = true;
    click(directory.chSync);
    EXPECT_EQ(actives(), (QStringList{"1=0", "2=0", "3=0", "4=1"}));
    // Read from memory rather than the table, which shows that the reload after the write has been
    // done.
    EXPECT_FALSE(objects.allObjects[std::size_t(objects.ind_from_id_obj(2))].obj.active);

    // Nothing ticked: the selected object takes the box's state.
    for (qint32 id : {1, 2, 3})
        directory.model().setData(directory.model().index(rowFor(id), 0), Qt::Unchecked, Qt::CheckStateRole);
    select(rowFor(4));
    asked.clear();
    click(directory.chSync);  // was ticked: now unticked
    // With no ticks left, the click acts on object 4 alone and without a question; the other three
    // keep their state.
    EXPECT_EQ(actives(), (QStringList{"1=0", "2=0", "3=0", "4=0"}));
    EXPECT_TRUE(asked.empty());
}

}  // namespace
}  // namespace corvane::test

namespace corvane::test {
namespace CORVANE_TU {

TEST_F(DirectoryTest, AChangeDisablesWhatCouldStartAnotherAndItsAnswerAfterClosingAsksNothing)
{
    for (qint32 id : {1, 2})
        addObjectRow(id, QStringLiteral("obj%1").arg(id));
    load();
    directory.show();
    select(rowFor(1));
    directory.model().setData(directory.model().index(rowFor(2), 0), Qt::Checked, Qt::CheckStateRole);
    // The plain click() does not wait, so the checks below see the change while it is still under
    // way.
    directory.TeButton181->click();
    // The click has returned; the deletion runs on the store's worker.
    ASSERT_TRUE(directory.store().busy());
    // All of these act on objects or drivers, so a second change cannot start from them until the
    // first is answered. TeButton1 is not among them and stays usable.
    for (QWidget* w : std::initializer_list<QWidget*>{directory.TeButton26, directory.TeButton201, directory.TeButton181,
                                                      directory.TeButton2, directory.chSync, directory.TeButton8})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(directory.TeButton1->isEnabled());
    // Closed before the answer: the row is gone, the window does nothing more.
    directory.hide();
    // Drops the question asked before the deletion, so that anything found here later was asked
    // after the window closed.
    asked.clear();
    settle();
    EXPECT_EQ(column(db(), QStringLiteral("SELECT id_obj FROM gps_objects")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(objects.size(), 1) << "the program's objects still hold the deleted one";
    EXPECT_TRUE(asked.empty());
    // The buttons come back with the answer even though the window is hidden, so it is usable when
    // shown again.
    EXPECT_TRUE(directory.TeButton26->isEnabled());
}

// Every change answered after the window closed still reloads the
// program's objects, with the main window's choice and the default object
// kept with their objects; the window asks nothing and shows no details.
TEST_F(DirectoryTest, AChangeAnsweredAfterClosingStillReachesTheProgramsObjects)
{
    struct Case {
        const char* what;
        std::function<void()> start;  // with object 1 selected, the window shown
        QStringList expected;         // id_obj=active of the objects in memory, sorted
    };
    const std::vector<Case> cases{
        {"active flag", [this] { directory.chSync->click(); }, {"1=0", "2=1", "3=1"}},
        {"edit", [this] {
             // apply() waits for the number check inside the dialog, while the write of the edit
             // starts after the dialog has returned. That is why the store is still busy when the
             // click is over.
             fillDialog = [this](QDialog&) {
                 groupsIn();
                 properties.edid_obj->setText(QStringLiteral("4"));
                 return apply();
             };
             directory.TeButton201->click();
         },
         {"2=1", "3=1", "4=1"}},
        // Last: the tick of object 1 would make the others act on it.
        {"delete", [this] {
             directory.model().setData(directory.model().index(rowFor(1), 0), Qt::Checked, Qt::CheckStateRole);
             directory.TeButton181->click();
         },
         {"2=1", "3=1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case changes the table, so it is refilled with the same three active objects before
        // the next one.
        execOk(db(), QStringLiteral("DELETE FROM gps_objects"));
        for (qint32 id : {1, 2, 3})
            addObjectRow(id, QStringLiteral("obj%1").arg(id));
        load();
        host.chosen = objects.ind_from_id_obj(3);
        host.settings_.defaultObject = objects.ind_from_id_obj(3);
        directory.show();
        select(rowFor(1));
        c.start();
        ASSERT_TRUE(directory.store().busy());
        asked.clear();  // the question before deleting
        directory.hide();
        settle();
        QStringList now;
        for (const all_obj& o : objects.allObjects)
            now << QStringLiteral("%1=%2").arg(o.obj.id_obj).arg(o.obj.active ? 1 : 0);
        // Sorted so that the comparison depends on which objects there are and on their flags, not
        // on their order in memory.
        now.sort();
        EXPECT_EQ(now, c.expected);
        // Compared by id, because the position may change: object 3 starts at position 2, and once
        // object 1 is deleted it stands at position 1.
        EXPECT_EQ(objectIdAt(objects, host.chosen), 3);
        EXPECT_EQ(objectIdAt(objects, host.settings_.defaultObject), 3);
        EXPECT_TRUE(asked.empty());
        EXPECT_TRUE(host.errors.isEmpty());
        EXPECT_FALSE(directory.isVisible());
    }
}

// A change answered once the program has begun to end, or once the
// window has lost its host, reloads nothing: the objects in memory, the
// main window's choice and the saved settings stay as they were.
TEST_F(DirectoryTest, AChangeAnsweredWhileTheProgramEndsChangesNothingMore)
{
    struct Case {
        const char* what;
        std::function<void()> cut;  // after the window closed, before the answer
    };
    const std::vector<Case> cases{
        {"program closing", [this] { host.programClosing = true; }},
        {"host gone", [this] { directory.setHost(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes what the previous case cut off. The host has to be back before the window is
        // shown and used again.
        directory.setHost(&host);
        host.programClosing = false;
        execOk(db(), QStringLiteral("DELETE FROM gps_objects"));
        for (qint32 id : {1, 2, 3})
            addObjectRow(id, QStringLiteral("obj%1").arg(id));
        load();
        host.chosen = objects.ind_from_id_obj(3);
        host.settings_.defaultObject = objects.ind_from_id_obj(3);
        // Loading and showing are not what is measured, so the counters start from zero just
        // before the deletion.
        host.saves = 0;
        host.lines.clear();
        directory.show();
        select(rowFor(1));
        directory.model().setData(directory.model().index(rowFor(1), 0), Qt::Checked, Qt::CheckStateRole);
        directory.TeButton181->click();
        ASSERT_TRUE(directory.store().busy());
        directory.hide();
        // Runs after the click and before settle(), so the deletion is already on its way when the
        // program begins to close or the host disappears.
        c.cut();
        settle();
        // The row is gone from the table, but nothing was reloaded.
        EXPECT_EQ(column(db(), QStringLiteral("SELECT id_obj FROM gps_objects ORDER BY id_obj")),
                  (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
        // Memory still holds the deleted object, which proves that no reload ran. The position 2
        // below is therefore still object 3 among 1, 2 and 3.
        EXPECT_EQ(objects.size(), 3);
        EXPECT_EQ(host.chosen, 2);
        EXPECT_EQ(host.settings_.defaultObject, 2);
        EXPECT_EQ(host.saves, 0);
        EXPECT_TRUE(host.lines.isEmpty());
    }
    // The last case left the directory without a host; it is given back before the fixture is torn
    // down.
    directory.setHost(&host);
}

}  // namespace
}  // namespace corvane::test
