/*
 * Compares cache names and download addresses of map tiles with exact expected strings, then
 * checks the two tables that describe the tile sources. The tests go from small to large: first
 * the key of one tile, then one address per building rule, then the server number that some rules
 * write into the host. The last tests tie these together, since a source row carries a code, a
 * pointer to a settings field and a rule, and tileUrl must join the three correctly. A builder has
 * state of its own, the current server number, and reads the settings while it builds, so the
 * order of calls matters.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "map/tile_names.h"
#include "map/tile_sources.h"
#include "map/url_builders.h"

using namespace corvane;

namespace CORVANE_TU {

// A random source that hands out a fixed value and records the bounds it
// was asked for.
struct FixedRandom {
    // Handed out whatever the bound is, so a test has to pick a value below each bound it expects:
    // 2 fits both the 6 and the 3 of the rule test.
    int value = 0;
    QList<int> bounds;
    // The returned function holds a pointer to this object, so the object must stay in place and
    // outlive any builder that was given the function.
    RandomBounded fn()
    {
        return [this](int bound) {
            bounds.append(bound);
            return value;
        };
    }
};

TEST(TileNames, QuadTreeKeys)
{
    // The name starts with "t" and gets one letter per bit pair of column and row, highest bit
    // first: q is (0,0), r is (1,0), s is (1,1), t is (0,1). At zoom 12 that is 11 bits: 1234
    // starts 1,0,0 and 567 starts 0,1,0, which gives r, t, q after the leading t.
    EXPECT_EQ(GetBlockName(1234, 567, 12), "trtqrrtsqtst");
    // Zoom 3 has 4 columns, so column -1 becomes 3. The bits of (3, 1) are (1,0) and (1,1), hence
    // "r" and "s".
    EXPECT_EQ(GetBlockName(-1, 1, 3), "trs");
    EXPECT_EQ(GetBlockName(-1, 1, 3), GetBlockName(3, 1, 3));  // columns wrap around the world
    EXPECT_EQ(GetBlockName(0, 0, 1), "t");
    EXPECT_EQ(GetBlockName(0, 0, 2), "tq");
    EXPECT_EQ(GetBlockName(1, 0, 2), "tr");
    EXPECT_EQ(GetBlockName(0, 1, 2), "tt");
    EXPECT_EQ(GetBlockName(1, 1, 2), "ts");
    // One leading letter plus 16 for the bits: the length of the name equals the zoom.
    EXPECT_EQ(GetBlockName(77, 12, 17).size(), 17);
}

TEST(TileNames, XYNamesKeepTheColumnAsItIs)
{
    // There is no zoom in this name, so equal columns and rows of different zooms share it, and
    // the zoom has to be kept elsewhere, such as in the folder.
    EXPECT_EQ(GetBlockNameYandex(1234, 567), "x1234y567");
    EXPECT_EQ(GetBlockNameYandex(-1, 1), "x-1y1");
}

TEST(TileNames, BingAndMultimapKeys)
{
    // The same bit pairs as the letter names, written as column bit plus twice the row bit, and
    // without a leading character. The key therefore has zoom - 1 digits and is empty at zoom 1.
    EXPECT_EQ(bingQuadKey(1234, 567, 12), "12011230232");
    EXPECT_EQ(bingQuadKey(0, 0, 1), "");
    // 5 is 101 and 3 is 011, so the pairs (1,0), (0,1), (1,1) give 1, 2, 3.
    EXPECT_EQ(bingQuadKey(5, 3, 4), "123");
    // 13 digits at zoom 14: six, "/", six, "/", one.
    const QString mm = multimapQuadKey(9876, 5432, 14);
    EXPECT_EQ(mm.size(), 15);
    // The later slash goes in first. Inserting at 6 first would move the remaining digits by one,
    // and position 12 would then fall a digit too early.
    EXPECT_EQ(mm, bingQuadKey(9876, 5432, 14).insert(12, '/').insert(6, '/'));
    EXPECT_EQ(multimapQuadKey(5, 3, 4), "123");
    EXPECT_EQ(multimapQuadKey(1234, 567, 13).count('/'), 1);  // 12 digits: no trailing "/"
}

TEST(TileUrls, GalileoLetters)
{
    // The numbers beside these lines are 3 * x + y. Its remainder by 8 is how many letters of
    // "Galileo" are taken, so 7 gives the whole word. In C++ the remainder of a negative number is
    // not positive, and a negative count must give no letters.
    EXPECT_EQ(galileoPart(0, 0), "");         // 0
    EXPECT_EQ(galileoPart(2, 1), "Galileo");  // 7
    EXPECT_EQ(galileoPart(5, 3), "Ga");       // 18 mod 8 = 2
    EXPECT_EQ(galileoPart(-1, 0), "");        // -3: negative remainder
}

TEST(TileUrls, OneRowPerRule)
{
    Settings s;
    // With this switch off the Google style hosts keep their names, so those rows show the query
    // part alone. The Yandex switch is on so that the y1 row also shows its two-digit server
    // number.
    s.googleMirrors = false;
    s.yandexMirrors = true;
    s.googleSatUrl = "http://kh.test/kh?x=";
    s.googleHybridUrl = "http://mt.test/vt?x=";
    s.wikipediaLayerUrl = "http://mt.test/mapslt?x=";
    s.photoLayerUrl = "mapslt?x=";  // without "." the number goes in front
    s.yandexSatUrl = "http://sat.test/tiles?x=";
    s.peopleMapUrl = "http://p.test/?l=wmap&x=";
    s.peopleVectorUrl = "http://n.test/get.xml?Z=1&x=";
    s.yahooSatUrl = "http://y.test/ximg?x=";
    s.kosmosnimkiSatUrl = "http://k.test/ts?x=";
    s.mailRuSatUrl = "http://m.test/ts?x=";
    s.mailRuMapUrl = "http://t0.test/tiles/";
    s.virtualEarthSatUrl = "http://a0.test/tiles/a";
    s.multimapUrl = "http://mc.test/ptiles/map/";
    s.gurtamUrl = "http://g.test/map?&x=";
    s.navitelUrl = "http://n.test/navitms.fcgi?t=";
    s.reliefUrl = "http://r.test/layer/relief//z";
    s.wikimapiaMapUrl = "http://i.wikimapia.test/?lng=1&";
    s.wikimapiaHybridUrl = "http://i.wikimapia.test/?";
    s.wikimapiaVectorUrl = "http://w.test/d?BBOX=";
    s.osmMapsurferUrl = "http://os.test/Tiles/tile";
    s.osmCycleUrl = "http://a.tile.test/cycle";
    s.osmMapnikUrl = "http://tile.test/";
    s.eAtlasUrl = "http://ea.test/map.aspx?mn=";
    s.teleAtlasUrl = "http://te.test/wms?BBOX=";

    FixedRandom rnd;
    // Read as a digit by m2, which gives host t2, and as an index into a, b, c by o2, which gives
    // host c.
    rnd.value = 2;
    TileUrlBuilder b(s, rnd.fn());

    // The addresses are built while the array is being filled, from top to bottom, so the random
    // draws happen in row order: m2 before o2. Moving these rows changes the recorded bounds. Some
    // values to follow for tile (5, 3): the Google and gu zoom is 18 - 4 = 14, the yahoo row is 4
    // - 1 - 3 = 0, m2 has 5 - 8 = -3 and 8 - 1 - 3 = 4, and the w1 server is 5 mod 4 plus 4 * (3
    // mod 4) = 13.
    struct Row {
        // Printed when a row fails, as the loop would otherwise not tell which rule was wrong.
        const char* rule;
        QString url;
        QString expected;
    };
    // Tile (5, 3) at zoom 4 unless told: W = 8, H = 4.
    const Row rows[] = {
        {"kh", b.get_google1_link(s.googleSatUrl, 5, 3, 4), "http://kh.test/kh?x=5&y=3&z=3&s=Ga"},
        {"tt/mt/pt", b.get_google2_link(s.googleHybridUrl, 5, 3, 4),
         "http://mt.test/vt?x=5&y=3&zoom=14&s=Ga"},
        {"Google map at z18 and z19", b.get_google2_link(s.googleHybridUrl, 1, 2, 18)
                                          + b.get_google2_link(s.googleHybridUrl, 1, 2, 19),
         "http://mt.test/vt?x=1&y=2&zoom=0&s=Galilhttp://mt.test/vt?x=1&y=2&zoom=-1&s=Galil"},
        {"y1 (server 01)", b.get_yandex_link(s.yandexSatUrl, 5, 3, 4),
         "http://sat01.test/tiles?x=5&y=3&z=3"},
        {"y4/y5", b.get_people_link(s.peopleMapUrl, 5, 3, 4), "http://p.test/?l=wmap&x=5&y=3&z=3"},
        {"y6", b.get_people_vector_link(s.peopleVectorUrl, 5, 3, 4),
         "http://n.test/get.xml?zoom=1&x=5&y=3&zoom=3"},
        {"ys/yh/ym", b.get_yahoo_link(s.yahooSatUrl, 5, 3, 4), "http://y.test/ximg?x=5&y=0&z=4"},
        {"ys at z1", b.get_yahoo_link(s.yahooSatUrl, 0, 0, 1), "http://y.test/ximg?x=0&y=-1&z=1"},
        {"k1/k2", b.get_ks_link(s.kosmosnimkiSatUrl, 5, 3, 4), "http://k.test/ts?x=1&y=0&z=3"},
        {"k1 at z1", b.get_ks_link(s.kosmosnimkiSatUrl, 0, 0, 1), "http://k.test/ts?x=0&y=0&z=0"},
        {"m1", b.get_mail_link(s.mailRuSatUrl, 5, 3, 4), "http://m.test/ts?x=1&y=0&z=3"},
        {"m2 (random server digit)", b.get_mail_link2(s.mailRuMapUrl, 5, 3, 4),
         "http://t2.test/tiles/3/-3/4.png"},
        {"v1/v2", b.get_ve_link(s.virtualEarthSatUrl, 5, 3, 4), "http://a0.test/tiles/a123.jpeg?g=72"},
        {"v1 at z1", b.get_ve_link(s.virtualEarthSatUrl, 0, 0, 1), "http://a0.test/tiles/a.jpeg?g=72"},
        {"mm up to z6", b.get_mm_link(s.multimapUrl, 5, 3, 4),
         "http://mc.test/ptiles/map/mi915/4/123.png"},
        {"mm from z7", b.get_mm_link(s.multimapUrl, 0, 0, 7),
         "http://mc.test/ptiles/map/mi917/7/000000.png"},
        {"gu", b.get_gurtam_link(s.gurtamUrl, 5, 3, 4), "http://g.test/map?&x=5&y=3&zoom=14"},
        {"in", b.get_ingit_link(s.navitelUrl, 5, 0, 2),
         "http://n.test/navitms.fcgi?t=00000005,00000001,01"},
        {"rl", b.get_relfree_link(s.reliefUrl, 5, 3, 4),
         "http://r.test/layer/relief//z3/row3/3_5-3.jpg"},
        {"w1 (server before the 9th character)", b.get_wiki1_link(s.wikimapiaMapUrl, 5, 3, 4),
         "http://i13.wikimapia.test/?lng=1&x=5&y=3&zoom=3"},
        {"w2", b.get_wiki2_link(s.wikimapiaHybridUrl, 4, 0, 4),
         "http://i0.wikimapia.test/?x=4&y=0&zoom=3&r=764397&type=hybrid&lng=1"},
        {"w3", b.get_wiki_vector_link(s.wikimapiaVectorUrl, 309, 160, 10),
         "http://w.test/d?BBOX=37.265625000,55.379110448,37.968750000,55.776573018"},
        {"os", b.get_osm_link(s.osmMapsurferUrl, 5, 3, 4), "http://os.test/Tiles/tilex=5&y=3&z=3"},
        {"o2 (random server letter)", b.get_osm2_link(s.osmCycleUrl, 5, 3, 4),
         "http://c.tile.test/cycle/3/5/3.png"},
        {"o3", b.get_osm3_link(s.osmMapnikUrl, 5, 3, 4), "http://tile.test//3/5/3.png"},
        {"te", b.get_tele_link(0, 0, 1),
         "http://te.test/wms?BBOX=-20037508.3427892,-20037508.3427892,20037508.3427892,"
         "20037508.3427892"},
        {"ea", b.get_eatlas_link(s.eAtlasUrl, 2475, 1283, 13),
         "http://ea.test/map.aspx?mn=Msk&cx=4182636&cy=7479212&zm=9784"},
        {"ph xml", b.photoXmlUrl(0, 0, 1), s.panoramioKmlUrl
                                               + "-180.000000000,-85.051128779,180.000000000,"
                                                 "85.051128779"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.url, r.expected) << r.rule;
    // m2 draws a digit 0..5, o2 a letter a..c.
    EXPECT_EQ(rnd.bounds, (QList<int>{6, 3}));
}

TEST(TileUrls, ServerNumbers)
{
    Settings s;
    s.googleMirrors = false;
    s.yandexMirrors = false;
    TileUrlBuilder b(s, systemRandom());
    const QString g = "http://khm.test/kh?x=";

    EXPECT_EQ(b.lnk_to_mirror(g, 0, false, false), g);  // switch off, not forced
    // The third argument forces a number even with the switch off. It goes directly before the
    // first dot of the address, here with the starting index 0.
    EXPECT_EQ(b.lnk_to_mirror(g, 0, true, false), "http://khm0.test/kh?x=");
    // Without a dot there is no place for the number, so even a forced call returns the text as it
    // came.
    EXPECT_EQ(b.lnk_to_mirror("no-dot", 0, true, false), "no-dot");
    // Changed after the builder was made and still effective in the next call: the builder looks
    // at this settings object itself, which therefore has to outlive it.
    s.googleMirrors = true;
    b.setMirrorIndex(2);
    EXPECT_EQ(b.get_google1_link(g, 0, 0, 1), "http://khm2.test/kh?x=0&y=0&z=0&s=");
    // The index is already 2 here, but the Yandex switch is still off and nothing is forced, so no
    // number appears. The same call after the switch is turned on writes 03, the index plus one in
    // two digits.
    EXPECT_EQ(b.lnk_to_mirror_yandex("http://vec.test/", 1, false, true), "http://vec.test/");
    s.yandexMirrors = true;
    EXPECT_EQ(b.lnk_to_mirror_yandex("http://vec.test/", 1, false, true), "http://vec03.test/");
    EXPECT_EQ(b.mirrorIndex(), 2);  // building does not advance it

    QList<int> seen;
    // The index is read before each step, so the first value is the 2 set above. Five readings are
    // enough to pass the end: after 3 comes 0, which makes four servers.
    for (int i = 0; i < 5; ++i) {
        seen.append(b.mirrorIndex());
        b.inc_mirror();
    }
    EXPECT_EQ(seen, (QList<int>{2, 3, 0, 1, 2}));
}

TEST(TileUrls, WikipediaAndPhotoAdvanceTheServerNumber)
{
    Settings s;
    TileUrlBuilder b(s, systemRandom());
    // Starting at the last index makes the first call wrap: the three calls that follow use 3, 0
    // and 1.
    b.setMirrorIndex(3);
    EXPECT_EQ(b.get_wiki_link("http://mt.test/mapslt?x=", 5, 3, 4),
              "http://mt3.test/mapslt?x=5&y=3&z=3&w=256&h=256");
    EXPECT_EQ(b.get_photo_link("http://mt.test/p?x=", 5, 3, 4),
              "http://mt0.test/p?x=5&y=3&z=3&w=256&h=256");
    // This rule differs from lnk_to_mirror for a template without a dot: the number is put in
    // front instead of being left out.
    EXPECT_EQ(b.get_photo_link("p?x=", 0, 0, 1), "1p?x=0&y=0&z=0&w=256&h=256");
    // Three addresses were built from index 3, so it went 3, 0, 1, 2. Unlike the other rules
    // tested for this, these two move the index themselves, and a repeated call gives another
    // host.
    EXPECT_EQ(b.mirrorIndex(), 2);
    EXPECT_EQ(b.get_wiki_link("http://localhost/mapslt?x=", 5, 3, 4), "");  // no "."
}

TEST(TileUrls, EAtlasRegions)
{
    // The last number matches the side of a tile on the projected grid: the world is 2 *
    // 20037508.34 wide, and divided by the 4096 columns of zoom 13 that is about 9784.
    EXPECT_EQ(eAtlasRegionAndCentre(2475, 1283, 13), "Msk&cx=4182636&cy=7479212&zm=9784");
    // Below zoom 13 always the European part; from 13 on the region of the
    // tile scaled back to zoom 13 (4950 / 2 = 2475, 2566 / 2 = 1283).
    EXPECT_TRUE(eAtlasRegionAndCentre(1237, 641, 12).startsWith("RusEur&"));
    EXPECT_TRUE(eAtlasRegionAndCentre(4950, 2566, 14).startsWith("Msk&"));
    EXPECT_TRUE(eAtlasRegionAndCentre(2736, 1260, 13).startsWith("Ekat&"));
    // Four columns east of the Msk tile, in the same row, no smaller region applies. The European
    // part is thus also the fallback at zoom 13, not only the answer below it.
    EXPECT_TRUE(eAtlasRegionAndCentre(2479, 1283, 13).startsWith("RusEur&"));
}

TEST(TileUrls, BoundingBoxFollowsTheSphericalGridWhateverTheBase)
{
    Settings s;
    s.wikimapiaVectorUrl = "B=";
    TileUrlBuilder b(s, systemRandom());
    // Both calls ask for the same tile and only this setting changes in between. If the box were
    // computed with the current base map, its latitudes would move with type 6 and the two strings
    // would differ.
    s.baseMapType = 1;
    const QString spherical = b.get_wiki_vector_link(s.wikimapiaVectorUrl, 309, 160, 10);
    s.baseMapType = 6;  // an ellipsoidal base map
    EXPECT_EQ(b.get_wiki_vector_link(s.wikimapiaVectorUrl, 309, 160, 10), spherical);
}

TEST(TileSources, Catalogue)
{
    EXPECT_EQ(baseMapSources().size(), 16u);
    EXPECT_EQ(overlaySources().size(), 18u);
    // The set drops duplicates, so reaching 16 + 18 = 34 proves that no code occurs twice, neither
    // within one table nor across both.
    QSet<QString> codes;
    for (const auto* table : {&baseMapSources(), &overlaySources()})
        for (const TileSource& t : *table)
            codes.insert(t.codeText());
    EXPECT_EQ(codes.size(), 34);
    // Compared as whole sets, so a source without a cache folder fails just as a folder without a
    // source does. The two iterators must come from one container, so the function has to return
    // the same one on both calls.
    EXPECT_EQ(QSet<QString>(cacheFolderCodes().begin(), cacheFolderCodes().end()), codes);

    // Sixteen types for the sixteen base rows, so each type listed here has a row. The numbers are
    // not continuous: 2 to 5 are a gap, and the lookup answers null there as it does outside the
    // range.
    for (int type : {1, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}) {
        const TileSource* t = baseMapByType(type);
        ASSERT_NE(t, nullptr) << type;
        // Checked as an equivalence, so a base map wrongly given kind 2 fails as well as one that
        // lacks it.
        EXPECT_EQ(t->kind == 2, type == 6 || type == 8 || type == 10 || type == 12) << type;
    }
    for (int type : {0, 2, 3, 4, 5, 21})
        EXPECT_EQ(baseMapByType(type), nullptr) << type;

    EXPECT_EQ(tileSourceByCode(u"ea")->extensionText(), "gif");
    EXPECT_EQ(tileSourceByCode(u"w3")->extensionText(), "xml");
    EXPECT_EQ(tileSourceByCode(u"y6")->extensionText(), "xml");
    EXPECT_EQ(tileSourceByCode(u"pt")->extensionText(), "jpg");
    EXPECT_EQ(tileSourceByCode(u"y5")->kind, 2);
    EXPECT_EQ(tileSourceByCode(u"wi")->naming, TileNaming::QuadTree);
    EXPECT_EQ(tileSourceByCode(u"w2")->naming, TileNaming::XY);
    EXPECT_EQ(tileSourceByCode(u"zz"), nullptr);
    // Same tile, two names: tileName picks the form from the naming field of the source, not from
    // the caller.
    EXPECT_EQ(tileName(*tileSourceByCode(u"kh"), 1234, 567, 12), "trtqrrtsqtst");
    EXPECT_EQ(tileName(*tileSourceByCode(u"y1"), 1234, 567, 12), "x1234y567");
}

TEST(TileSources, LayerSwitches)
{
    Settings s;
    // A base map is on when its type is the chosen one, and 19 belongs to o3, so kh must be off.
    // Overlays go by a switch of their own, whatever the base map is.
    s.baseMapType = 19;
    s.yandexMapLayer = true;
    EXPECT_TRUE(tileLayerOn(*tileSourceByCode(u"o3"), s));
    EXPECT_FALSE(tileLayerOn(*tileSourceByCode(u"kh"), s));
    EXPECT_TRUE(tileLayerOn(*tileSourceByCode(u"y3"), s));
    EXPECT_FALSE(tileLayerOn(*tileSourceByCode(u"y2"), s));
}

TEST(TileSources, EverySourceUsesItsOwnTemplate)
{
    // Each template gets a host naming its code; the URL of every source
    // must carry its own code's host (catches a source wired to the wrong
    // settings field).
    Settings s;
    s.googleMirrors = false;
    s.yandexMirrors = false;
    // Fields are filled in a full pass before any address is built. If two sources pointed to one
    // field, the later one would overwrite it and the earlier source would then show a foreign
    // code below.
    for (const auto* table : {&baseMapSources(), &overlaySources()})
        for (const TileSource& t : *table)
            if (t.url)
                s.*t.url = "http://" + t.codeText() + "host.test/" + t.codeText() + "/path?x=";
    TileUrlBuilder b(s, [](int) { return 0; });
    for (const auto* table : {&baseMapSources(), &overlaySources()}) {
        for (const TileSource& t : *table) {
            const QString url = b.tileUrl(t, 5, 3, 12);
            // A source without a rule has nothing to download, and callers get an empty address
            // for it rather than a bare template.
            if (!t.rule) {
                EXPECT_TRUE(url.isEmpty()) << t.code;
                continue;
            }
            // The character rules overwrite or insert at fixed places; the
            // path still names the code.
            EXPECT_TRUE(url.contains("/" + t.codeText() + "/path?x=")) << t.code << " " << url.toStdString();
        }
    }
}

TEST(TileSources, EverySourceBuildsItsUrlByItsOwnRule)
{
    // The rule each row carries, against the builder method it must use
    // (catches a row given a neighbour's rule).
    using Method = QString (*)(TileUrlBuilder& b, const QString& t, int x, int y, int z);
    struct Row {
        const char* codes;
        // A plain function pointer, which works because the lambdas capture nothing. The one for
        // te ignores the template, as that method takes only the tile.
        Method expected;
    };
    const Row rows[] = {
        {"kh", [](TileUrlBuilder& b, const QString& t, int x, int y, int z) { return b.get_google1_link(t, x, y, z); }},
        {"tt mt pt", [](TileUrlBuilder& b, const QString& t, int x, int y, int z) { return b.get_google2_link(t, x, y, z); }},
        {"wi", [](TileUrlBuilder& b, const QString& t, int x, int y, int z) { return b.get_wiki_link(t, x, y, z); }},
        {"ph", [](TileUrlBuilder& b, const QString& t, int x, int y, int z) { return b.get_photo_link(t, x, y, z); }},
        {"y1 y2 y3", [](TileUrlBuilder& b, const QString& t, int x, int y, int z) { return b.get_yandex_link(t, x, y, z); }},
        {"y4 y5", [](TileUrlBuilder& b, const QString& t, int x, int y, int z) { return b.get_people_link(t, x, y, z); }},
        {"y6", [](TileUrlBuilder& b, const QString& t, int x, int y, int z) { return b.get_people_vector_link(t, x, y, z); }},
        {"ys yh ym", [](TileUrlBuilder& b, const QString& t, int x, int y, int z) { return b.get_yahoo_link(t, x, y, z); }},
        {"k1 k2", [](TileUrlBuilder& b, const QString& t, int x, int y, int z) { return b.get_ks_link(t, x, y, z); }},
        {"m1", [](TileUrlBuilder& b, const QString& t, int x, int y, int z) { return b.get_mail_link(t, x, y, z); }},
        {"m2", [](TileUrlBuilder& b, const QString& t, int x, int y, int z) { return b.get_mail_link2(t, x, y, z); }},
        {"v1 v2", [](TileUrlBuilder& b, const QString& t, int x, int y, int z) { return b.get_ve_link(t, x, y, z); }},
        {"mm", [](TileUrlBuilder& b, const QString& t, int x, int y, int z) { return b.get_mm_link(t, x, y, z); }},
        {"gu", [](TileUrlBuilder& b, const QString& t, int x, int y, int z) { return b.get_gurtam_link(t, x, y, z); }},
        {"in", [](TileUrlBuilder& b, const QString& t, int x, int y, int z) { return b.get_ingit_link(t, x, y, z); }},
        {"rl", [](TileUrlBuilder& b, const QString& t, int x, int y, int z) { return b.get_relfree_link(t, x, y, z); }},
        {"w1", [](TileUrlBuilder& b, const QString& t, int x, int y, int z) { return b.get_wiki1_link(t, x, y, z); }},
        {"w2", [](TileUrlBuilder& b, const QString& t, int x, int y, int z) { return b.get_wiki2_link(t, x, y, z); }},
        {"w3", [](TileUrlBuilder& b, const QString& t, int x, int y, int z) { return b.get_wiki_vector_link(t, x, y, z); }},
        {"os", [](TileUrlBuilder& b, const QString& t, int x, int y, int z) { return b.get_osm_link(t, x, y, z); }},
        {"o2", [](TileUrlBuilder& b, const QString& t, int x, int y, int z) { return b.get_osm2_link(t, x, y, z); }},
        {"o3", [](TileUrlBuilder& b, const QString& t, int x, int y, int z) { return b.get_osm3_link(t, x, y, z); }},
        {"te", [](TileUrlBuilder& b, const QString&, int x, int y, int z) { return b.get_tele_link(x, y, z); }},
        {"ea", [](TileUrlBuilder& b, const QString& t, int x, int y, int z) { return b.get_eatlas_link(t, x, y, z); }},
    };
    // One template shape that every rule changes in its own way.
    Settings s;
    // Both switches on, so that a rule which numbers its host cannot be mistaken for one that
    // leaves it alone.
    s.googleMirrors = s.yandexMirrors = true;
    for (const auto* table : {&baseMapSources(), &overlaySources()})
        for (const TileSource& t : *table)
            if (t.url)
                s.*t.url = QStringLiteral("http://host.test/a?b=c&x=");
    QSet<QString> seen;
    for (const Row& r : rows) {
        for (const QString& code : QString::fromLatin1(r.codes).split(' ')) {
            const TileSource* source = tileSourceByCode(code);
            // These two stop the test, because the pointer and its url member are used further
            // down.
            ASSERT_NE(source, nullptr) << code.toStdString();
            ASSERT_NE(source->rule, nullptr) << code.toStdString();
            seen << code;
            // Tiles at zoom 7 and 15, with the same server number and draws.
            for (const QPoint tile : {QPoint(70, 41), QPoint(19805, 10244)}) {
                // The column tells the two tiles apart: 70 goes with zoom 7 and 19805 with zoom
                // 15, which reaches both sides of the rules that change with the zoom.
                const int z = tile.x() < 100 ? 7 : 15;
                // Two builders, since wi and ph advance the server number: with a single one, the
                // second address would get the next server and never match. The draw is the
                // largest one allowed, the same for both.
                TileUrlBuilder a(s, [](int bound) { return bound - 1; });
                TileUrlBuilder b(s, [](int bound) { return bound - 1; });
                a.setMirrorIndex(2);
                b.setMirrorIndex(2);
                EXPECT_EQ(a.tileUrl(*source, tile.x(), tile.y(), z),
                          r.expected(b, s.*source->url, tile.x(), tile.y(), z))
                    << code.toStdString();
            }
        }
    }
    const TileSource* us = tileSourceByCode("us");
    ASSERT_NE(us, nullptr);
    EXPECT_EQ(us->rule, nullptr);
    // All sources but "us" must have been seen, so a source added to a table without a row here
    // makes this fail.
    EXPECT_EQ(seen.size(), int(baseMapSources().size() + overlaySources().size()) - 1);
}

}  // namespace
