// The settlements directory: loading with the undefined region rewritten,
// the quick search's hit list, editing by id with exact region paths,
// moves keeping ids, branches crossing to and from the bookmarks, the
// export and import, and the shipped script.
#include "geo/settlement_script.h"
#include "geo/windows/coord_converter.h"
#include "geo/windows/tfmadddirsett.h"
#include "geo/windows/tfmaddgroupp.h"
#include "data/windows/sql_table_dialogs.h"
#include "shell/cp1251.h"
#include "tests/geo/settlements_fixture.h"
#include "tests/support/test_caps.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QSqlError>
#include <QPushButton>
#include <QTemporaryDir>

namespace corvane {
namespace CORVANE_TU {

using test::insertBookmark;
using test::scalar;

// Tests here put rows straight into sdir_settlements or import a script, then call btLoadClick()
// and settleDir() before they look at tree(), since rows written past the window are not in its
// tree until a load. `lon` and `lat` play the map's point, `dialogAnswer` fills in the dialogs,
// and `centred` stays empty until the map is asked to move.
class Settlements : public test::SettlementsFixture {};

TEST_F(Settlements, ACp1251ScriptLoadsIntoTheTreeWithTheUndefinedRegionRewritten)
{
    QTemporaryDir tmp;
    const QString script = tmp.filePath(QStringLiteral("dir.sql"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One row for each case of the load: an empty name makes only its region, an empty region
        // goes to the undefined group, a named row with longitude 255 makes only its groups, and
        // the last is an ordinary settlement.
        const QString text = QStringLiteral(
            "INSERT INTO sdir_settlements (region, city, lon, lat) VALUES ('Область|Пустой район', '', 255, 255);\r\n"
            "INSERT INTO sdir_settlements (region, city, lon, lat) VALUES ('', 'Бездомный', 30.5, 50.25);\r\n"
            "INSERT INTO sdir_settlements (region, city, lon, lat) VALUES ('Область|Район', 'Нигде', 255, 55);\r\n"
            "INSERT INTO sdir_settlements (region, city, lon, lat) VALUES ('Область|Район', 'Ёлкино', 37.5, 55.5);\r\n");
        // The script is written in cp1251, so the "Ё" checked below arrives whole only if the
        // import decodes it as such.
        f.write(toCp1251(text));
    }
    ASSERT_TRUE(ImportTable(app, db(), QStringLiteral("справочника"), nullptr, QString(), script).ok());
    ASSERT_TRUE(dir->btLoadClick());
    settleDir();
    const BookmarkTree& t = tree();
    const QString undefined = QStringLiteral("Неопределенная группа!");
    const int area = t.groupAt(QStringLiteral("Область"));
    ASSERT_GE(area, 0);
    EXPECT_GE(t.groupAt(QStringLiteral("Область|Пустой район")), 0);
    const int district = t.groupAt(QStringLiteral("Область|Район"));
    ASSERT_GE(district, 0);
    ASSERT_EQ(t.node(district).children.size(), 1u) << "the 255 row made only its groups";
    const ArtIdPoint& leaf = t.node(t.node(district).children[0]).data;
    EXPECT_EQ(leaf.name, QStringLiteral("Ёлкино"));
    EXPECT_EQ(leaf.level, kSettlementLevel);
    EXPECT_FALSE(leaf.checked);
    const int lost = t.groupAt(undefined);
    ASSERT_GE(lost, 0);
    EXPECT_EQ(t.node(t.node(lost).children[0]).text, QStringLiteral("Бездомный"));
    // The load writes the undefined group's name into the table as well, so no row with an empty
    // region remains.
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM sdir_settlements WHERE region=''")), 0);
}

TEST_F(Settlements, TheHitListHoldsAtMostAHundredLinesInTreeOrder)
{
    QSqlQuery q(db());
    QStringList values;
    // Numbers 000 to 100 are dealt out over three regions by i % 3: 34 rows in Р0, 34 in Р1 and 33
    // in Р2, 101 in all, one more than the list takes.
    for (int i = 0; i < 101; ++i)
        values << QStringLiteral("('Р%1', 'Бор %2', 30, 50)").arg(i % 3).arg(i, 3, 10, QLatin1Char('0'));
    // Contains "бор" but does not begin with it, which tells the context search from the prefix
    // search. Its longitude of 31 is unlike that of the other rows.
    values << QStringLiteral("('Р0', 'Заборье', 31, 51)");
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO sdir_settlements (region, city, lon, lat) VALUES ") + values.join(',')));
    ASSERT_TRUE(dir->btLoadClick());
    settleDir();

    dir->browser->chDirSettContext->setChecked(false);
    dir->browser->edSearch->setText(QStringLiteral("бор"));
    EXPECT_EQ(dir->lbSearch->count(), 0) << "101 match: no list";
    EXPECT_GE(dir->lastSearch().first, 0) << "the first match is selected all the same";
    EXPECT_EQ(dir->browser->selectedNode(), dir->lastSearch().first);

    // Only "Бор 100" drops out, which leaves exactly 100 matches, the most that is still listed.
    dir->browser->edSearch->setText(QStringLiteral("Бор 0"));
    ASSERT_EQ(dir->lbSearch->count(), 100);
    EXPECT_EQ(dir->lbSearch->item(0)->text(), QStringLiteral("Р0: Бор 000"));
    EXPECT_EQ(dir->lbSearch->item(1)->text(), QStringLiteral("Р0: Бор 003")) << "tree order: region first";
    // Р2 is the last region, and 98 is the highest number up to 100 that leaves 2 when divided by
    // 3.
    EXPECT_EQ(dir->lbSearch->item(99)->text(), QStringLiteral("Р2: Бор 098"));

    // Context on: "Заборье" contains "бор" too.
    dir->browser->chDirSettContext->setChecked(true);
    // The text is changed after the check box, because the edit is what runs the search.
    dir->browser->edSearch->setText(QStringLiteral("забор"));
    ASSERT_EQ(dir->lbSearch->count(), 1);
    dir->browser->chDirSettContext->setChecked(false);
    dir->browser->edSearch->setText(QStringLiteral("аборь"));
    EXPECT_EQ(dir->lbSearch->count(), 0);
    dir->browser->chDirSettContext->setChecked(true);
    // One letter longer than before on purpose: a QLineEdit given the text it already holds
    // reports no change, and no new search would start.
    dir->browser->edSearch->setText(QStringLiteral("аборье"));
    ASSERT_EQ(dir->lbSearch->count(), 1);
    // A click on a line moves the map to its settlement; 31 is the longitude of "Заборье" alone.
    dir->lbSearchClick(0);
    ASSERT_TRUE(centred);
    EXPECT_DOUBLE_EQ(centred->first, 31);
}

TEST_F(Settlements, EditsReachTheirRowByIdAndRegionsCompareExactly)
{
    // The regions are near misses of "a": two rows alike in all but id and place, a real child
    // "a|b", then "ab", which merely begins the same, and "A", which differs by case only.
    settlement(QStringLiteral("a"), QStringLiteral("x"), 30, 50);
    const int twin = settlement(QStringLiteral("a"), QStringLiteral("x"), 31, 51);
    settlement(QStringLiteral("a|b"), QStringLiteral("y"), 30, 50);
    settlement(QStringLiteral("ab"), QStringLiteral("z"), 30, 50);
    settlement(QStringLiteral("A"), QStringLiteral("w"), 30, 50);
    ASSERT_TRUE(dir->btLoadClick());
    settleDir();

    // A new settlement at the map's point, in the selected region: its
    // node's id is its row's, and a rename reaches that row.
    dir->browser->selectNode(tree().groupAt(QStringLiteral("a|b")));
    lon = 33.123457;
    lat = 56.654321;
    // The dialog opens with OK disabled, and typing a name must enable it, or the click on OK
    // would do nothing and the dialog would not be accepted.
    dialogAnswer = [](QDialog* d) {
        auto* s = qobject_cast<TfmAddDirSett*>(d);
        EXPECT_FALSE(s->btOk->isEnabled()) << "no name, no OK";
        s->edName->setText(QStringLiteral("Новое"));
        s->btOk->click();
        return s->result();
    };
    dir->btAddDirSettClick();
    settleDir();
    // Ids grow with each insert, so the highest is the row just added.
    const int added = scalar(db(), QStringLiteral("SELECT MAX(id) FROM sdir_settlements"));
    const int leaf = tree().leafOf(added);
    ASSERT_GE(leaf, 0);
    EXPECT_EQ(tree().node(leaf).data.id, added);
    EXPECT_EQ(tree().pathOf(tree().node(leaf).parent), QStringLiteral("a|b"));
    dialogAnswer = [](QDialog* d) {
        auto* s = qobject_cast<TfmAddDirSett*>(d);
        s->edName->setText(QStringLiteral("Новое 2"));
        s->btOk->click();
        return s->result();
    };
    // Nothing is selected by hand here: the edit acts on the settlement just added, so the add has
    // to leave its node selected.
    dir->btEditClick();
    settleDir();
    EXPECT_EQ(settlements().last(), QStringLiteral("a|b/Новое 2"));

    // Deleting one of two same-named settlements leaves the other.
    dir->browser->selectNode(tree().leafOf(twin));
    dir->btDeleteClick();
    settleDir();
    // The twins share region and name, so a delete by those two would have taken both rows.
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM sdir_settlements WHERE city='x'")), 1);
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM sdir_settlements WHERE id=%1").arg(twin)), 0);

    // Renaming region a to c: a and a|b only.
    ASSERT_EQ(renameRegionRows(db(), QStringLiteral("a"), QStringLiteral("c")), 3);
    // Three rows moved: a/x, a|b/y and a|b/Новое 2. "ab" is spared because a child's path must go
    // on with the bar, and "A" because case counts.
    EXPECT_EQ(settlements(), (QStringList{"c/x", "c|b/y", "ab/z", "A/w", "c|b/Новое 2"}));
    // The same rule for the delete: the region itself and its two rows under "c|b", while the
    // other two stay.
    EXPECT_EQ(deleteRegionRows(db(), QStringLiteral("c")), 3);
    EXPECT_EQ(settlements(), (QStringList{"ab/z", "A/w"}));
}

TEST_F(Settlements, ADragKeepsTheIdAndADropIntoItsBranchIsRefused)
{
    const int moved = settlement(QStringLiteral("a"), QStringLiteral("x"), 30, 50);
    const int there = settlement(QStringLiteral("b"), QStringLiteral("y"), 30, 50);
    settlement(QStringLiteral("c|d"), QStringLiteral("z"), 30, 50);
    ASSERT_TRUE(dir->btLoadClick());
    settleDir();
    // A drop on a leaf puts the node into that leaf's region, here "b".
    EXPECT_TRUE(dir->moveNode(tree().leafOf(moved), tree().leafOf(there)));
    settleDir();
    // The list is in id order, so "b/x" still coming first shows that the row was updated in place
    // and not deleted and inserted again.
    EXPECT_EQ(settlements(), (QStringList{"b/x", "b/y", "c|d/z"}));
    EXPECT_GE(tree().leafOf(moved), 0);
    // "c|d" lies inside "c", and a branch moved into itself would have no parent left outside it.
    EXPECT_FALSE(dir->moveNode(tree().groupAt(QStringLiteral("c")), tree().groupAt(QStringLiteral("c|d"))));
    settleDir();
    EXPECT_EQ(settlements(), (QStringList{"b/x", "b/y", "c|d/z"}));
}

TEST_F(Settlements, BranchesCrossBetweenTheBookmarksAndTheDirectory)
{
    insertBookmark(db(), {QStringLiteral("Склады|Север"), QStringLiteral("Ворота"), 37.25, 55.5, 12});
    const int target = settlement(QStringLiteral("Область"), QStringLiteral("Город"), 30, 50);
    settlement(QStringLiteral("Регион|Район"), QStringLiteral("Село"), 31.5, 51.25);
    // Each tree is filled on its own: the bookmarks by reload(), the directory by its load button.
    reload();
    ASSERT_TRUE(dir->btLoadClick());
    settleDir();

    // Bookmarks -> directory.
    select(node(QStringLiteral("Склады")));
    // The editor and the directory share one clipboard object, which is how a branch crosses from
    // one to the other.
    editor->btCopyClick();
    settle();
    // A leaf is selected, so the branch goes into the region that holds it.
    dir->browser->selectNode(tree().leafOf(target));
    dir->btPasteClick();
    settleDir();
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT region, lon, lat FROM sdir_settlements WHERE city='Ворота'")));
    ASSERT_TRUE(q.next());
    // The copied group comes along with its inner levels and hangs under the target:
    // "Склады|Север" becomes "Область|Склады|Север".
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("Область|Склады|Север"));
    EXPECT_NEAR(q.value(1).toDouble(), 37.25, 1e-4);
    EXPECT_NEAR(q.value(2).toDouble(), 55.5, 1e-4);

    // Directory -> bookmarks.
    dir->browser->selectNode(tree().groupAt(QStringLiteral("Регион")));
    dir->btCopyClick();
    select(node(QStringLiteral("Склады")));
    editor->btPasteClick();
    settle();
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT b_group, b_lon, b_lat, b_level FROM bookmarks WHERE b_name='Село'")));
    ASSERT_TRUE(q.next());
    // The branch keeps its path from the top though "Склады" was selected, unlike the paste into
    // the directory above.
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("Регион|Район"));
    EXPECT_NEAR(q.value(1).toDouble(), 31.5, 1e-4);
    EXPECT_NEAR(q.value(2).toDouble(), 51.25, 1e-4);
    // A settlement has no level of its own in the table, so the bookmark gets the constant that
    // the directory's leaves carry.
    EXPECT_EQ(q.value(3).toInt(), kSettlementLevel);
}

TEST_F(Settlements, AnExportedDirectoryReadsBackWithItsNamesAndAnImportUnloadsTheTree)
{
    // The trailing backslash is the hard part: left unescaped, it would swallow the quote that
    // closes the SQL literal. The name is used as a region too, so both columns are tried.
    const QString odd = QStringLiteral("O'Neil \"Пункт\" C:\\x\\");
    settlement(QStringLiteral("Край|") + odd, odd, 37.617698, 55.755864);
    settlement(QStringLiteral("Край"), QString(), 255, 255);
    ASSERT_TRUE(dir->btLoadClick());
    settleDir();
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("dir.sql"));
    ASSERT_TRUE(dir->itBookExportClick(file));
    QSqlQuery q(db());
    // Emptied past the window, so the rows read below can only come from the file.
    ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM sdir_settlements")));
    ASSERT_TRUE(dir->itBookImportClick(file));
    EXPECT_FALSE(dir->isLoaded()) << "an import unloads the directory";
    EXPECT_TRUE(dir->btLoad->isVisibleTo(dir.get()));
    // Descending order puts the row with the empty name last, so the first row is the one with the
    // odd name.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT region, city, lon, lat FROM sdir_settlements ORDER BY city DESC")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("Край|") + odd);
    EXPECT_EQ(q.value(1).toString(), odd);
    EXPECT_NEAR(q.value(2).toDouble(), 37.617698, 1e-4);
    EXPECT_NEAR(q.value(3).toDouble(), 55.755864, 1e-4);
}

// Every row as "HEX(region)|HEX(city)|lon|lat" in id order, from `database`.
QStringList settlementFingerprint(QSqlDatabase db, const QString& database)
{
    QStringList out;
    QSqlQuery q(db);
    // HEX shows the stored bytes, so a name spoiled by a wrong character set cannot pass as equal.
    // The database stands in the table's name, so one connection can read both copies.
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT CONCAT_WS('|', HEX(region), HEX(city), lon, lat) FROM `%1`.sdir_settlements "
                                      "ORDER BY id")
                           .arg(database)))
        << q.lastError().text().toStdString();
    while (q.next())
        out << q.value(0).toString();
    return out;
}

TEST_F(Settlements, TheMariadbClientLoadsTheExportedDirectoryIntoAFreshDatabase)
{
    // Besides quotes and backslashes this holds a semicolon and the comment mark "--", at which a
    // client that lost track of the quotes would cut the statement.
    const QString odd = QStringLiteral("O'Neil \"Пункт\" C:\\x\\ 100% a_b; --");
    settlement(QStringLiteral("Край|") + odd, odd, 37.617698, 55.755864);
    settlement(QStringLiteral("Край"), QString(), 255, 255);
    settlement(QStringLiteral("Край|Район"), QStringLiteral("Ёлкино"), -179.5, -89.25);
    // A second settlement with the same region and name has to survive as a row of its own, and a
    // coordinate this small may be written with an exponent, which the client must read back as
    // the same number.
    settlement(QStringLiteral("Край|Район"), QStringLiteral("Ёлкино"), 0.000001, 1e-6);
    ASSERT_TRUE(dir->btLoadClick());
    settleDir();
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("dir.sql"));
    ASSERT_TRUE(dir->itBookExportClick(file));

    // A fresh database of the private server with the same table, filled by
    // the command-line client from the exported script alone.
    const QString other = dbName() + QStringLiteral("_client");
    QString error;
    // A run that was cut short may have left this database behind, and the CREATE below would then
    // fail.
    ASSERT_TRUE(test::execOnServer(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(other), &error)) << error.toStdString();
    ASSERT_TRUE(test::execOnServer(QStringLiteral("CREATE DATABASE `%1` DEFAULT CHARACTER SET cp1251").arg(other), &error))
        << error.toStdString();
    // Drops the database however the test ends: a failed ASSERT returns at once, and code at the
    // end of the body would not run.
    struct DropOther {
        QString name;
        ~DropOther() { test::execOnServer(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name)); }
    } dropOther{other};
    QSqlQuery q(db());
    // The second column of the result is the statement itself. Taking it from the live table gives
    // the copy the same columns and character set.
    ASSERT_TRUE(q.exec(QStringLiteral("SHOW CREATE TABLE sdir_settlements")));
    ASSERT_TRUE(q.next());
    // The table's name is qualified so that the statement run on this connection creates the table
    // in the other database and not in its own.
    const QString create = q.value(1).toString().replace(QStringLiteral("CREATE TABLE `sdir_settlements`"),
                                                         QStringLiteral("CREATE TABLE `%1`.`sdir_settlements`").arg(other));
    ASSERT_TRUE(q.exec(create)) << q.lastError().text().toStdString();

    QProcess client;
    client.setStandardInputFile(file);
    // --no-defaults has to be the first option, or the client rejects it; it keeps the machine's
    // own option files from changing the run. The character set must match the cp1251 script.
    client.start(QStringLiteral("mariadb"), {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + socketPath(),
                                             QStringLiteral("--user=root"), QStringLiteral("--default-character-set=cp1251"),
                                             other});
    // False on a client that could not be started as well as on one that ran past the cap.
    ASSERT_TRUE(client.waitForFinished(testCapMs(kHangCapMs))) << "the mariadb client did not finish";
    ASSERT_EQ(client.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();

    const QStringList mine = settlementFingerprint(db(), dbName());
    // Checked before the comparison, as two empty lists would be equal too.
    ASSERT_EQ(mine.size(), 4);
    EXPECT_EQ(settlementFingerprint(db(), other), mine);
    // Compared as hex because a plain comparison follows the column's collation, which may ignore
    // case. The bound name is converted to cp1251 first, so both sides are bytes of the same
    // character set.
    ASSERT_TRUE(q.prepare(QStringLiteral("SELECT COUNT(*) FROM `%1`.sdir_settlements WHERE HEX(city)=HEX(CONVERT(? USING cp1251))").arg(other)));
    q.addBindValue(odd);
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.value(0).toInt(), 1) << "the name with quotes, backslashes and wildcards arrives byte for byte";
}

TEST_F(Settlements, TheShippedScriptImportsWithoutAFailedLine)
{
    const SqlRunResult r = ImportTable(app, db(), QStringLiteral("справочника"), nullptr, QString(),
                                       shippedSettlementsScript());
    EXPECT_TRUE(r.ok()) << r.describe().join(QLatin1Char('\n')).toStdString();
    EXPECT_GE(r.statements, 40);
    // Rows with an empty name only make regions and are not counted. The number is exact, so it
    // has to change along with the script.
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT COUNT(*) FROM sdir_settlements WHERE city<>''")), 34);
    ASSERT_TRUE(dir->btLoadClick());
    settleDir();
    EXPECT_GE(tree().groupAt(QStringLiteral("Уральский федеральный округ|Челябинская область")), 0);
}

TEST_F(Settlements, TheConverterPagesFollowEachOtherAndTakeTheMapPoint)
{
    CoordConverter& c = *dir->rbGrd;
    // One value in decimal degrees must fill the other two pages: 55.5 is 55 degrees 30 minutes,
    // and 55 degrees 30 minutes 0 seconds.
    c.edLat3->setText(QStringLiteral("55.5"));
    EXPECT_EQ(c.edLat11->text(), QStringLiteral("55"));
    EXPECT_EQ(c.edLat12->text(), QStringLiteral("30"));
    EXPECT_EQ(c.edLat21->text(), QStringLiteral("55"));
    EXPECT_EQ(c.edLat22->text(), QStringLiteral("30"));
    EXPECT_EQ(c.edLat23->text(), QStringLiteral("0"));
    // Digits past the sixth are cut, not rounded: 37.6173456789 shows as 37.617345 where rounding
    // would give 37.617346, and -22.9519169 as -22.951916.
    lon = 37.6173456789;
    lat = -22.9519169;
    dir->btGetCoordsClick();
    EXPECT_EQ(c.edLat3->text(), QStringLiteral("-22.951916"));
    EXPECT_EQ(c.edLon3->text(), QStringLiteral("37.617345"));
    // The degrees field shows the value without its sign, though the latitude is negative.
    EXPECT_EQ(c.edLat21->text(), QStringLiteral("22"));
    EXPECT_FALSE(centred) << "the pages do not move the map";
}

}  // namespace
}  // namespace corvane
