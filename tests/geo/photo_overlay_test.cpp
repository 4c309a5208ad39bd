// The photo overlay: the tile photo lists read by their line positions,
// kept once per position and name across tiles, a broken coordinates line
// keeping the photos before it (one status line), and the panorama viewer
// showing a description without scripts, its pictures from a local server
// and links opened only when clicked.
#include "geo/photo_reader.h"
#include "geo/photo_store.h"
#include "geo/windows/pano_browser.h"
#include "geo/windows/tfmpano.h"

#include "tests/support/fake_http_server.h"
#include "tests/support/test_caps.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// Every element stands on its own CR LF line, because the reader finds the fields by their line
// positions. Changing the order or joining two lines here would break the tests that read it.
QByteArray placemark(const QByteArray& name, const QByteArray& snippet, const QByteArray& coords,
                     const QList<QByteArray>& description = {"<p>photo</p>"})
{
    QByteArray out = "<Placemark>\r\n<name>" + name + "</name>\r\n<Snippet>" + snippet
                     + "</Snippet>\r\n<description><![CDATA[\r\n";
    for (const QByteArray& l : description)
        out += l + "\r\n";
    out += "]]>\r\n</description>\r\n<styleUrl>#p</styleUrl>\r\n<Point>\r\n<coordinates>" + coords
           + "</coordinates>\r\n</Point>\r\n</Placemark>\r\n";
    return out;
}

// The header lines and the closing tags give the reader lines outside any placemark, which it has
// to pass over.
QByteArray kml(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<kml>\r\n<Document>\r\n" + body
           + "</Document>\r\n</kml>\r\n";
}

// Makes no directories, so the path must lie in a directory that exists, as the temporary one
// does.
bool write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

TEST(PhotoReader, ReadsNameSnippetDescriptionAndCoordinatesByLinePosition)
{
    std::vector<pano> list;
    // In names and snippets an entity is removed and not decoded: Caf&eacute; becomes Caf, and by
    // &amp;Ann becomes by Ann. The escaped bytes are Cyrillic text in UTF-8.
    const QByteArray text = kml(
        placemark("Caf&eacute; \xd0\x9c\xd0\xbe\xd1\x81\xd1\x82", "by &amp;Ann", "37.617698,55.755864,0",
                  {"<img src=\"a.jpg\">", "\xd0\xa2\xd0\xb5\xd0\xba\xd1\x81\xd1\x82 &amp; more"})
        // Not a placemark's layout: no snippet line.
        + "<Placemark>\r\n<name>lost</name>\r\n<description><![CDATA[\r\n]]></description>\r\n"
          "<coordinates>1,2,0</coordinates>\r\n"
        + placemark("Second", "s", " 30.5 ,50.25,120"));
    const PhotoReadResult r = parse_klm_bytes(text, list);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    // Three records go in and two come out: the one without a snippet line is skipped, although it
    // has coordinates, and does not count as a fault.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, QStringLiteral("Caf Мост"));
    EXPECT_EQ(list[0].snippet, QStringLiteral("by Ann"));
    EXPECT_DOUBLE_EQ(list[0].lon, 37.617698);
    EXPECT_DOUBLE_EQ(list[0].lat, 55.755864);
    // Description lines are decoded only; the "]]>" line is dropped.
    EXPECT_EQ(list[0].description, QStringList({"<img src=\"a.jpg\">", "Текст &amp; more"}));
    EXPECT_EQ(list[1].name, QStringLiteral("Second"));
    // Blanks around a number are allowed, as in " 30.5 ," here.
    EXPECT_DOUBLE_EQ(list[1].lon, 30.5);
    EXPECT_DOUBLE_EQ(list[1].lat, 50.25);
}

TEST(PhotoReader, ABrokenCoordinatesLineEndsTheFileAndKeepsWhatCameBefore)
{
    // Each coordinates text is put between two good placemarks, so a row shows both what is kept
    // before a fault and what is lost after it.
    const struct {
        const char* coords;
        bool ok;
    } cases[] = {
        {"37.5,55.5,0", true},
        {"37.5,55.5", false},  // no third value: the latitude cannot be read
        {"37.5", false},
        {"abc,55.5,0", false},
        {"37.5,x,0", false},
    };
    for (const auto& c : cases) {
        std::vector<pano> list;
        const PhotoReadResult r =
            parse_klm_bytes(kml(placemark("first", "s", "10,20,0") + placemark("bad", "s", c.coords)
                                + placemark("after", "s", "11,21,0")),
                            list);
        EXPECT_EQ(r.ok, c.ok) << c.coords;
        ASSERT_FALSE(list.empty());
        EXPECT_EQ(list.front().name, QStringLiteral("first"));
        // A good line gives first, bad and after, which makes 3. A broken one leaves only first,
        // because the reading ends there and after is never reached.
        EXPECT_EQ(list.size(), c.ok ? 3u : 1u) << c.coords;
        // The message has to contain the Russian word for line.
        if (!c.ok)
            EXPECT_TRUE(r.error.contains(QStringLiteral("строка"))) << r.error.toStdString();
    }
    // A file cut inside a placemark ends without it.
    std::vector<pano> list;
    // The half placemark stops after its name line. Unlike a broken coordinates line this is no
    // fault: the result is still ok and the whole one is kept.
    QByteArray cutOff = kml(placemark("whole", "s", "1,2,0")) + "<Placemark>\r\n<name>half</name>\r\n";
    EXPECT_TRUE(parse_klm_bytes(cutOff, list).ok);
    EXPECT_EQ(list.size(), 1u);
}

TEST(PhotoStore, APhotoInTwoTilesIsOnePointAndAFaultIsLoggedOncePerVersion)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.xml"));
    const QString b = dir.filePath(QStringLiteral("b.xml"));
    // The two files hold five placemarks and give three points. The photo same at 10,20 is in both
    // and counts once, even with another snippet. At 10,20.001 the same name is a separate point,
    // and the broken one is dropped.
    ASSERT_TRUE(write(a, kml(placemark("same", "x", "10,20,0") + placemark("only a", "x", "10.5,20,0"))));
    ASSERT_TRUE(write(b, kml(placemark("same", "other snippet", "10,20,0") + placemark("same", "x", "10,20.001,0")
                             + placemark("broken", "x", "1,2"))));
    PhotoStore store;
    QStringList log;
    // Three redraws over unchanged files show that the results are kept: the counts after the loop
    // are the same as after one pass.
    for (int redraw = 0; redraw < 3; ++redraw) {
        store.redrawStarted();
        // The last two entries must add nothing: one has another layer's code, and the other names
        // a file that does not exist and gives no status line.
        for (const auto& [code, file] : {std::pair{QStringLiteral("ph"), a}, std::pair{QStringLiteral("ph"), b},
                                         std::pair{QStringLiteral("w3"), b},  // not the photo layer
                                         std::pair{QStringLiteral("ph"), dir.filePath(QStringLiteral("missing.xml"))}})
            if (const QString line = store.overlayFile(code, file); !line.isEmpty())
                log << line;
        // Three on every pass and not nine after the last, because redrawStarted() empties the
        // list before the files are offered again.
        ASSERT_EQ(store.size(), 3);
        HintPhotoPoint p;
        // Points keep the order in which they were met: index 0 is same, 1 is only a, and 2 is
        // same at 20.001.
        ASSERT_TRUE(store.get(2, p));
        EXPECT_EQ(p.name, QStringLiteral("same"));
        EXPECT_DOUBLE_EQ(p.lat, 20.001);
    }
    // One parse each for a and b. The file with the fault is kept like the good one and is not
    // tried again on each redraw.
    EXPECT_EQ(store.parses(), 2) << "unchanged files are read once";
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(b));
    store.redrawStarted();
    EXPECT_EQ(store.size(), 0);
}

// PNG keeps colours exactly, so a test can compare a pixel of the loaded picture with the colour
// given here.
QByteArray png(QColor colour)
{
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Network answers are delivered as events, so the loop has to process them; a plain sleep would
// wait for nothing. It returns done() asked once more, so a condition met just at the time limit
// still counts.
bool waitFor(const std::function<bool()>& done, int ms = kHangCapMs)
{
    const int capMs = testCapMs(ms);
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < capMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

TEST(PanoViewer, ListsThePhotosAndShowsADescriptionWithoutScriptsOrDiskFiles)
{
    test::FakeHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.serveBytes("/p.png", png(QColor(250, 20, 20)), "image/png");
    server.serveBytes("/evil.js", "alert(1)", "text/javascript");
    const QString picture = server.url("/p.png").toString();
    TfmPano viewer;
    std::vector<QUrl> opened;
    // Put in place of the real opener before anything is shown, so the test starts no browser and
    // can check which addresses were handed over.
    viewer.openExternal = [&](const QUrl& u) { opened.push_back(u); };
    std::vector<pano> photos(2);
    photos[0].name = QStringLiteral("Мост");
    photos[0].snippet = QStringLiteral("Анна");
    // The script has both an address and a body, so the test can tell fetching it from showing it.
    // The picture and the script come from the local server, which counts requests.
    photos[0].description = {QStringLiteral("<p>Old bridge</p>"), QStringLiteral("<img src=\"") + picture + "\">",
                             QStringLiteral("<script src=\"") + server.url("/evil.js").toString()
                                 + QStringLiteral("\">document.write('pwned')</script>"),
                             QStringLiteral("<a href=\"http://example.invalid/page\">more</a>")};
    photos[1].name = QStringLiteral("Дом");
    // A null snippet still gets its brackets in the list, as in "Дом ()".
    photos[1].snippet = QString();
    photos[1].description = {QStringLiteral("<p>House</p>")};
    const QString cwd = QDir::currentPath();
    // Taken before the viewer is shown and compared at the end, to prove that no file appeared in
    // the working directory.
    const QStringList before = QDir(cwd).entryList(QDir::Files);
    viewer.show();
    viewer.showPhotos(photos);
    ASSERT_EQ(viewer.lb->count(), 2);
    EXPECT_EQ(viewer.lb->item(0)->text(), QStringLiteral("Мост (Анна)"));
    EXPECT_EQ(viewer.lb->item(1)->text(), QStringLiteral("Дом ()"));
    // showPhotos() selects the first photo by itself, which is why its text can be checked without
    // a click.
    EXPECT_EQ(viewer.lb->currentRow(), 0);
    EXPECT_TRUE(viewer.web->toPlainText().contains(QStringLiteral("Old bridge")));
    // The body of the script must not turn up as plain text either.
    EXPECT_FALSE(viewer.web->toPlainText().contains(QStringLiteral("pwned")));

    // The remote picture arrives through the network, into memory.
    ASSERT_TRUE(waitFor([&] { return server.requestCount("/p.png") == 1 && viewer.web->pendingPictures() == 0; }))
        << server.requests().size() << " requests, " << viewer.web->pendingPictures() << " pending, first "
        << (server.requests().isEmpty() ? QByteArray() : server.requests().first().target).toStdString() << " last "
        << (server.requests().isEmpty() ? QByteArray() : server.requests().last().target).toStdString();
    // The picture is looked up in the document under its own address, which shows that the viewer
    // stored it there once it had arrived.
    const QVariant loaded = viewer.web->document()->resource(QTextDocument::ImageResource, QUrl(picture));
    ASSERT_TRUE(loaded.canConvert<QImage>());
    EXPECT_EQ(loaded.value<QImage>().pixelColor(5, 5), QColor(250, 20, 20));
    EXPECT_FALSE(viewer.indPb->isVisible());
    // One more round of events, so that a late request for the script would reach the server
    // before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(server.requestCount("/evil.js"), 0) << "scripts are neither run nor fetched";
    EXPECT_TRUE(opened.empty()) << "nothing opens without a click";
    EXPECT_EQ(QDir(cwd).entryList(QDir::Files), before) << "nothing is written to disk";

    // A click on the link hands it to the system browser.
    emit viewer.web->anchorClicked(QUrl(QStringLiteral("http://example.invalid/page")));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("http://example.invalid/page")));
    emit viewer.web->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
    // The count stays at 1: the file address is refused before it reaches openExternal.
    EXPECT_EQ(opened.size(), 1u) << "local files are not opened";

    // The second photo, then back and forward through what was shown.
    viewer.lb->setCurrentRow(1);
    EXPECT_TRUE(viewer.web->toPlainText().contains(QStringLiteral("House")));
    // The history is now Old bridge, then House. btObjectsClick() goes one step back in it and
    // AdvGlowButton1Click() one step forward.
    viewer.btObjectsClick();
    EXPECT_TRUE(viewer.web->toPlainText().contains(QStringLiteral("Old bridge")));
    viewer.AdvGlowButton1Click();
    EXPECT_TRUE(viewer.web->toPlainText().contains(QStringLiteral("House")));
    viewer.AdvGlowButton1Click();  // nothing ahead: ignored
    EXPECT_TRUE(viewer.web->toPlainText().contains(QStringLiteral("House")));
}

TEST(PanoViewer, AnAddressTypedIsFetchedAndShownAndStopAbortsASlowPage)
{
    test::FakeHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.serveBytes("/page.html", "<html><body><h1>Remote page</h1></body></html>", "text/html");
    server.serveSlow("/slow.html", {"<html><body>", "late</body></html>"}, 60000, "text/html");
    TfmPano viewer;
    int shown = 0;
    // Counts finished pages; the checks below rely on a stopped or refused address not adding to
    // it.
    QObject::connect(&viewer, &TfmPano::pageShown, [&] { ++shown; });
    viewer.edUrl->setText(server.url("/page.html").toString());
    // The signal is emitted directly, which has the same effect as pressing Enter in the address
    // line.
    emit viewer.edUrl->returnPressed();
    ASSERT_TRUE(waitFor([&] { return shown == 1; }));
    EXPECT_TRUE(viewer.web->toPlainText().contains(QStringLiteral("Remote page")));

    viewer.openAddress(server.url("/slow.html").toString());
    // Waits until the server has the request, so the stop hits a download that is under way and
    // not one that has yet to begin.
    ASSERT_TRUE(waitFor([&] { return server.requestCount("/slow.html") == 1; }));
    viewer.AdvGlowButton2Click();
    QElapsedTimer t;
    t.start();
    // Nothing is expected to happen, so there is no condition to wait for. Events run for 300 ms
    // to give a page shown by mistake the time to appear.
    while (t.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(shown, 1) << "a stopped page is not shown";
    EXPECT_FALSE(viewer.indPb->isVisible());
    viewer.openAddress(QStringLiteral("file:///etc/passwd"));
    // The two requests are page.html and slow.html. The file address is refused without a request
    // and without a page.
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(shown, 1);
}

}  // namespace
}  // namespace corvane
