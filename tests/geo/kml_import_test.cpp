// The KML import: the tree of the seven elements, the placemarks' paths,
// names, descriptions and positions, the duplicate test, the rules for
// quotes and "|", refused files that change nothing, placemarks without a
// readable point skipped and named, and files nested past the reader's
// depth limit refused with their line while one at the limit still reads.
#include "geo/windows/tfmimportkml.h"
#include "data/connection.h"
#include "tests/geo/bookmark_edit_fixture.h"
#include "tests/support/run_events.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTreeWidget>

namespace corvane {
namespace CORVANE_TU {

using test::scalar;

const char kFixture[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<kml xmlns="http://www.opengis.net/kml/2.2">
<Document><name>A</name>
  <Style id="s"><IconStyle><Icon><href>x.png</href></Icon></IconStyle></Style>
  <Folder><name>B</name>
    <Placemark><name>P1</name>
      <description><![CDATA[<b>x</b>]]></description>
      <Point><coordinates>37.61,55.75,0</coordinates></Point>
    </Placemark>
    <Placemark><name>P2</name>
      <ExtendedData><Data name="d"><value>ignored</value></Data></ExtendedData>
      <Point><coordinates> -43.2,-22.9 </coordinates></Point>
    </Placemark>
    <Placemark><name>route</name><LineString><coordinates>1,2 3,4</coordinates></LineString></Placemark>
  </Folder>
</Document>
</kml>
)";

QStringList captions(const KmlTree& t)
{
    QStringList out;
    for (int n : t.order())
        out << t.node(n).caption;
    return out;
}

TEST(KmlReader, OnlyTheSevenElementsAreTakenWithHemisphereCaptions)
{
    KmlTree t;
    ASSERT_TRUE(t.read(QByteArray(kFixture))) << t.error().toStdString();
    EXPECT_EQ(t.points(), 2);
    EXPECT_EQ(captions(t), (QStringList{"A", "B", "P1", "описание", "x", "координаты", "N55.75", "E37.61", "P2",
                                        "координаты", "S-22.9", "W-43.2", "route"}));
    EXPECT_EQ(del_html(QStringLiteral("Подробное описание>>> <p>a\tb</p><br/>c ")), QStringLiteral("a bc"));
    EXPECT_EQ(hemisphereCaption(QStringLiteral("0"), true), QStringLiteral("0"));
    EXPECT_EQ(hemisphereCaption(QStringLiteral("abc"), true), QString());
}

TEST(KmlReader, ElementNamesAreReadWithoutRegardToCase)
{
    KmlTree t;
    ASSERT_TRUE(t.read("<KML><DOCUMENT><NAME>d</NAME><PLACEMARK><POINT><COORDINATES>1,2</COORDINATES></POINT>"
                       "</PLACEMARK></DOCUMENT></KML>"));
    const std::vector<KmlPlacemark> p = kmlPlacemarks(t);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].group, QStringLiteral("d"));
    EXPECT_EQ(p[0].name, QStringLiteral("placemark")) << "no name element";
    EXPECT_DOUBLE_EQ(p[0].lon, 1);
    EXPECT_DOUBLE_EQ(p[0].lat, 2);
}

TEST(KmlReader, FilesThatAreNotKmlAreRefused)
{
    const QByteArray whole(kFixture);
    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"truncated", whole.left(whole.size() / 2)},
        {"not XML", QByteArray("lon;lat\n37;55\n")},
        {"another XML", QByteArray("<gpx><wpt lat=\"1\" lon=\"2\"/></gpx>")},
        {"empty", QByteArray()},
    };
    for (const Case& c : cases) {
        KmlTree t;
        EXPECT_FALSE(t.read(c.bytes)) << c.what;
        EXPECT_FALSE(t.error().isEmpty()) << c.what;
        EXPECT_TRUE(t.isEmpty()) << c.what;
    }
}

// A kml file whose elements nest `depth` levels below kml, one opening tag
// a line (the element at level n opens on line n + 1): `folders` folders,
// then `tail` (for instance a placemark) inside the innermost one.
QByteArray nestedKml(int folders, const QByteArray& tail = QByteArray(), const QByteArray& folder = "Folder")
{
    QByteArray out = "<kml>\n";
    out.reserve(folders * (2 * folder.size() + 16) + tail.size() + 16);
    for (int i = 0; i < folders; ++i)
        out += "<" + folder + ">\n";
    out += tail;
    for (int i = 0; i < folders; ++i)
        out += "</" + folder + ">";
    return out + "</kml>\n";
}

// A placemark with its point: three levels, on the line it starts.
const QByteArray kDeepPlacemark = "<Placemark><name>p</name><Point><coordinates>37,55</coordinates></Point></Placemark>\n";

// Files nested deeper than the limit are refused with the line of the
// first element past it, whatever the elements are, and nothing of them is
// kept; a file exactly at the limit reads whole.
TEST(KmlReader, FilesNestedPastTheLimitAreRefusedWithTheirLineAndOneAtTheLimitReads)
{
    ASSERT_EQ(kKmlMaxDepth, 256);
    const QByteArray beyondInName = "<Placemark><name>" + QByteArray("<b>").repeated(100000) + "x"
                                    + QByteArray("</b>").repeated(100000) + "</name></Placemark>\n";
    const QByteArray beyondInSkipped = "<ExtendedData>" + QByteArray("<Data>").repeated(100000)
                                       + QByteArray("</Data>").repeated(100000) + "</ExtendedData>\n";
    struct Case {
        const char* what;
        QByteArray bytes;
        int line;  // of the refusal; 0: the file reads
    } cases[] = {
        {"100,000 nested folders", nestedKml(100000), kKmlMaxDepth + 2},
        {"100,000 nested documents", nestedKml(100000, {}, "Document"), kKmlMaxDepth + 2},
        {"one folder past the limit", nestedKml(kKmlMaxDepth + 1), kKmlMaxDepth + 2},
        {"a placemark's coordinates past the limit", nestedKml(kKmlMaxDepth - 2, kDeepPlacemark), kKmlMaxDepth},
        {"elements nested inside a name", nestedKml(3, beyondInName), 5},
        {"elements nested inside a skipped element", nestedKml(3, beyondInSkipped), 5},
        {"a placemark's coordinates at the limit", nestedKml(kKmlMaxDepth - 3, kDeepPlacemark), 0},
        {"folders up to the limit", nestedKml(kKmlMaxDepth), 0},
    };
    for (const Case& c : cases) {
        KmlTree t;
        const bool ok = t.read(c.bytes);
        if (c.line == 0) {
            EXPECT_TRUE(ok) << c.what << ": " << t.error().toStdString();
            EXPECT_FALSE(t.isEmpty()) << c.what;
            continue;
        }
        EXPECT_FALSE(ok) << c.what;
        EXPECT_TRUE(t.error().startsWith(QStringLiteral("строка %1: ").arg(c.line)))
            << c.what << ": " << t.error().toStdString();
        EXPECT_TRUE(t.error().contains(QStringLiteral("глубже 256 уровней"))) << c.what << ": " << t.error().toStdString();
        EXPECT_TRUE(t.isEmpty()) << c.what;
        EXPECT_EQ(t.points(), 0) << c.what;
    }
}

// At the limit the tree is whole: every node in order, the placemark in
// its folders' path, its point read.
TEST(KmlReader, ATreeAtTheLimitKeepsItsOrderAndPaths)
{
    KmlTree t;
    ASSERT_TRUE(t.read(nestedKml(kKmlMaxDepth - 3, kDeepPlacemark))) << t.error().toStdString();
    EXPECT_EQ(t.points(), 1);
    const std::vector<int> order = t.order();
    ASSERT_EQ(int(order.size()), t.size());
    ASSERT_EQ(t.size(), kKmlMaxDepth - 3 + 2 + 2) << "the folders, placemark, point and its two captions";
    for (size_t i = 0; i + 3 < order.size(); ++i)
        EXPECT_EQ(t.node(order[i]).parent, i == 0 ? -1 : order[i - 1]) << "node " << i;
    const std::vector<KmlPlacemark> p = kmlPlacemarks(t);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].group, QStringList(QList<QString>(kKmlMaxDepth - 3, QStringLiteral("folder"))).join(u'|'));
    EXPECT_EQ(p[0].name, QStringLiteral("p"));
    EXPECT_TRUE(p[0].positioned);
    EXPECT_DOUBLE_EQ(p[0].lat, 55);
}

class KmlImport : public test::BookmarkEditFixture {
protected:
    // The dialog shown over this test's table, importing through `connections`.
    void open(TfmImportKml& d, ConnectionSource& connections)
    {
        d.setDatabase(this);
        d.setConnections(&connections);
        d.setBalloon(&app.balloon);
        d.FormShow();
    }
    QString write(const QByteArray& bytes)
    {
        const QString path = dir.filePath(QStringLiteral("f%1.kml").arg(++files));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    struct Row {
        QString group, name;
        double lon, lat;
        int level, radius, checked;
        QString comment;
    };
    std::vector<Row> table()
    {
        std::vector<Row> out;
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(QStringLiteral(
            "SELECT b_group, b_name, b_lon, b_lat, b_level, radius, checked, comment FROM bookmarks ORDER BY id")));
        while (q.next())
            out.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble(), q.value(3).toDouble(),
                           q.value(4).toInt(), q.value(5).toInt(), q.value(6).toInt(), q.value(7).toString()});
        return out;
    }

    // The fixture file's import started in `d`, and the dialog closed at
    // once; `announced` counts what the dialog announces.
    void importThenClose(TfmImportKml& d, int& announced)
    {
        QObject::connect(&d, &TfmImportKml::imported, [&announced] { ++announced; });
        ASSERT_TRUE(d.loadFile(write(kFixture)));
        d.AdvGlowButton2Click();
        d.FormCloseQuery();
    }

    QTemporaryDir dir;
    int files = 0;
};

TEST_F(KmlImport, APlacemarkWithoutADescriptionIsStoredWithAnEmptyTextNotNull)
{
    struct Case {
        const char* what;
        const char* inner;  // between the name and the point
        const char* comment;
    } cases[] = {
        {"no description element", "", ""},
        {"an empty element", "<description></description>", ""},
        {"a closed empty element", "<description/>", ""},
        {"a description", "<description>d</description>", "d"},
    };
    QString kml = QStringLiteral("<kml><Document><name>G</name>");
    for (const Case& c : cases)
        kml += QStringLiteral("<Placemark><name>%1</name>%2<Point><coordinates>37,55</coordinates></Point></Placemark>")
                   .arg(QString::fromUtf8(c.what), QString::fromUtf8(c.inner));
    kml += QStringLiteral("</Document></kml>");
    KmlTree t;
    ASSERT_TRUE(t.read(kml.toUtf8())) << t.error().toStdString();
    const KmlImportResult r = importKmlPlacemarks(db(), kmlPlacemarks(t));
    ASSERT_EQ(r.inserted, 4) << r.firstError.toStdString();
    for (const Case& c : cases) {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("SELECT comment IS NULL, comment FROM bookmarks WHERE b_name = ?"));
        q.addBindValue(QString::fromUtf8(c.what));
        ASSERT_TRUE(q.exec() && q.next()) << c.what;
        EXPECT_EQ(q.value(0).toInt(), 0) << c.what;
        EXPECT_EQ(q.value(1).toString(), QString::fromUtf8(c.comment)) << c.what;
    }
}

TEST_F(KmlImport, TheFixtureGivesTwoBookmarksOnceAndABrokenCopyChangesNothing)
{
    TfmImportKml d;
    FixedConnection connections(params());
    open(d, connections);
    int announced = 0;
    QObject::connect(&d, &TfmImportKml::imported, [&] { ++announced; });
    EXPECT_FALSE(d.AdvGlowButton2->isEnabled());
    ASSERT_TRUE(d.loadFile(write(kFixture)));
    EXPECT_EQ(d.Label1->text(), QStringLiteral("Записи:2"));
    ASSERT_TRUE(d.AdvGlowButton2->isEnabled());
    d.AdvGlowButton2Click();
    EXPECT_TRUE(d.importing());
    EXPECT_FALSE(d.AdvGlowButton2->isEnabled()) << "the button waits while the import runs";
    EXPECT_FALSE(d.AdvGlowButton1->isEnabled());
    ASSERT_TRUE(test::runEventsUntil([&] { return !d.importing(); }));
    EXPECT_TRUE(d.AdvGlowButton1->isEnabled());
    EXPECT_EQ(d.lastImport().inserted, 2);
    EXPECT_EQ(d.Label1->text(), QStringLiteral("Записи:2/2"));
    EXPECT_TRUE(d.memo->toPlainText().contains(QStringLiteral("\"P1\" : x (N55.75/E37.61)")))
        << d.memo->toPlainText().toStdString();
    const std::vector<Row> rows = table();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].group, QStringLiteral("A|B"));
    EXPECT_EQ(rows[0].name, QStringLiteral("P1"));
    EXPECT_DOUBLE_EQ(rows[0].lon, 37.61);
    EXPECT_DOUBLE_EQ(rows[0].lat, 55.75);
    EXPECT_EQ(rows[0].level, 10);
    EXPECT_EQ(rows[0].radius, 100);
    EXPECT_EQ(rows[0].checked, 0);
    EXPECT_EQ(rows[0].comment, QStringLiteral("x"));
    EXPECT_EQ(rows[1].group, QStringLiteral("A|B"));
    EXPECT_EQ(rows[1].name, QStringLiteral("P2"));
    EXPECT_DOUBLE_EQ(rows[1].lon, -43.2);
    EXPECT_DOUBLE_EQ(rows[1].lat, -22.9);
    EXPECT_EQ(rows[1].comment, QString()) << "no description, even after one that had it";
    EXPECT_EQ(test::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM bookmarks WHERE comment IS NULL")), 0)
        << "a placemark without a description is stored with an empty text";
    EXPECT_EQ(d.lastImport().skipped, QStringList{QStringLiteral("A|B|route")}) << "a line has no point";

    // The same file again: nothing new.
    ASSERT_TRUE(d.loadFile(write(kFixture)));
    d.AdvGlowButton2Click();
    ASSERT_TRUE(test::runEventsUntil([&] { return !d.importing(); }));
    EXPECT_EQ(d.lastImport().inserted, 0);
    EXPECT_EQ(d.lastImport().duplicates, 2);
    EXPECT_EQ(table().size(), 2u);

    // A truncated copy: one message, no import possible, the table as it was.
    const QByteArray whole(kFixture);
    EXPECT_FALSE(d.loadFile(write(whole.left(whole.indexOf("<Placemark><name>P2")))));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, BalloonKind::Error);
    EXPECT_FALSE(d.AdvGlowButton2->isEnabled());
    EXPECT_EQ(d.TreeView1->topLevelItemCount(), 0);
    EXPECT_EQ(table().size(), 2u);

    d.FormCloseQuery();
    EXPECT_EQ(announced, 1) << "the tree and cache are rebuilt once, on closing";
}

TEST_F(KmlImport, QuotesBecomeTildesAPipeASlashAndUnreadablePointsAreListed)
{
    const QByteArray file = R"(<kml><Folder><name>It's "ours"</name>
      <Placemark><name>a|b 'c'</name><description>say "hi"</description>
        <Point><coordinates>10.1234567,20.7654321</coordinates></Point></Placemark>
      <Placemark><name>bad</name><Point><coordinates>east,north</coordinates></Point></Placemark>
      <Placemark><name>good</name><Point><coordinates>1,2</coordinates></Point></Placemark>
    </Folder></kml>)";
    KmlTree t;
    ASSERT_TRUE(t.read(file));
    const KmlImportResult r = importKmlPlacemarks(db(), kmlPlacemarks(t));
    EXPECT_EQ(r.inserted, 2);
    EXPECT_EQ(r.skipped, QStringList{QStringLiteral("It~s ~ours~|bad")});
    const std::vector<Row> rows = table();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].group, QStringLiteral("It~s ~ours~"));
    EXPECT_EQ(rows[0].name, QStringLiteral("a/b ~c~"));
    EXPECT_EQ(rows[0].comment, QStringLiteral("say ~hi~"));
    EXPECT_DOUBLE_EQ(rows[0].lon, 10.123456) << "cut toward zero to six decimals";
    EXPECT_DOUBLE_EQ(rows[0].lat, 20.765432);
    EXPECT_EQ(rows[1].name, QStringLiteral("good"));
}

TEST_F(KmlImport, AConnectionThatDoesNotOpenIsToldAsEveryPlacemarkNotWritten)
{
    TfmImportKml d;
    ConnectionParams nowhere = params();
    nowhere.socketPath = dir.filePath(QStringLiteral("no-server.sock"));
    FixedConnection connections(nowhere);
    open(d, connections);
    ASSERT_TRUE(d.loadFile(write(kFixture)));
    d.AdvGlowButton2Click();
    ASSERT_TRUE(test::runEventsUntil([&] { return !d.importing(); }));
    EXPECT_EQ(d.lastImport().inserted, 0);
    EXPECT_EQ(d.Label1->text(), QStringLiteral("Записи:2/0"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, BalloonKind::Error);
    EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("Не записано закладок: 2. "))) << messages[0].text.toStdString();
    EXPECT_GT(messages[0].text.size(), QStringLiteral("Не записано закладок: 2. ").size()) << "the reason follows";
    EXPECT_EQ(d.lastImport().skipped, QStringList{QStringLiteral("A|B|route")}) << "a line has no point";
    EXPECT_TRUE(table().empty());
}

TEST_F(KmlImport, AnAnswerAfterTheWindowClosedShowsNothingButStillAnnouncesTheBookmarks)
{
    TfmImportKml d;
    FixedConnection connections(params());
    open(d, connections);
    int announced = 0;
    ASSERT_NO_FATAL_FAILURE(importThenClose(d, announced));
    EXPECT_FALSE(d.importing());
    EXPECT_EQ(announced, 0) << "nothing inserted yet";
    ASSERT_TRUE(test::runEventsUntil([&] { return announced > 0; })) << "the bookmark tree was never told";
    test::runEventsFor(300);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(table().size(), 2u);
    EXPECT_EQ(d.memo->toPlainText(), QString());
    EXPECT_EQ(d.Label1->text(), QStringLiteral("Записи:2"));
    EXPECT_EQ(d.lastImport().inserted, 0);
    EXPECT_TRUE(messages.empty());
}

// Opened again while the import asked before closing still runs: the window
// says so, "Импорт" says so instead of doing nothing, and once the first
// import has ended the second file imports.
TEST_F(KmlImport, OpenedAgainWhileTheImportRunsTheWindowSaysSo)
{
    const QString stillRunning = QStringLiteral("Импорт ещё выполняется");
    TfmImportKml d;
    FixedConnection connections(params());
    open(d, connections);
    int announced = 0;
    ASSERT_NO_FATAL_FAILURE(importThenClose(d, announced));
    // No events between (loading a file would run them): the answer
    // cannot have come yet.
    d.FormShow();
    EXPECT_EQ(d.memo->toPlainText(), stillRunning);
    d.AdvGlowButton2Click();
    EXPECT_FALSE(d.importing());
    EXPECT_EQ(d.memo->toPlainText(), stillRunning);
    ASSERT_TRUE(test::runEventsUntil([&] { return announced > 0; }));
    EXPECT_EQ(table().size(), 2u);
    // Ended: the memo no longer says it runs, it shows how it ended.
    EXPECT_NE(d.memo->toPlainText(), stillRunning);
    EXPECT_FALSE(d.memo->toPlainText().isEmpty());
    ASSERT_TRUE(d.loadFile(write(QByteArray(kFixture).replace("P1", "Q1"))));
    d.AdvGlowButton2Click();
    ASSERT_TRUE(test::runEventsUntil([&] { return !d.importing(); }));
    EXPECT_EQ(d.lastImport().inserted, 1) << "Q1 new, P2 already there";
    EXPECT_EQ(table().size(), 3u);
}

// A partly failed import that ends after the window closed still says what
// was not written.
TEST_F(KmlImport, FailuresOfAnImportThatEndsAfterTheWindowClosedAreStillSaid)
{
    TfmImportKml d;
    ConnectionParams nowhere = params();
    nowhere.socketPath = dir.filePath(QStringLiteral("no-server.sock"));
    FixedConnection connections(nowhere);
    open(d, connections);
    int announced = 0;
    ASSERT_NO_FATAL_FAILURE(importThenClose(d, announced));
    ASSERT_TRUE(test::runEventsUntil([&] { return !messages.empty(); })) << "the failure was never said";
    test::runEventsFor(200);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, BalloonKind::Error);
    EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("Не записано закладок: 2. "))) << messages[0].text.toStdString();
    EXPECT_EQ(announced, 0);
    EXPECT_TRUE(table().empty());
}

// The dialog: a file of 100,000 nested folders is refused with one message
// that names the line, nothing changes and the window goes on; a file at
// the limit then loads and imports.
TEST_F(KmlImport, ADeeplyNestedFileIsRefusedWithItsLineAndOneAtTheLimitImports)
{
    TfmImportKml d;
    FixedConnection connections(params());
    open(d, connections);
    const QByteArray deep = nestedKml(100000);
    ASSERT_GT(deep.size(), 1500000);
    const QString deepPath = write(deep);
    EXPECT_FALSE(d.loadFile(deepPath));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, BalloonKind::Error);
    EXPECT_EQ(messages[0].text, QStringLiteral("Файл \"%1\" не прочитан как KML-файл: строка 258: "
                                               "элементы вложены глубже 256 уровней")
                                    .arg(deepPath));
    EXPECT_FALSE(d.AdvGlowButton2->isEnabled());
    EXPECT_EQ(d.TreeView1->topLevelItemCount(), 0);
    EXPECT_EQ(d.Label1->text(), QStringLiteral("Записи: 0"));

    ASSERT_TRUE(d.loadFile(write(nestedKml(kKmlMaxDepth - 3, kDeepPlacemark))));
    EXPECT_EQ(d.Label1->text(), QStringLiteral("Записи:1"));
    ASSERT_EQ(d.TreeView1->topLevelItemCount(), 1);
    d.AdvGlowButton2Click();
    ASSERT_TRUE(test::runEventsUntil([&] { return !d.importing(); }));
    EXPECT_EQ(d.lastImport().inserted, 1) << d.lastImport().firstError.toStdString();
    const std::vector<Row> rows = table();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].group.count(u'|'), kKmlMaxDepth - 4);
    EXPECT_EQ(messages.size(), 1u);
}

}  // namespace
}  // namespace corvane
