// The links window: 34 links for one point, each source on its own grid,
// the server rotation in the fixed order, the copy buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>

#include "map/tile_links.h"
#include "map/url_builders.h"
#include "map/windows/tfmlink.h"
#include "shell/settings.h"

using namespace corvane;

namespace CORVANE_TU {

// Fixture for the links: it needs no server, since the addresses are built and compared but not
// requested.
class TileLinksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Host names without a number, so that any digit after khm or mt in a link was put there
        // by the builder.
        settings.googleSatUrl = QStringLiteral("http://khm.google.com/kh?v=1&x=");
        settings.googleHybridUrl = QStringLiteral("http://mt.google.com/vt?lyrs=h&x=");
        settings.googleMapUrl = QStringLiteral("http://mt.google.com/vt?lyrs=m&x=");
        settings.googleReliefUrl = QStringLiteral("http://mt.google.com/vt?lyrs=p&x=");
    }

    // Looks a link up by the name of its edit box. A missing name is recorded with ADD_FAILURE,
    // because the fatal macros need a void function, and the test goes on with an empty string.
    QString link(const std::vector<TileLink>& links, const char* edit)
    {
        for (const TileLink& l : links)
            if (l.edit == QLatin1String(edit))
                return l.url;
        ADD_FAILURE() << "no link " << edit;
        return {};
    }

    Settings settings;
    // Declared after settings, which it is built from. Tests change settings later and expect the
    // links to follow.
    TileUrlBuilder urls{settings, [](int) { return 0; }};
};

// One point at zoom 17, where the grid has 65536 columns: (37.6173+180)/360*65536 gives column
// 39616 for both projections. The rows differ, 20486 on the sphere and 20544 on the ellipsoid, so
// a source put on the wrong grid is noticed.
TEST_F(TileLinksTest, EveryLineOfTheWindowGetsALinkAndEachGroupUsesItsOwnGrid)
{
    const auto links = buildTileLinks(urls, settings, 37.6173, 55.7558, 17);
    ASSERT_EQ(links.size(), 34u);
    ASSERT_EQ(tileLinkRows().size(), 34u);
    // Goes from the window's rows to the links, so a row without a link is reported by name.
    for (const TileLinkRow& row : tileLinkRows())
        EXPECT_FALSE(link(links, row.edit).isEmpty()) << row.edit;

    // Google: the spherical tile.
    EXPECT_TRUE(link(links, "edLink").endsWith("x=39616&y=20486&z=16&s=Galile")) << link(links, "edLink").toStdString();
    // This link counts its zoom downwards, 18-17 = 1, where the one above has z=16.
    EXPECT_TRUE(link(links, "edLink3").contains("x=39616&y=20486&zoom=1&"));
    EXPECT_TRUE(link(links, "edOSM").contains("x=39616&y=20486&z=16"));
    // Yandex and its people's maps, Kosmosnimki: the ellipsoidal tile.
    EXPECT_TRUE(link(links, "edYandexLink1").endsWith("x=39616&y=20544&z=16"));
    EXPECT_TRUE(link(links, "edYandexLink4").endsWith("x=39616&y=20544&z=16"));
    EXPECT_TRUE(link(links, "edYandexLink6").endsWith("x=39616&y=20544&zoom=16"));
    // Kosmosnimki counts from the centre, rows upwards: 39616-32768, 65536-32768-20544-1.
    EXPECT_TRUE(link(links, "edKsLink1").contains("x=6848&y=12223&z=16"));
}

// One row of the rotation test: the mirror setting and the server numbers expected with it.
struct RotationCase {
    bool googleMirrors;
    // The server number in each of edLink..edLink4 (-1: none), edLink5, edLink6.
    int google[4];
    int wiki;
    int photo;
};

class TileLinksRotation : public TileLinksTest, public ::testing::WithParamInterface<RotationCase> {};

TEST_P(TileLinksRotation, GoogleLinksTakeConsecutiveServersOnlyWithMirrorsOn)
{
    const RotationCase c = GetParam();
    // The setting decides whether edLink to edLink4 carry a number. edLink5 and edLink6 carry one
    // in both cases.
    settings.googleMirrors = c.googleMirrors;
    urls.setMirrorIndex(2);  // one advance before Yandex makes it 3
    const auto links = buildTileLinks(urls, settings, 37.6173, 55.7558, 17);
    const char* edits[4] = {"edLink", "edLink2", "edLink3", "edLink4"};
    const char* hosts[4] = {"http://khm", "http://mt", "http://mt", "http://mt"};
    for (int i = 0; i < 4; ++i) {
        const QString expected = c.google[i] < 0
                                     ? QString::fromLatin1(hosts[i]) + QLatin1String(".google.com/")
                                     : QString::fromLatin1(hosts[i]) + QString::number(c.google[i])
                                           + QLatin1String(".google.com/");
        EXPECT_TRUE(link(links, edits[i]).startsWith(expected))
            << edits[i] << ' ' << link(links, edits[i]).toStdString();
    }
    EXPECT_TRUE(link(links, "edLink5").startsWith(QStringLiteral("http://mt%1.google.com/").arg(c.wiki)))
        << link(links, "edLink5").toStdString();
    EXPECT_TRUE(link(links, "edLink6").startsWith(QStringLiteral("http://mt%1.google.com/").arg(c.photo)))
        << link(links, "edLink6").toStdString();
    EXPECT_TRUE(link(links, "edLink7").contains("BBOX=37.61"));
}

// From index 3 the four links take 3, 0, 1 and 2, wrapping after 3, and the next two take 3 and 0
// again. With mirrors off those last two stay the same.
INSTANTIATE_TEST_SUITE_P(Mirrors, TileLinksRotation,
                         ::testing::Values(RotationCase{true, {3, 0, 1, 2}, 3, 0},
                                           RotationCase{false, {-1, -1, -1, -1}, 3, 0}));

// Boxes and buttons are found by object name, so renaming one in the window breaks this test. The
// numbers do not run in step: TeButton10 copies edKsLink2 and AdvGlowButton1 copies edWiki3.
TEST_F(TileLinksTest, TheWindowShowsTheLinksAndACopyButtonPutsItsEditOnTheClipboard)
{
    TfmLink window;
    window.setLinks(buildTileLinks(urls, settings, 37.6173, 55.7558, 17));
    QLineEdit* ks = window.findChild<QLineEdit*>(QStringLiteral("edKsLink2"));
    ASSERT_NE(ks, nullptr);
    EXPECT_TRUE(ks->isReadOnly());
    EXPECT_TRUE(ks->text().contains("x=6848&y=12223"));
    EXPECT_FALSE(window.findChild<QLineEdit*>(QStringLiteral("edOSM3"))->isReadOnly());
    auto* copy = window.findChild<QPushButton*>(QStringLiteral("TeButton10"));
    ASSERT_NE(copy, nullptr);
    // Known text first, so that the comparison after the click shows the button's work and not
    // what an earlier test left there.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    copy->click();
    EXPECT_EQ(QApplication::clipboard()->text(), ks->text());
    window.findChild<QPushButton*>(QStringLiteral("AdvGlowButton1"))->click();
    EXPECT_EQ(QApplication::clipboard()->text(), window.edit(QStringLiteral("edWiki3"))->text());
}

}  // namespace
