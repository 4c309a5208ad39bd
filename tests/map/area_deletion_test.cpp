// Deleting the cached tiles of an area as the window sees it: what ends it
// before the question, the question with the rectangle and the layers, and
// a run over the checked layers with its count of files to visit.
#include "tests/map/mapview_fixture.h"

#include <QFile>

#include "map/area_deletion.h"
#include "map/area_deletion_window.h"
#include "map/projection.h"
#include "tests/support/run_events.h"

namespace corvane {
namespace CORVANE_TU {

struct ScriptedDeletionWindow : AreaDeletionWindow {
    QStringList calls;
    bool yes = true;
    std::pair<int, int> last{-1, -1};

    void showTool() override { calls << "tool"; }
    bool confirmed(const QString& title, const QString& text) override
    {
        calls << title + '|' + text;
        return yes;
    }
    void begin(int total) override { calls << "begin " + QString::number(total); }
    test::PostedEvents* events = nullptr;
    QVector<int> ranAtProgress;  // events run before each visited file's report
    void progress(int done, int total) override
    {
        last = {done, total};
        if (events)
            ranAtProgress << events->ranThenPost();
    }
    void end() override { calls << "end"; }
};

class AreaDeletionTest : public test::MapViewFixture {
protected:
    static constexpr int kZ = 10;
    static constexpr int kX = 300;
    static constexpr int kY = 160;

    AreaDeletionTest()
    {
        for (const char* code : {"kh", "tt", "mt"})
            for (int y = kY - 1; y <= kY + 2; ++y)
                for (int x = kX - 1; x <= kX + 2; ++x)
                    writeTile(code, x, y, kZ, test::solidTile(Qt::red));
    }
    static LonLat tileCentre(int x, int y)
    {
        LonLat c;
        calc_LonLat(qint64(x) * 256 + 128, qint64(y) * 256 + 128, kZ, 1, c.lon, c.lat);
        return c;
    }
    // Tiles (kX, kY) to (kX + 1, kY + 1) of the Google page, corners in
    // the reverse order.
    AreaDeletionRequest square() const
    {
        AreaDeletionRequest r;
        r.corner1 = tileCentre(kX + 1, kY + 1);
        r.corner2 = tileCentre(kX, kY);
        r.zoom = kZ;
        r.tag = 1;
        r.checkedCodes = {"kh", "tt"};
        return r;
    }
    int filesLeft(const char* code) const
    {
        int n = 0;
        for (int y = kY - 1; y <= kY + 2; ++y)
            for (int x = kX - 1; x <= kX + 2; ++x)
                n += QFile::exists(tilePath(code, x, y, kZ));
        return n;
    }

    AreaDeletion deletion{*renderer, root};
    ScriptedDeletionWindow window;
};

TEST_F(AreaDeletionTest, NoCornerOrNoProviderEndsBeforeTheQuestion)
{
    AreaDeletionRequest r = square();
    r.corner1 = LonLat{};
    deletion.run(r, window);
    EXPECT_TRUE(window.calls.isEmpty());
    r = square();
    r.tag = 99;
    deletion.run(r, window);
    r = square();
    r.zoom = 0;
    deletion.run(r, window);
    EXPECT_EQ(window.calls, (QStringList{"tool", "tool"}));
    EXPECT_EQ(filesLeft("kh"), 16);
}

TEST_F(AreaDeletionTest, ANoKeepsEveryFile)
{
    window.yes = false;
    deletion.run(square(), window);
    EXPECT_EQ(window.calls,
              (QStringList{"tool", QStringLiteral("Вы уверены?|Размер изображения составит512x512 "
                                                  "(2x2x2слоев=8блоков). Приступить к удалению растров?")}));
    EXPECT_EQ(filesLeft("kh"), 16);
    EXPECT_EQ(filesLeft("tt"), 16);
}

TEST_F(AreaDeletionTest, AYesDeletesTheCheckedLayersOverTheRectangle)
{
    deletion.run(square(), window);
    EXPECT_EQ(window.calls.mid(2), (QStringList{"begin 8", "end"}));
    EXPECT_EQ(window.last, std::make_pair(8, 8)) << "every tile of every checked layer visited";
    EXPECT_EQ(filesLeft("kh"), 12);
    EXPECT_EQ(filesLeft("tt"), 12);
    EXPECT_EQ(filesLeft("mt"), 16) << "an unchecked layer is kept";
    for (const char* code : {"kh", "tt"}) {
        EXPECT_FALSE(QFile::exists(tilePath(code, kX, kY, kZ))) << code;
        EXPECT_FALSE(QFile::exists(tilePath(code, kX + 1, kY + 1, kZ))) << code;
        EXPECT_TRUE(QFile::exists(tilePath(code, kX + 2, kY, kZ))) << code;
    }
    EXPECT_EQ(renderer->curZoom, 3) << "the view's zoom is never switched";
    EXPECT_FALSE(deletion.running());
}

// The window stays alive through the run: an event posted at one visited
// file has run by the next.
TEST_F(AreaDeletionTest, EventsRunAfterEveryVisitedFile)
{
    test::PostedEvents events;
    window.events = &events;
    deletion.run(square(), window);
    EXPECT_EQ(window.ranAtProgress, (QVector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(events.ran, 8);
}

}  // namespace CORVANE_TU
}  // namespace corvane
