// The KML import: the tree of the seven elements, the placemarks' paths,
// names, descriptions and positions, the duplicate test, the rules for
// quotes and "|", refused files that change nothing, placemarks without a
// readable point skipped and named, and files nested past the reader's
// depth limit refused with their line while one at the limit still reads;
// files longer than the reader's bound are refused without being read whole.
// The window reads its file on a worker and fills its tree in slices: the
// tree it shows is the file's, the main thread runs while the file is
// read, and closing the window while it reads or fills is safe.
#include "geo/windows/tfmimportkml.h"
#include "data/connection.h"
#include "tests/geo/bookmark_edit_fixture.h"
#include "platform/worker_threads.h"
#include "tests/support/run_events.h"

#include <QBuffer>
#include <QLabel>
#include <QProgressBar>
#include <QSemaphore>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <sys/stat.h>

#include <atomic>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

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

// A source of bytes read as a pipe is: `head`, then, when endless, `fill`
// for ever. It counts what it has handed out.
class PipeSource : public QIODevice {
public:
    PipeSource(QByteArray head, bool endless) : head_(std::move(head)), endless_(endless)
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    qint64 served() const { return served_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        qint64 n = 0;
        while (n < maxSize && (served_ < head_.size() || endless_)) {
            data[n++] = served_ < head_.size() ? head_[served_] : 'a';
            ++served_;
        }
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray head_;
    bool endless_;
    qint64 served_ = 0;
};

// A kml text of exactly `size` bytes with one placemark, padded by blanks.
QByteArray kmlOfSize(qint64 size)
{
    QByteArray out = "<kml><Folder><name>F</name>" + kDeepPlacemark;
    const QByteArray end = "</Folder></kml>\n";
    out += QByteArray(size - out.size() - end.size(), ' ');
    return out + end;
}

// A text longer than the bound is refused with the bound named, and the
// read stops soon after the bound: a pipe that never ends is read only a
// little past it, a file whose size is known is not read at all. A text of
// exactly the bound still reads.
TEST(KmlReader, ATextLongerThanItsBoundIsRefusedWithoutBeingReadWhole)
{
    constexpr qint64 bound = qint64(1) << 20;
    const QString refused = QStringLiteral("файл больше 1 МБ");
    struct Case {
        const char* what;
        QByteArray head;
        bool endless;
        bool ok;
    } cases[] = {
        {"exactly the bound", kmlOfSize(bound), false, true},
        {"one byte past the bound", kmlOfSize(bound + 1), false, false},
        {"a text that never ends", "<kml><Folder><name>", true, false},
        {"a comment that never ends", "<kml><!--", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PipeSource source(c.head, c.endless);
        KmlTree t;
        EXPECT_EQ(t.read(source, nullptr, bound), c.ok) << t.error().toStdString();
        if (c.ok) {
            EXPECT_EQ(t.points(), 1);
            continue;
        }
        EXPECT_EQ(t.error(), refused);
        EXPECT_TRUE(t.isEmpty());
        EXPECT_LE(source.served(), bound + 64 * 1024) << "read on far past the bound";
    }

    QBuffer file;
    file.setData(kmlOfSize(bound + 1));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    KmlTree t;
    EXPECT_FALSE(t.read(file, nullptr, bound));
    EXPECT_EQ(t.error(), refused);
    EXPECT_EQ(file.pos(), 0) << "a file known to be too long is refused unread";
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
    // "Файл" with `path`, and the events run until the window has
    // answered: true when the file's tree is shown.
    bool load(TfmImportKml& d, const QString& path)
    {
        bool answered = false;
        bool ok = false;
        QObject guard;
        QObject::connect(&d, &TfmImportKml::fileLoaded, &guard, [&](bool loaded) {
            answered = true;
            ok = loaded;
        });
        d.loadFile(path);
        EXPECT_TRUE(test::runEventsUntil([&] { return answered; })) << "the window never answered";
        return ok;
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
        ASSERT_TRUE(load(d, write(kFixture)));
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
    ASSERT_TRUE(load(d, write(kFixture)));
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
    ASSERT_TRUE(load(d, write(kFixture)));
    d.AdvGlowButton2Click();
    ASSERT_TRUE(test::runEventsUntil([&] { return !d.importing(); }));
    EXPECT_EQ(d.lastImport().inserted, 0);
    EXPECT_EQ(d.lastImport().duplicates, 2);
    EXPECT_EQ(table().size(), 2u);

    // A truncated copy: one message, no import possible, the table as it was.
    const QByteArray whole(kFixture);
    EXPECT_FALSE(load(d, write(whole.left(whole.indexOf("<Placemark><name>P2")))));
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
    ASSERT_TRUE(load(d, write(kFixture)));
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
    ASSERT_TRUE(load(d, write(QByteArray(kFixture).replace("P1", "Q1"))));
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
    EXPECT_FALSE(load(d, deepPath));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, BalloonKind::Error);
    EXPECT_EQ(messages[0].text, QStringLiteral("Файл \"%1\" не прочитан как KML-файл: строка 258: "
                                               "элементы вложены глубже 256 уровней")
                                    .arg(deepPath));
    EXPECT_FALSE(d.AdvGlowButton2->isEnabled());
    EXPECT_EQ(d.TreeView1->topLevelItemCount(), 0);
    EXPECT_EQ(d.Label1->text(), QStringLiteral("Записи: 0"));

    ASSERT_TRUE(load(d, write(nestedKml(kKmlMaxDepth - 3, kDeepPlacemark))));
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

// The window refuses a file longer than the reader's bound with one
// message naming the bound, without reading it (a sparse file: its size is
// the bound and one byte, its blocks mostly unwritten), and a file chosen
// next still loads.
TEST_F(KmlImport, AFileLongerThanTheBoundIsRefusedWithItsMessageAndTheNextLoads)
{
    TfmImportKml d;
    FixedConnection connections(params());
    open(d, connections);
    const QString hugePath = dir.filePath(QStringLiteral("huge.kml"));
    {
        QFile f(hugePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.write("<kml><Folder>") > 0);
        ASSERT_TRUE(f.resize(kKmlMaxBytes + 1));
    }
    EXPECT_FALSE(load(d, hugePath));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, BalloonKind::Error);
    EXPECT_EQ(messages[0].text,
              QStringLiteral("Файл \"%1\" не прочитан как KML-файл: файл больше 32 МБ").arg(hugePath));
    EXPECT_EQ(d.TreeView1->topLevelItemCount(), 0);
    EXPECT_FALSE(d.AdvGlowButton2->isEnabled());
    EXPECT_TRUE(d.AdvGlowButton1->isEnabled());

    ASSERT_TRUE(load(d, write(kFixture)));
    EXPECT_EQ(d.Label1->text(), QStringLiteral("Записи:2"));
    EXPECT_EQ(messages.size(), 1u);
}

// The captions a tree view shows, depth first, each after one "." a level.
QStringList shown(const QTreeWidget& view)
{
    QStringList out;
    std::vector<std::pair<QTreeWidgetItem*, int>> stack;
    for (int i = view.topLevelItemCount() - 1; i >= 0; --i)
        stack.emplace_back(view.topLevelItem(i), 0);
    while (!stack.empty()) {
        const auto [item, depth] = stack.back();
        stack.pop_back();
        out << QString(depth, u'.') + item->text(0);
        for (int c = item->childCount() - 1; c >= 0; --c)
            stack.emplace_back(item->child(c), depth + 1);
    }
    return out;
}

// The same of a read tree.
QStringList shown(const KmlTree& t)
{
    QStringList out;
    for (int n : t.order()) {
        int depth = 0;
        for (int a = t.node(n).parent; a >= 0; a = t.node(a).parent)
            ++depth;
        out << QString(depth, u'.') + t.node(n).caption;
    }
    return out;
}

// Items of a view that have children but are not expanded.
int collapsed(const QTreeWidget& view)
{
    int n = 0;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&view)); *it; ++it)
        if ((*it)->childCount() > 0 && !(*it)->isExpanded())
            ++n;
    return n;
}

// `folders` top-level folders of `each` placemarks, every placemark six
// nodes (itself, its description and text, its point and two captions).
QByteArray folderFile(int folders, int each)
{
    QByteArray out = "<kml>\n";
    for (int f = 0; f < folders; ++f) {
        out += "<Folder><name>F" + QByteArray::number(f) + "</name>\n";
        for (int p = 0; p < each; ++p)
            out += "<Placemark><name>P" + QByteArray::number(f * each + p) + "</name><description>d"
                   + QByteArray::number(p) + "</description><Point><coordinates>37." + QByteArray::number(p)
                   + ",55." + QByteArray::number(f) + ",0</coordinates></Point></Placemark>\n";
        out += "</Folder>\n";
    }
    return out + "</kml>\n";
}

// A file of three slices of the window's fill and more.
QByteArray severalSlices()
{
    return folderFile(30, KmlTreeFill::kSliceNodes / 2 / 30 + 1);
}

// The window shows the file's tree, every node under its parent in order
// and expanded, for a small file and for one filled in several slices
// whose top-level folders fall in different slices.
TEST_F(KmlImport, TheWindowShowsTheFilesTreeWholeAndExpanded)
{
    TfmImportKml d;
    FixedConnection connections(params());
    open(d, connections);
    ASSERT_TRUE(load(d, write(kFixture)));
    EXPECT_EQ(shown(*d.TreeView1),
              (QStringList{"A", ".B", "..P1", "...описание", "....x", "...координаты", "....N55.75", "....E37.61", "..P2",
                           "...координаты", "....S-22.9", "....W-43.2", "..route"}));
    EXPECT_EQ(collapsed(*d.TreeView1), 0);

    const QByteArray big = severalSlices();
    KmlTree t;
    ASSERT_TRUE(t.read(big));
    ASSERT_GT(t.size(), 3 * KmlTreeFill::kSliceNodes);
    ASSERT_TRUE(load(d, write(big)));
    EXPECT_EQ(d.TreeView1->topLevelItemCount(), 30);
    const QStringList got = shown(*d.TreeView1);
    const QStringList want = shown(t);
    ASSERT_EQ(got.size(), want.size());
    for (qsizetype i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], want[i]) << "row " << i;
    EXPECT_EQ(collapsed(*d.TreeView1), 0);
    EXPECT_EQ(d.Label1->text(), QStringLiteral("Записи:%1").arg(t.points()));
    EXPECT_TRUE(d.AdvGlowButton1->isEnabled());
    EXPECT_TRUE(d.AdvGlowButton2->isEnabled());
}

// A named pipe stands for a file that takes its time: whoever opens it
// waits until the writer has written and closed it.
class SlowFile {
public:
    SlowFile(const QString& path) : path_(path)
    {
        made_ = mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    }
    ~SlowFile() { finish(); }
    bool made() const { return made_; }
    const QString& path() const { return path_; }
    // Writes `bytes` on a thread of its own once let go (or after a cap,
    // so that a reader holding the main thread is not waited for in vain).
    void writeWhenLet(const QByteArray& bytes)
    {
        writer_ = std::thread([this, bytes] {
            letGoInTime_ = let_.tryAcquire(1, testCapMs(30000));
            QFile f(path_);
            if (f.open(QIODevice::WriteOnly))
                f.write(bytes);
        });
    }
    void letGo() { let_.release(); }
    // The writer was let go before its cap.
    bool finish()
    {
        if (writer_.joinable())
            writer_.join();
        return letGoInTime_;
    }

private:
    QString path_;
    bool made_ = false;
    QSemaphore let_;
    std::thread writer_;
    std::atomic_bool letGoInTime_{false};
};

// While the file is read the main thread runs, the window says it reads
// and its commands wait; then the tree comes.
TEST_F(KmlImport, TheMainThreadRunsWhileTheFileIsReadAndTheWindowSaysSo)
{
    TfmImportKml d;
    FixedConnection connections(params());
    open(d, connections);
    SlowFile file(dir.filePath(QStringLiteral("slow.kml")));
    ASSERT_TRUE(file.made());
    file.writeWhenLet(kFixture);
    int answers = 0;
    QObject::connect(&d, &TfmImportKml::fileLoaded, [&](bool ok) {
        ++answers;
        EXPECT_TRUE(ok);
    });
    d.loadFile(file.path());
    EXPECT_TRUE(d.loading());
    EXPECT_TRUE(d.busy->isVisibleTo(&d));
    EXPECT_FALSE(d.pb->isVisibleTo(&d));
    EXPECT_FALSE(d.AdvGlowButton1->isEnabled());
    EXPECT_FALSE(d.AdvGlowButton2->isEnabled());
    test::PostedEvents events;
    events.post();
    ASSERT_TRUE(test::runEventsUntil([&] { return events.ran > 0; }));
    EXPECT_TRUE(d.loading());
    file.letGo();
    ASSERT_TRUE(test::runEventsUntil([&] { return answers > 0; }));
    EXPECT_TRUE(file.finish()) << "the main thread was held while the file was read";
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(d.loading());
    EXPECT_FALSE(d.busy->isVisibleTo(&d));
    EXPECT_EQ(shown(*d.TreeView1).size(), 13);
    EXPECT_EQ(d.Label1->text(), QStringLiteral("Записи:2"));
    EXPECT_TRUE(d.AdvGlowButton1->isEnabled());
    EXPECT_TRUE(d.AdvGlowButton2->isEnabled());
}

// Closed or destroyed while its file is read or its tree filled, the window
// does not wait for the read, and nothing of that file reaches it
// afterwards; the worker ends once the file has come.
TEST_F(KmlImport, ClosingWhileTheFileIsReadOrTheTreeFillsIsSafe)
{
    struct Case {
        const char* what;
        bool whileFilling;  // else while the file is read
        bool destroy;       // else closed
    } cases[] = {
        {"closed while read", false, false},
        {"destroyed while read", false, true},
        {"closed while filled", true, false},
        {"destroyed while filled", true, true},
    };
    const QByteArray big = severalSlices();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto d = std::make_unique<TfmImportKml>();
        FixedConnection connections(params());
        open(*d, connections);
        int answers = 0;
        QObject::connect(d.get(), &TfmImportKml::fileLoaded, [&answers] { ++answers; });
        SlowFile file(dir.filePath(QStringLiteral("slow%1.kml").arg(++files)));
        ASSERT_TRUE(file.made());
        if (c.whileFilling) {
            d->loadFile(write(big));
            // The file is in and the first slice made; the others follow.
            ASSERT_TRUE(test::runEventsUntil([&] { return !d->kml().isEmpty() || answers > 0; }));
            ASSERT_TRUE(d->loading()) << "the fill ended before it could be closed";
        } else {
            file.writeWhenLet(kFixture);
            d->loadFile(file.path());
        }
        if (c.destroy)
            d.reset();
        else
            d->FormCloseQuery();
        if (!c.whileFilling) {
            // The close did not wait for the file: it comes only now.
            file.letGo();
            EXPECT_TRUE(file.finish());
        }
        ASSERT_TRUE(test::runEventsUntil([] { return WorkerThreads::running() == 0; }));
        test::runEventsFor(100);
        EXPECT_EQ(answers, 0);
        EXPECT_TRUE(messages.empty());
        if (d) {
            EXPECT_FALSE(d->loading());
            EXPECT_EQ(d->TreeView1->topLevelItemCount(), 0);
            EXPECT_TRUE(d->kml().isEmpty());
            d->FormShow();
            EXPECT_TRUE(d->AdvGlowButton1->isEnabled()) << "opened again, a file can be chosen";
        }
    }
}

// A file chosen while another is still read replaces it: the first one's
// tree never shows.
TEST_F(KmlImport, AFileChosenWhileAnotherIsReadReplacesIt)
{
    TfmImportKml d;
    FixedConnection connections(params());
    open(d, connections);
    SlowFile file(dir.filePath(QStringLiteral("slow.kml")));
    ASSERT_TRUE(file.made());
    file.writeWhenLet(QByteArray(kFixture).replace("P1", "Q1"));
    int answers = 0;
    QObject::connect(&d, &TfmImportKml::fileLoaded, [&answers] { ++answers; });
    d.loadFile(file.path());
    ASSERT_TRUE(load(d, write(kFixture)));
    file.letGo();
    EXPECT_TRUE(file.finish());
    ASSERT_TRUE(test::runEventsUntil([] { return WorkerThreads::running() == 0; }));
    test::runEventsFor(100);
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(shown(*d.TreeView1).contains(QStringLiteral("..P1")));
    EXPECT_FALSE(shown(*d.TreeView1).contains(QStringLiteral("..Q1")));
    EXPECT_TRUE(d.AdvGlowButton2->isEnabled());
}

// A read told to stop ends with nothing kept.
TEST(KmlReader, AReadToldToStopKeepsNothing)
{
    const std::atomic_bool stop{true};
    KmlTree t;
    EXPECT_FALSE(t.read(folderFile(10, 100), &stop));
    EXPECT_TRUE(t.isEmpty());
    EXPECT_EQ(t.points(), 0);
    const std::atomic_bool go{false};
    EXPECT_TRUE(t.read(folderFile(10, 100), &go));
    EXPECT_EQ(t.points(), 1000);
}

}  // namespace
}  // namespace corvane
