// The internet place search against a local server: the query's UTF-8
// bytes, the three answers' readers, the balloons, centring on the first
// place, a failed download and an empty text.
#include "geo/place_search.h"
#include "geo/windows/tfmsearch.h"
#include "shell/app.h"
#include "shell/codings.h"

#include "tests/support/fake_http_server.h"
#include "tests/support/test_caps.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

TEST(PlaceSearchQuery, UsesUtf8BytesWhileTheCgiHelperKeepsCp1251)
{
    const QString text = QStringLiteral("Красная площадь 1-a");
    // The first letter is D0 9A in UTF-8 and CA in CP1251, so the two helpers give different text
    // for the same query. A blank becomes a plus, the hyphen becomes %2D, and Latin letters and
    // digits stay.
    EXPECT_EQ(placeQueryText(text),
              QStringLiteral("%D0%9A%D1%80%D0%B0%D1%81%D0%BD%D0%B0%D1%8F+%D0%BF%D0%BB%D0%BE%D1%89%D0%B0%D0%B4%D1%8C+1%2Da"));
    EXPECT_EQ(FormatStringforCGI(text), QStringLiteral("%CA%F0%E0%F1%ED%E0%FF+%EF%EB%EE%F9%E0%E4%FC+1%2Da"));
}

TEST(PlaceSearchReaders, GeocoderAddressesAndCoordinates)
{
    // The second place has its tag in capitals and its name in bytes that are not valid UTF-8;
    // read as CP1251 they give Мост. The &amp; entity in the first name is dropped.
    const QByteArray answer =
        "<kml><Response>\n<Placemark id=\"p1\">\n<address>Tverskaya &amp;St, \xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0</address>\n"
        "<AddressDetails/>\n<Point><coordinates>37.6,55.75,0</coordinates></Point>\n</Placemark>\n"
        "<Placemark><ADDRESS>Second \xcc\xee\xf1\xf2</ADDRESS>\n<Point>\n<coordinates>30.25,59.5,0</coordinates>\n"
        "<address>no coordinates after it</address>\n";
    const PlaceReadResult r = readGeocoderAnswer(answer);
    ASSERT_EQ(r.places.size(), 2u);
    EXPECT_EQ(r.places[0].name, QStringLiteral("Tverskaya St, Москва"));
    EXPECT_DOUBLE_EQ(r.places[0].lon, 37.6);
    EXPECT_DOUBLE_EQ(r.places[0].lat, 55.75);
    EXPECT_EQ(r.places[1].name, QStringLiteral("Second Мост")) << "bytes that are no UTF-8 are taken as they came";
    EXPECT_DOUBLE_EQ(r.places[1].lat, 59.5);
    // The two places read before the fault are kept, so a false ok does not mean an empty list.
    EXPECT_FALSE(r.ok) << "an address without coordinates ends the reading";
    EXPECT_FALSE(r.error.isEmpty());
}

TEST(PlaceSearchReaders, MapPagePlacesAndItsBrokenFragments)
{
    // There are four fragments. The first gives two places. The second is lost whole because of
    // the word bad, with the good place after it. The third has no end marker and gives nothing.
    // The fourth gives Nine.
    const QByteArray answer =
        "<html>\n<script><![CDATA[{\"a\":[{\"ll\":[37.61,55.75],\"x\":1,\"text\":\"\xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0\"},"
        "{\"ll\":[30.3,59.9],\"text\":\"Piter\"}]}]]></script>\n"
        "<![CDATA[{\"ll\":[bad,1],\"text\":\"skipped\"},{\"ll\":[1,2],\"text\":\"after bad\"}}]]>\n"
        "<![CDATA[{\"ll\":[5,6],\"text\":\"no end marker\"}\n"
        "<![CDATA[{\"ll\":[7,8]}, {\"ll\":[9,10],\"text\":\"Nine\"}}]]>\n";
    const PlaceReadResult r = readMapPageAnswer(answer);
    ASSERT_EQ(r.places.size(), 3u);
    EXPECT_EQ(r.places[0].name, QStringLiteral("Москва"));
    EXPECT_DOUBLE_EQ(r.places[0].lon, 37.61);
    EXPECT_DOUBLE_EQ(r.places[0].lat, 55.75);
    EXPECT_EQ(r.places[1].name, QStringLiteral("Piter"));
    // The marker at (7, 8) has no name of its own: the next name is taken
    // and the search goes on after it.
    EXPECT_EQ(r.places[2].name, QStringLiteral("Nine"));
    // The name Nine was written beside (9, 10) but goes to (7, 8), and (9, 10) gives no place of
    // its own.
    EXPECT_DOUBLE_EQ(r.places[2].lon, 7);
    // A broken fragment does not end the reading, as the last place shows, but the result as a
    // whole is still not ok.
    EXPECT_FALSE(r.ok);
}

TEST(PlaceSearchReaders, WikimapiaNameTwoBlanksAndDescriptionAndBadCoordinatesSkipped)
{
    // The name stands on the third line after the coordinates and the description on the fourth.
    // The record with north for a number is skipped and the one after it is read.
    const QByteArray answer =
        "<li onclick=\"parent.searchvis(37.5,55.25)\">\n<div>\n<div>\n"
        "<span class=\"sname\"><b>\xd0\x9f\xd0\xb0\xd1\x80\xd0\xba</b></span>\n"
        "<span class=\"desc\">city <i>park</i></span>\n"
        "<li onclick=\"parent.searchvis(north,55)\">\n<div>\n<div>\n<span class=\"sname\">Bad</span>\n"
        "<span class=\"desc\">bad</span>\n"
        "<li onclick=\"parent.searchvis(30,50)\">\n<div>\n<div>\n<span class=\"sname\">Lake</span>\n"
        "<span class=\"desc\">water</span>\n";
    const PlaceReadResult r = readWikimapiaAnswer(answer);
    ASSERT_EQ(r.places.size(), 2u);
    // Tags are taken out of both parts, which are then joined by two blanks.
    EXPECT_EQ(r.places[0].name, QStringLiteral("Парк  city park"));
    EXPECT_DOUBLE_EQ(r.places[0].lon, 37.5);
    EXPECT_DOUBLE_EQ(r.places[0].lat, 55.25);
    EXPECT_EQ(r.places[1].name, QStringLiteral("Lake  water"));
    EXPECT_FALSE(r.ok);
    // Only a complete tag is removed. A closing bracket without an opening one stays, and so does
    // an opening one that is never closed.
    EXPECT_EQ(strip_tags(QStringLiteral("a<b>c</b>d> e<")), QStringLiteral("acd> e<"));
}

// The fixture is itself the map that the window centres, so each request to centre is recorded in
// centred. All three services point to the local server, and the balloons go to a hook that stores
// them.
class PlaceSearchWindow : public ::testing::Test, public PlaceSearchMap {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isListening());
        const QByteArray base = server.url("").toString().toUtf8();
        qputenv("CORVANE_GEOCODER_URL", base);
        qputenv("CORVANE_MAPSEARCH_URL", base);
        qputenv("CORVANE_WIKISEARCH_URL", base);
        qputenv("CORVANE_GEOCODER_KEY", "testkey");
        // Answers Ok at once, so no test waits for a person. The window's visibility is noted at
        // that moment, because it can be different after the balloon.
        app.balloon.setTestHook([this](BalloonMessage& m) {
            messages.push_back(m);
            shownAtMessage = window.isVisible();
            return int(MessageBalloon::Ok);
        });
        window.attach(app, *this);
        window.show();
    }
    void TearDown() override
    {
        // The environment belongs to the whole process: left set, these would send later tests to
        // a server that is gone.
        qunsetenv("CORVANE_GEOCODER_URL");
        qunsetenv("CORVANE_MAPSEARCH_URL");
        qunsetenv("CORVANE_WIKISEARCH_URL");
        qunsetenv("CORVANE_GEOCODER_KEY");
    }
    void centreOn(double lon, double lat) override { centred.push_back({lon, lat}); }

    // Runs one search from Enter to searchFinished and returns true only if the signal came
    // exactly once. Running out of time gives false, and so does a second signal.
    bool run(const QString& text)
    {
        int finished = 0;
        auto c = QObject::connect(&window, &TfmSearch::searchFinished, [&] { ++finished; });
        window.edSearch->setText(text);
        emit window.edSearch->returnPressed();
        QElapsedTimer t;
        t.start();
        while (finished == 0 && t.elapsed() < testCapMs(kHangCapMs))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The lambda holds a reference to the local counter, so it must be disconnected before the
        // function returns; the window outlives this call.
        QObject::disconnect(c);
        return finished == 1;
    }

    // Members are destroyed in reverse order, so the window goes before the app it is attached to
    // and before the server.
    test::FakeHttpServer server;
    App app;
    TfmSearch window;
    std::vector<BalloonMessage> messages;
    bool shownAtMessage = false;
    std::vector<std::pair<double, double>> centred;
};

TEST_F(PlaceSearchWindow, AGeocoderAnswerListsItsPlacesAndCentresOnTheFirst)
{
    server.serveBytes("/maps/geo",
                      "<address>One</address>\n<coordinates>37.5,55.5,0</coordinates>\n"
                      "<address>Two</address>\n<coordinates>30,50,0</coordinates>\n",
                      "text/xml");
    ASSERT_TRUE(run(QStringLiteral("Новая улица")));
    ASSERT_EQ(server.requests().size(), 1);
    // Compares the whole request, so the order of the parameters counts too. The key is the one
    // put in the environment by SetUp().
    EXPECT_EQ(server.requests()[0].target,
              QByteArray("/maps/geo?q=%D0%9D%D0%BE%D0%B2%D0%B0%D1%8F+%D1%83%D0%BB%D0%B8%D1%86%D0%B0"
                         "&output=xml&hl=ru&key=testkey"));
    ASSERT_EQ(window.lb->count(), 2);
    EXPECT_EQ(window.lb->item(0)->text(), QStringLiteral("One"));
    // Only the first place is centred on, although two were found; pairs are longitude, then
    // latitude.
    ASSERT_EQ(centred.size(), 1u);
    EXPECT_EQ(centred[0], std::make_pair(37.5, 55.5));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, QStringLiteral("Поиск выполнен"));
    EXPECT_EQ(messages[0].text, QStringLiteral("По данному запросу найдено2совпадений"));
    EXPECT_EQ(messages[0].kind, BalloonKind::Information);
    EXPECT_TRUE(window.isVisible());
    // Selecting a row centres the map on that place, which adds a second entry without a new
    // search.
    window.lb->setCurrentRow(1);
    ASSERT_EQ(centred.size(), 2u);
    EXPECT_EQ(centred[1], std::make_pair(30.0, 50.0));
}

TEST_F(PlaceSearchWindow, TheMapPageAndWikimapiaAnswersGiveTheirPlaces)
{
    // This service is asked at the root path, unlike the other two.
    server.serveBytes("/", "<![CDATA[{\"ll\":[1.5,2.5],\"text\":\"Spot\"}}]]>\n", "text/html");
    window.chYandex->setChecked(true);
    ASSERT_TRUE(run(QStringLiteral("spot")));
    EXPECT_EQ(server.requests().last().target, QByteArray("/?text=spot"));
    ASSERT_EQ(window.results().size(), 1u);
    EXPECT_EQ(window.results()[0].name, QStringLiteral("Spot"));

    // The two empty lines put the name on the third line after the coordinates, where the reader
    // expects it.
    server.serveBytes("/sys/search4/",
                      "parent.searchvis(3,4)\n\n\n<span class=\"sname\">N</span>\n<span class=\"desc\">D</span>\n",
                      "text/html");
    window.chWiki->setChecked(true);
    ASSERT_TRUE(run(QStringLiteral("n")));
    EXPECT_EQ(server.requests().last().target, QByteArray("/sys/search4/?q=n"));
    // One row and not two: the new answer replaces the place Spot from the search before.
    ASSERT_EQ(window.lb->count(), 1);
    EXPECT_EQ(window.lb->item(0)->text(), QStringLiteral("N  D"));
    // The last entry is compared because the first search has already centred the map once.
    EXPECT_EQ(centred.back(), std::make_pair(3.0, 4.0));
}

TEST_F(PlaceSearchWindow, NothingFoundClosesTheWindowWithItsMessage)
{
    // The download succeeds but holds no address. That closes the window, while a failed download
    // leaves it open.
    server.serveBytes("/maps/geo", "<kml></kml>\n", "text/xml");
    ASSERT_TRUE(run(QStringLiteral("nowhere")));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, QStringLiteral("Ошибка!"));
    EXPECT_EQ(messages[0].text, QStringLiteral("По данному запросу ничего не найдено..."));
    EXPECT_EQ(messages[0].kind, BalloonKind::Error);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(centred.empty());
}

TEST_F(PlaceSearchWindow, ARefusedConnectionShowsAnErrorAndTheWindowAgain)
{
    // The probe listens only to learn a free port number and closes at the end of the block, so a
    // connection to that port is then refused.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    // Set after the window was attached and still obeyed, so the address is read for each search
    // and not once at the start.
    qputenv("CORVANE_GEOCODER_URL", QByteArray("http://127.0.0.1:") + QByteArray::number(closedPort));
    ASSERT_TRUE(run(QStringLiteral("x")));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, QStringLiteral("Ошибка!"));
    EXPECT_EQ(messages[0].kind, BalloonKind::Error);
    // The window has to be visible both while the balloon is up and after it.
    EXPECT_TRUE(shownAtMessage && window.isVisible());
    EXPECT_EQ(window.lb->count(), 0);

    // An error status is a failed download too.
    qputenv("CORVANE_GEOCODER_URL", server.url("").toString().toUtf8());
    server.serveStatus("/maps/geo", 500, "oops");
    // Cleared so that the count below belongs to the second search alone.
    messages.clear();
    ASSERT_TRUE(run(QStringLiteral("x")));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, BalloonKind::Error);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(PlaceSearchWindow, AnEmptyTextDoesNothing)
{
    window.edSearch->clear();
    // Both ways to start a search are tried, Enter and the button. run() is not used because it
    // waits for a searchFinished signal.
    emit window.edSearch->returnPressed();
    window.AdvGlowButton1->click();
    // Lets queued events run first, so that a search started by mistake would show in the checks
    // below.
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.searching());
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(window.isVisible());
}

}  // namespace
}  // namespace corvane
