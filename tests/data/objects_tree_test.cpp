// The objects tree, the other object lists and the deferred selection.
#include "data/object_groups.h"
#include "data/object_rights.h"
#include "data/objects_loader.h"
#include "data/objects_tree_model.h"
#include "data/windows/object_pictures.h"
#include "data/windows/objects_tree.h"
#include "shell/language.h"
#include "tests/data/data_test_support.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/russian_at_end.h"
#include "tests/support/test_caps.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QKeyEvent>
#include <QSqlQuery>
#include <QSet>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvane::test {
namespace CORVANE_TU {

// Checks how the object array and the group list become a tree, how the lists for other windows
// are filled, and how a choice in the tree box is made, delayed and kept. The model tests hand
// literal data to rebuild and read roots and lists. The fixture tests change the shared `objects`,
// call refresh_objects and only then look, since a change in the array shows after a refresh. A
// position is an index into that array, with -1 for no object, and it links a node to its object
// although tree order and array order differ.
all_obj object(qint32 id, const char* name, qint32 group, const char* plate = "")
{
    all_obj a;
    a.obj.id_obj = id;
    a.obj.name = QString::fromUtf8(name);
    a.obj.id_group = group;
    a.obj.gos_number = QString::fromUtf8(plate);
    // The remainder keeps the icon within 0..17, the range of the object pictures: id 5 gives 5,
    // id 20 would give 2.
    a.obj.icon = int(id % 18);
    return a;
}

// Group 3 gets no object in the tests below, so it shows that an empty group is dropped. Ids
// outside 1..3, such as 77, stand for a missing group.
const QVector<GroupRow> kGroups = {{1, QStringLiteral("Первая")}, {2, QStringLiteral("Вторая")},
                                   {3, QStringLiteral("Пустая")}};

TEST(ObjectsTreeModel, EmptyArrayGivesEmptyTreeAndOnlyAll)
{
    ObjectsTreeModel m;
    m.rebuild({}, kGroups, DataSource::RemoteMySql);
    EXPECT_TRUE(m.roots().empty());
    // The run filter keeps its leading "all" entry even without objects; the directory has no such
    // entry and stays empty.
    EXPECT_EQ(m.lists().runFilterItems, QStringList{restr(133)});
    EXPECT_TRUE(m.lists().directoryRows.isEmpty());
}

TEST(ObjectsTreeModel, ObjectsUnderTheirGroupsInArrayOrder)
{
    // The groups alternate on purpose: group 2 owns positions 0 and 2, group 1 owns position 1, so
    // a mix-up of tree order with array order would show.
    const std::vector<all_obj> objects = {object(5, "Камаз", 2), object(3, "Газель", 1), object(9, "ЗИЛ", 2),
                                          object(4, "Без группы", 77)};
    ObjectsTreeModel m;
    m.rebuild(objects, kGroups, DataSource::RemoteMySql);
    ASSERT_EQ(m.roots().size(), 3u);  // "Пустая" holds nothing and is absent
    // Group 2 comes first although kGroups lists group 1 before it, because the first object of
    // the array belongs to group 2.
    const ObjectTreeNode& second = m.roots()[0];
    EXPECT_EQ(second.text, QStringLiteral("Вторая"));
    // -1 tells a group node from an object node, whose position is 0 or more.
    EXPECT_EQ(second.position, -1);
    EXPECT_EQ(second.icon, ObjectsTreeModel::kGroupIcon);
    ASSERT_EQ(second.children.size(), 2u);
    EXPECT_EQ(second.children[0].text, QStringLiteral("5: Камаз"));
    EXPECT_EQ(second.children[0].position, 0);
    EXPECT_EQ(second.children[0].icon, 5);
    EXPECT_EQ(second.children[1].text, QStringLiteral("9: ЗИЛ"));
    // The position is the place in the whole array, not among the siblings: the second child of
    // this group has 2, as index 1 went to the other group.
    EXPECT_EQ(second.children[1].position, 2);
    EXPECT_EQ(m.roots()[1].text, QStringLiteral("Первая"));
    EXPECT_EQ(m.roots()[1].children[0].position, 1);
    // An object whose group is missing stands at the top level.
    EXPECT_EQ(m.roots()[2].text, QStringLiteral("4: Без группы"));
    EXPECT_EQ(m.roots()[2].position, 3);
    EXPECT_TRUE(m.roots()[2].children.empty());
}

// The put-on dialog's object list: the object nodes in tree order (grouped,
// not in array order), the group nodes left out.
TEST(ObjectsTreeModel, ObjectCaptionsFollowTheTreeWithoutGroups)
{
    const std::vector<all_obj> objects = {object(5, "Камаз", 2), object(3, "Газель", 1), object(9, "ЗИЛ", 2),
                                          object(4, "Без группы", 77)};
    ObjectsTreeModel m;
    m.rebuild(objects, kGroups, DataSource::RemoteMySql);
    EXPECT_EQ(objectNodeCaptions(m.roots()),
              (QStringList{QStringLiteral("5: Камаз"), QStringLiteral("9: ЗИЛ"), QStringLiteral("3: Газель"),
                           QStringLiteral("4: Без группы")}));
    EXPECT_TRUE(objectNodeCaptions({}).isEmpty());
}

TEST(ObjectsTreeModel, ListsForTheOtherWindows)
{
    // Only the first object has a plate, so the plan list is tested both with and without one.
    std::vector<all_obj> objects = {object(5, "Камаз", 2, "А123ВС"), object(3, "Газель", 1)};
    objects[0].obj.group_name = QStringLiteral("Вторая");
    objects[0].obj.prkm2 = 1234.5;
    objects[0].obj.imei = QStringLiteral("356938035643809");
    objects[0].obj.type = 1;
    ObjectsTreeModel m;
    // The last argument lists the device model names, and an object's `type` is an index into it:
    // type 1 gives the second name, "Tarvisk-5".
    m.rebuild(objects, kGroups, DataSource::RemoteMySql, {QStringLiteral("Tarvisk-3"), QStringLiteral("Tarvisk-5")});
    const ObjectLists& l = m.lists();
    EXPECT_EQ(l.defaultObjectItems, (QStringList{QStringLiteral("5: Камаз"), QStringLiteral("3: Газель")}));
    EXPECT_EQ(l.selectItems, l.defaultObjectItems);
    EXPECT_EQ(l.runFilterItems, (QStringList{restr(133), QStringLiteral("5: Камаз"), QStringLiteral("3: Газель")}));
    // The plate follows the caption after a comma only where there is one; an empty plate leaves
    // no trailing comma.
    EXPECT_EQ(l.planItems, (QStringList{QStringLiteral("5: Камаз, А123ВС"), QStringLiteral("3: Газель")}));
    ASSERT_EQ(l.directoryRows.size(), 2);
    const DirectoryRow& r = l.directoryRows[0];
    EXPECT_EQ(r.group, QStringLiteral("Вторая"));
    EXPECT_EQ(r.number, QStringLiteral("5"));
    EXPECT_EQ(r.name, QStringLiteral("Камаз"));
    // The directory's mileage is the text of prkm2, set to 1234.5 above.
    EXPECT_EQ(r.mileage, QStringLiteral("1234.5"));
    EXPECT_EQ(r.imei, QStringLiteral("356938035643809"));
    EXPECT_EQ(r.type, QStringLiteral("Tarvisk-5"));
    ASSERT_EQ(l.userRows.size(), 2);
    EXPECT_EQ(l.userRows[0].number, QStringLiteral("5"));
    EXPECT_EQ(l.userRows[0].group, QStringLiteral("Вторая"));
}

TEST(ObjectsTreeModel, ImeiTexts)
{
    // With source 6 the text is read as a hexadecimal number and shown in decimal: ABCD is 10*4096
    // + 11*256 + 12*16 + 13 = 43981. The row of sixteen F digits needs an unsigned 64-bit number.
    // A non-empty `imeis` is appended after a slash, but not when the first text is no hex number.
    // The other sources listed show `imei` unchanged and leave `imeis` out.
    const struct {
        quint8 source;
        const char* imei;
        const char* imeis;
        const char* text;
    } cases[] = {
        {6, "000000000000ABCD", "", "43981"},
        {6, "000000000000ABCD", "12345", "43981 / 12345"},
        {6, "FFFFFFFFFFFFFFFF", "", "18446744073709551615"},
        {6, "0103D6F1A2B3C4D5", "", "73138352273212629"},
        {6, "not hex", "12345", "not hex"},
        {6, "", "", ""},
        {0, "000000000000ABCD", "12345", "000000000000ABCD"},
        {3, "356938035643809", "", "356938035643809"},
    };
    for (const auto& c : cases) {
        obj o;
        o.imei = QLatin1String(c.imei);
        o.imeis = QLatin1String(c.imeis);
        // The streamed imei names the failing row, as all rows share this one check.
        EXPECT_EQ(imeiText(o, toDataSource(c.source)), QLatin1String(c.text)) << c.imei;
    }
}

// Joins a test database with a tree box built on `objects`. The box's two signals are recorded:
// `chosen` counts the delayed choices and `lists` keeps what the latest refresh sent.
class ObjectsTreeTest : public SchemaDatabaseTest {
protected:
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so without this check
        // the queries below would run on a database that may not be ready.
        if (HasFatalFailure())
            return;
        // The ids match the groups that the test objects name, and the quotes in the second name
        // must reach the tree unchanged.
        execOk(db(), QStringLiteral("INSERT INTO sgroups_objects (id, name) VALUES (1, 'Первая'), (2, 'Группа \"2\"')"));
        // The groups as a load would have read them with the objects.
        QSqlDatabase d = db();
        objects.groups = readGroups(d);
        QObject::connect(&tree, &ObjectsTree::objectChosen, [this] { ++chosen; });
        QObject::connect(&tree, &ObjectsTree::listsRefreshed, [this](const ObjectLists& l) { lists = l; });
    }
    // Finds the node of an array position at any depth, because objects hang below their groups.
    // Without a hit, value(0) gives an invalid index instead of reading past the list.
    QModelIndex indexOf(int position)
    {
        QModelIndexList hits = tree.treeModel()->match(tree.treeModel()->index(0, 0), ObjectsTree::kPositionRole,
                                                       position, 1, Qt::MatchRecursive);
        return hits.value(0);
    }
    void waitForTimer()
    {
        QElapsedTimer t;
        t.start();
        // The timer can fire only while events are processed, so the loop pumps them rather than
        // sleeping. The time cap ends the wait if the timer never stops.
        while (tree.tmSelect().isActive() && t.elapsed() < testCapMs(kHangCapMs))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }

    Objects objects;
    // Must stay below `objects`: members are initialised in the order of declaration, and the box
    // is built from that object.
    ObjectsTree tree{objects};
    ObjectLists lists;
    int chosen = 0;
};

TEST_F(ObjectsTreeTest, EmptyObjectsGiveAnEmptyTreeAskingForAChoice)
{
    tree.refresh_objects();
    EXPECT_EQ(tree.treeModel()->rowCount(), 0);
    EXPECT_EQ(tree.currentIndex(), -1);
    EXPECT_EQ(tree.placeholderText(), QStringLiteral("Выберите нужный объект"));
    EXPECT_EQ(tree.get_select_object(), -1);
    EXPECT_EQ(lists.runFilterItems, QStringList{QStringLiteral("все")});
    // A position that no node has is refused and leaves the choice as it was, here at nothing.
    EXPECT_FALSE(tree.selection_object(0));
    EXPECT_EQ(tree.get_select_object(), -1);
}

// The prompt is in the language of the moment whichever language the box
// was made in (the program started in English and switched to Russian
// kept "Select an object").
TEST_F(ObjectsTreeTest, ThePromptFollowsASwitchOfLanguageBothWays)
{
    QTemporaryDir texts;
    ASSERT_TRUE(texts.isValid());
    Language& lang = Language::instance();
    lang.start(texts.path());
    // Language is one instance for the whole process, so the guard is made before the first
    // switch; its scope also ends when an ASSERT leaves the test early.
    const RussianAtEnd backToRussian;
    const QString russian = QStringLiteral("Выберите нужный объект");
    ASSERT_EQ(lang.setlanguage(1), 1);
    const QString english = restr(134);
    // If both languages gave the same prompt, the comparisons below would pass without proving
    // anything.
    ASSERT_NE(english, russian);
    {
        // This box is made while English is set, whereas the fixture's `tree` was made before the
        // switch; together they cover both starting languages.
        ObjectsTree madeInEnglish{objects};
        EXPECT_EQ(madeInEnglish.placeholderText().toStdString(), english.toStdString());
        lang.setlanguage(0);
        // No refresh is called between the switch and this check: the prompt has to follow the
        // language by itself.
        EXPECT_EQ(madeInEnglish.placeholderText().toStdString(), russian.toStdString());
        lang.setlanguage(1);
        EXPECT_EQ(madeInEnglish.placeholderText().toStdString(), english.toStdString());
        EXPECT_EQ(tree.placeholderText().toStdString(), english.toStdString()) << "made in Russian";
    }
    lang.setlanguage(0);
    EXPECT_EQ(tree.placeholderText().toStdString(), russian.toStdString());
}

TEST_F(ObjectsTreeTest, ChoosingANodeSelectsItAfterTheDelay)
{
    objects.allObjects = {object(5, "Камаз", 2), object(3, "Газель", 1), object(9, "ЗИЛ", 2)};
    tree.refresh_objects();
    // Three objects, but two top nodes: ids 5 and 9 share group 2.
    ASSERT_EQ(tree.treeModel()->rowCount(), 2);
    EXPECT_EQ(tree.treeModel()->index(0, 0).data().toString(), QStringLiteral("Группа \"2\""));
    EXPECT_EQ(lists.directoryRows.size(), 3);

    // The directory's "Тип" column names the device model of `type`.
    objects.allObjects[1].obj.type = 1;
    objects.allObjects[2].obj.type = 7;  // no such model
    tree.refresh_objects();
    ASSERT_EQ(lists.directoryRows.size(), 3);
    EXPECT_EQ(lists.directoryRows[0].type, QStringLiteral("Tarvisk-1..4"));
    EXPECT_EQ(lists.directoryRows[1].type, QStringLiteral("Tarvisk-5"));
    EXPECT_EQ(lists.directoryRows[2].type, QString());

    // Position 2 is the object with id 9, the second child of the first group.
    tree.chooseNode(indexOf(2));
    EXPECT_EQ(tree.get_select_object(), 2);
    EXPECT_EQ(tree.currentText(), QStringLiteral("9: ЗИЛ"));
    EXPECT_TRUE(tree.tmSelect().isActive());
    // The selected position and the text change at once, while objectChosen waits for tmSelect; it
    // is still 0 here and 1 after the timer has run.
    EXPECT_EQ(chosen, 0);
    waitForTimer();
    EXPECT_EQ(chosen, 1);

    // A group node is no object.
    tree.chooseNode(tree.treeModel()->index(1, 0));
    // The box shows the group's caption, yet no object counts as selected, so currentText alone
    // does not tell whether one is.
    EXPECT_EQ(tree.get_select_object(), -1);
    EXPECT_EQ(tree.currentText(), QStringLiteral("Первая"));
}

// What a node shows as its picture, in a comparable form.
QImage shownPicture(const QModelIndex& node)
{
    // Both sides of a comparison are brought to 16x16 and the same pixel format, since QImage
    // treats images of different formats as unequal.
    const QIcon icon = node.data(Qt::DecorationRole).value<QIcon>();
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage listPicture(int index)
{
    return objectPictureImage(index).convertToFormat(QImage::Format_ARGB32);
}

TEST(ObjectPictures, EighteenObjectPicturesAndTheGroupPictureAllDiffer)
{
    // Equal pictures have equal pixel bytes and fall together in the set, so a full count of
    // kGroupPicture + 1 proves that no two are alike.
    QSet<QByteArray> seen;
    for (int i = 0; i <= kGroupPicture; ++i) {
        const QImage img = listPicture(i);
        ASSERT_FALSE(img.isNull()) << i;
        EXPECT_EQ(img.size(), QSize(16, 16));
        // The bytes are copied, because the image ends with each pass of the loop.
        seen.insert(QByteArray(reinterpret_cast<const char*>(img.constBits()), img.sizeInBytes()));
    }
    EXPECT_EQ(seen.size(), kGroupPicture + 1);
    // An index just outside either end gives a null image, not the nearest picture.
    EXPECT_TRUE(objectPictureImage(-1).isNull());
    EXPECT_TRUE(objectPictureImage(kGroupPicture + 1).isNull());
}

TEST_F(ObjectsTreeTest, NodesShowTheGroupPictureAndTheObjectsOwnPictures)
{
    objects.allObjects = {object(5, "Камаз", 2), object(3, "Газель", 1), object(9, "ЗИЛ", 2)};
    objects.allObjects[0].obj.icon = 17;
    objects.allObjects[1].obj.icon = 4;
    objects.allObjects[2].obj.icon = 40;  // out of the list (a damaged text)
    tree.refresh_objects();
    QStandardItemModel* m = tree.treeModel();
    ASSERT_EQ(m->rowCount(), 2);
    for (int g = 0; g < m->rowCount(); ++g) {
        // Group nodes carry the picture index that follows the last object picture.
        EXPECT_EQ(m->index(g, 0).data(ObjectsTree::kIconRole).toInt(), kGroupPicture);
        EXPECT_EQ(shownPicture(m->index(g, 0)), listPicture(kGroupPicture)) << g;
    }
    EXPECT_EQ(shownPicture(indexOf(0)), listPicture(17));
    EXPECT_EQ(shownPicture(indexOf(1)), listPicture(4));
    // An icon number beyond the list falls back to picture 0, in the stored role as well as in the
    // picture shown.
    EXPECT_EQ(indexOf(2).data(ObjectsTree::kIconRole).toInt(), 0);
    EXPECT_EQ(shownPicture(indexOf(2)), listPicture(0));
}

TEST_F(ObjectsTreeTest, KeysOnTheClosedBoxStepThroughTheObjectsInTreeOrder)
{
    // Tree order: group 2 (5, 9), group 1 (3); the array order differs.
    objects.allObjects = {object(5, "Камаз", 2), object(3, "Газель", 1), object(9, "ЗИЛ", 2)};
    tree.refresh_objects();
    // Sends the key straight to the box, so the test needs neither keyboard focus nor an open
    // list.
    const auto press = [this](int key) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&tree, &e);
    };

    press(Qt::Key_Down);  // nothing chosen: the first object
    EXPECT_EQ(tree.get_select_object(), 0);
    EXPECT_EQ(tree.currentText(), QStringLiteral("5: Камаз"));
    // A step by key counts as the user's choice and starts the delay, unlike a selection made from
    // code.
    EXPECT_TRUE(tree.tmSelect().isActive());
    press(Qt::Key_Down);
    // Down goes from position 0 to 2, since id 9 follows id 5 in the tree; array order would have
    // given 1.
    EXPECT_EQ(tree.get_select_object(), 2);
    EXPECT_EQ(tree.currentText(), QStringLiteral("9: ЗИЛ"));
    press(Qt::Key_Down);  // over the group node to the next group's object
    EXPECT_EQ(tree.get_select_object(), 1);
    EXPECT_EQ(tree.currentText(), QStringLiteral("3: Газель"));
    // Stopped here so that the check after the next key proves that a press at the end of the list
    // starts no new delay.
    tree.tmSelect().stop();
    press(Qt::Key_Down);  // the last stays
    EXPECT_EQ(tree.get_select_object(), 1);
    EXPECT_FALSE(tree.tmSelect().isActive());
    press(Qt::Key_Home);
    EXPECT_EQ(tree.get_select_object(), 0);
    press(Qt::Key_End);
    // End means the last object of the tree, position 1, and not the last of the array, position
    // 2.
    EXPECT_EQ(tree.get_select_object(), 1);
    press(Qt::Key_Up);
    // Up crosses the group node backwards, from id 3 to id 9.
    EXPECT_EQ(tree.get_select_object(), 2);
    EXPECT_EQ(tree.currentText(), QStringLiteral("9: ЗИЛ"));

    // A typed letter does not jump to a group node by its name.
    tree.tmSelect().stop();
    // The letter is the first one of the group name "Первая", which a search by typed text would
    // match.
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_P, Qt::NoModifier, QStringLiteral("П"));
    QCoreApplication::sendEvent(&tree, &letter);
    EXPECT_EQ(tree.get_select_object(), 2);
    EXPECT_FALSE(tree.tmSelect().isActive());
}

// selection_object moves the choice without starting tmSelect, so objectChosen does not follow.
// Its result tells whether the position was accepted.
TEST_F(ObjectsTreeTest, SelectionFromCodeDoesNotLoad)
{
    objects.allObjects = {object(5, "Камаз", 2), object(3, "Газель", 1)};
    tree.refresh_objects();
    EXPECT_TRUE(tree.selection_object(1));
    EXPECT_EQ(tree.get_select_object(), 1);
    EXPECT_EQ(tree.currentText(), QStringLiteral("3: Газель"));
    EXPECT_FALSE(tree.tmSelect().isActive());
    EXPECT_FALSE(tree.selection_object(7));  // no such node: unchanged
    EXPECT_EQ(tree.get_select_object(), 1);
    // -1 is a valid request that clears the choice, so it returns true, unlike the unknown
    // position 7.
    EXPECT_TRUE(tree.selection_object(-1));
    EXPECT_EQ(tree.get_select_object(), -1);
    EXPECT_EQ(tree.currentIndex(), -1);

    // A refill (the pass after the options dialog) keeps the chosen object,
    // found by its id, and loads nothing.
    tree.selection_object(0);
    tree.refresh_objects();
    EXPECT_EQ(tree.get_select_object(), 0);
    EXPECT_EQ(tree.currentText(), QStringLiteral("5: Камаз"));
    EXPECT_FALSE(tree.tmSelect().isActive());
    // The new object at the front pushes id 5 from position 0 to 1. The choice must move with it;
    // keeping the old position would select id 8.
    objects.allObjects.insert(objects.allObjects.begin(), object(8, "МАЗ", 1));
    tree.refresh_objects();
    EXPECT_EQ(tree.get_select_object(), 1);
    EXPECT_EQ(tree.currentText(), QStringLiteral("5: Камаз"));
    // An object gone since leaves nothing chosen.
    objects.allObjects.erase(objects.allObjects.begin() + 1);
    tree.refresh_objects();
    EXPECT_EQ(tree.get_select_object(), -1);
    EXPECT_EQ(tree.currentIndex(), -1);
    // Nothing in this test, neither the selections nor the refills, may announce a choice.
    EXPECT_EQ(chosen, 0);
}

// The group node captions with their objects, in tree order.
QStringList shownTree(const QStandardItemModel& m)
{
    QStringList out;
    for (int g = 0; g < m.rowCount(); ++g) {
        const QModelIndex root = m.index(g, 0);
        QString line = root.data().toString();
        for (int c = 0; c < m.rowCount(root); ++c)
            line += QStringLiteral(" / ") + m.index(c, 0, root).data().toString();
        out << line;
    }
    return out;
}

TEST_F(ObjectsTreeTest, TheTreeShowsTheGroupsTheLoadReadAndAFailedGroupsReadKeepsTheKnownNames)
{
    // Drops the names that SetUp read, so whatever the tree shows below must come from the loader.
    objects.groups.clear();
    const auto addRow = [this](qint32 idObj, const char* name, qint32 group) {
        // The ASSERT in this lambda leaves only the lambda; a failed insert is reported, but the
        // test goes on.
        QSqlQuery q(db());
        q.prepare(QStringLiteral("INSERT INTO gps_objects (id_obj, name, id_group) VALUES (?, ?, ?)"));
        q.addBindValue(idObj);
        q.addBindValue(QString::fromUtf8(name));
        q.addBindValue(group);
        ASSERT_TRUE(q.exec());
    };
    addRow(5, "Камаз", 2);
    addRow(3, "Газель", 1);
    execOk(db(), QStringLiteral("UPDATE sgroups_objects SET name='Южная' WHERE id=1"));

    FixedObjectRights everyObject;
    // The loader fills the same `objects` that the tree reads, so a load followed by
    // refresh_objects is the whole path from table to tree.
    ObjectsLoader loader(objects, db(), everyObject, DataSource::RemoteMySql, 0.0);
    QStringList errors;
    ObjectsLoaderHooks hooks;
    hooks.log = [](const QString&, bool) {};
    hooks.error = [&errors](const QString& e) { errors << e; };
    hooks.processEvents = [] {};
    loader.setHooks(hooks);
    int refreshed = 0;
    QObject::connect(&tree, &ObjectsTree::listsRefreshed, [&refreshed] { ++refreshed; });

    // The groups come with the objects: the renamed one is shown.
    ASSERT_TRUE(loader.refresh_all_objects());
    tree.refresh_objects();
    // Id 3 leads although its row was added second, so its group comes first and id 5 stands at
    // position 1, the one selected below.
    const QStringList loaded{QStringLiteral("Южная / 3: Газель"), QStringLiteral("Группа \"2\" / 5: Камаз")};
    EXPECT_EQ(shownTree(*tree.treeModel()), loaded);
    EXPECT_EQ(refreshed, 1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    tree.selection_object(1);

    // The groups cannot be read: the failure is said, the objects are
    // still loaded (a dispatcher keeps seeing the vehicles) and shown under
    // the group names the last load read, with the chosen object still
    // chosen.
    addRow(9, "ЗИЛ", 1);
    execOk(db(), QStringLiteral("DROP TABLE sgroups_objects"));
    EXPECT_TRUE(loader.refresh_all_objects());
    // One failed read gives one error. This is an ASSERT because errors[0] is read next.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("sgroups_objects"))) << errors[0].toStdString();
    EXPECT_EQ(objects.size(), 3);
    tree.refresh_objects();
    EXPECT_EQ(shownTree(*tree.treeModel()),
              (QStringList{QStringLiteral("Южная / 3: Газель / 9: ЗИЛ"), QStringLiteral("Группа \"2\" / 5: Камаз")}));
    // Id 9 was loaded behind the other two, so the chosen id 5 is still at position 1.
    EXPECT_EQ(tree.get_select_object(), 1);
    // Each refresh_objects sends the lists once, also after the failed read of the groups.
    EXPECT_EQ(refreshed, 2);
    EXPECT_EQ(lists.directoryRows.size(), 3);
}

// btObjectsClick runs the given callback, which plays the part of the directory window, and then
// selects again. Three outcomes are covered: the old position is gone, no object is left, and
// nothing changed.
TEST_F(ObjectsTreeTest, ObjectsDirectoryButtonReselects)
{
    objects.allObjects = {object(5, "Камаз", 2), object(3, "Газель", 1)};
    tree.refresh_objects();
    tree.selection_object(1);
    tree.btObjectsClick([this] {
        objects.allObjects.erase(objects.allObjects.begin());  // the directory deleted one
        tree.refresh_objects();
    });
    EXPECT_EQ(tree.get_select_object(), 0);  // position 1 is gone: position 0
    // Selecting again after the directory starts the delay, so the object is announced as if the
    // user had chosen it.
    EXPECT_TRUE(tree.tmSelect().isActive());

    tree.btObjectsClick([this] {
        objects.allObjects.clear();
        tree.refresh_objects();
    });
    // With the array emptied there is no position 0 to fall back to, and the choice ends at -1.
    EXPECT_EQ(tree.get_select_object(), -1);

    objects.allObjects = {object(5, "Камаз", 2), object(3, "Газель", 1)};
    tree.refresh_objects();
    tree.selection_object(1);
    tree.btObjectsClick([] {});
    // A callback that changes nothing leaves the former position selected.
    EXPECT_EQ(tree.get_select_object(), 1);
}

}  // namespace
}  // namespace corvane::test
