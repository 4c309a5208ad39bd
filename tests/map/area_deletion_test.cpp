// Deleting the cached tiles of an area as the window sees it: what ends it
// before the question, the question with the rectangle and the layers, and
// a run over the checked layers with its count of files to visit, and a
// run stopped by the program's close.
#include "tests/map/mapview_fixture.h"

#include <QFile>

#include "map/area_deletion.h"
#include "map/area_deletion_window.h"
#include "map/projection.h"
#include "platform/worker_call.h"
#include "tests/support/run_events.h"

namespace corvane {
namespace CORVANE_TU {

struct ScriptedDeletionWindow : AreaDeletionWindow {
    QStringList calls;
    bool yes = true;
    std::pair<int, int> last{-1, -1};
    QStringList lines;
    int closeAtFile = 0;         // the file whose report posts the start of the close
    bool closeAtQuestion = false;

    void showTool() override { calls << "tool"; }
    bool confirmed(const QString& title, const QString& text) override
    {
        calls << title + '|' + text;
        if (closeAtQuestion)
            NestedWaits::giveUp();
        return yes;
    }
    void statusLine(const QString& line) override { lines << line; }
    void begin(int total) override { calls << "begin " + QString::number(total); }
    test::PostedEvents* events = nullptr;
    QVector<int> ranAtProgress;  // events run before each visited file's report
    void progress(int done, int total) override
    {
        last = {done, total};
        if (done == closeAtFile)
            QMetaObject::invokeMethod(&context, [] { NestedWaits::giveUp(); }, Qt::QueuedConnection);
        if (events)
            ranAtProgress << events->ranThenPost();
    }
    void end() override { calls << "end"; }
    QObject context;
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

    void TearDown() override { NestedWaits::resume(); }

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

// A close begun by an event that runs after a visited file stops the run
// before the next one: the files visited so far are gone, the rest are
// kept whole, and the log says where it stopped.
TEST_F(AreaDeletionTest, AClosePostedDuringTheRunStopsItBeforeTheNextFile)
{
    struct Case {
        int closeAt;
        int khLeft;
        int ttLeft;
    } cases[] = {{1, 15, 16}, {3, 14, 15}, {6, 13, 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closeAt);
        window.calls.clear();
        window.lines.clear();
        window.closeAtFile = c.closeAt;
        deletion.run(square(), window);
        EXPECT_EQ(window.last, std::make_pair(c.closeAt, 8)) << "no file visited after the close began";
        EXPECT_EQ(filesLeft("kh"), c.khLeft);
        EXPECT_EQ(filesLeft("tt"), c.ttLeft);
        EXPECT_EQ(window.lines,
                  QStringList{QStringLiteral("Удаление растров остановлено: программа закрывается; "
                                             "просмотрено файлов %1 из 8, удалено %1")
                                  .arg(c.closeAt)});
        EXPECT_EQ(window.calls.mid(2), (QStringList{"begin 8", "end"})) << "the window gets its controls back";
        EXPECT_FALSE(deletion.running());
        EXPECT_EQ(NestedWaits::open(), 0);
        NestedWaits::resume();
        // Put the deleted tiles back for the next case.
        for (const char* code : {"kh", "tt"})
            for (int y = kY; y <= kY + 1; ++y)
                for (int x = kX; x <= kX + 1; ++x)
                    writeTile(code, x, y, kZ, test::solidTile(Qt::red));
    }
}

// A close begun while the question was open: nothing is deleted, whatever
// the answer.
TEST_F(AreaDeletionTest, ACloseBegunDuringTheQuestionDeletesNothing)
{
    window.closeAtQuestion = true;
    deletion.run(square(), window);
    EXPECT_EQ(window.calls.size(), 2) << window.calls.join('\n').toStdString();
    EXPECT_EQ(window.last, std::make_pair(-1, -1));
    EXPECT_TRUE(window.lines.isEmpty());
    EXPECT_EQ(filesLeft("kh"), 16);
    EXPECT_EQ(filesLeft("tt"), 16);
}

}  // namespace CORVANE_TU
}  // namespace corvane
