// Gluing an area of the map into pictures as the window sees it: what is
// asked in which order, what ends the gluing before any file is made, the
// progress of a run and the lines it leaves.
#include "tests/map/mapview_fixture.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include "map/area_gluer.h"
#include "map/projection.h"
#include "tests/support/run_events.h"

namespace corvane {
namespace CORVANE_TU {

// Answers as the test says and keeps a line per call.
struct ScriptedWindow : GlueWindow {
    QStringList calls;
    bool yes = true;
    QString file;
    bool goOnAnswer = true;
    std::vector<int> percents;
    test::PostedEvents* events = nullptr;
    std::vector<int> ranAtTile;  // events run before each tile's percent
    std::vector<int> ranAtGoOn;  // events run before each "go on?"

    void showTool() override { calls << "tool"; }
    void tooLarge() override { calls << "too large"; }
    bool confirmed(const QString& question) override
    {
        calls << "ask " + question;
        return yes;
    }
    QString chooseFile(const QString& folder) override
    {
        calls << "choose " + folder;
        return file;
    }
    void begin(int parts) override { calls << "begin " + QString::number(parts); }
    void tilePercent(int percent) override
    {
        percents.push_back(percent);
        if (events)
            ranAtTile.push_back(events->ranThenPost());
    }
    void partSaved(int k) override
    {
        calls << "part " + QString::number(k);
        if (events)
            events->post();
    }
    bool goOn() override
    {
        if (events)
            ranAtGoOn.push_back(events->ran);
        return goOnAnswer;
    }
    void finished() override { calls << "finished"; }
    void statusLine(const QString& line) override { calls << "line " + line; }
    void failed(const QString& error) override { calls << "failed " + error; }
    void end() override { calls << "end"; }
};

class AreaGluerTest : public test::MapViewFixture {
protected:
    AreaGluerTest()
    {
        settings.baseMapType = 1;
        renderer->curZoom = 5;
    }
    // The area of tiles (2000, 1300) and (2001, 1300) at zoom 12, picked
    // east corner first.
    GlueRequest twoTiles() const
    {
        GlueRequest r;
        calc_LonLat(2001 * 256 + 10, 1300 * 256 + 200, 12, 1, r.corner1.lon, r.corner1.lat);
        calc_LonLat(2000 * 256 + 10, 1300 * 256 + 10, 12, 1, r.corner2.lon, r.corner2.lat);
        r.zoom = 12;
        return r;
    }
    QString pictures() const { return root + "pictures/"; }

    AreaGluer gluer{*renderer, settings, root};
    ScriptedWindow window;
};

TEST_F(AreaGluerTest, NothingIsAskedWithoutBothCorners)
{
    GlueRequest r = twoTiles();
    r.corner2 = LonLat{};
    gluer.glue(r, window);
    r = twoTiles();
    r.corner1.lat = kCornerNotSet;
    gluer.glue(r, window);
    EXPECT_TRUE(window.calls.isEmpty()) << window.calls.join(" / ").toStdString();
}

TEST_F(AreaGluerTest, ANoOrACancelledFileEndsBeforeAnyPicture)
{
    window.yes = false;
    gluer.glue(twoTiles(), window);
    EXPECT_EQ(window.calls,
              (QStringList{"tool", QStringLiteral("ask Размер изображения составит512x256 "
                                                  "(2x1=2блоков). Приступить к склейке растра?")}));

    window.calls.clear();
    window.yes = true;
    window.file.clear();
    gluer.glue(twoTiles(), window);
    ASSERT_EQ(window.calls.size(), 3);
    EXPECT_EQ(window.calls[2], "choose " + pictures());
    EXPECT_TRUE(QDir(pictures()).exists()) << "the dialog starts in the pictures folder";
    EXPECT_TRUE(QDir(pictures()).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(gluer.running());
}

TEST_F(AreaGluerTest, APictureTooLargeForMemoryIsRefusedWithoutTheQuestion)
{
    // 300 x 300 tiles at zoom 17 in one picture; in parts of 400 tiles the
    // question comes.
    GlueRequest r;
    calc_LonLat(qint64(60000) * 256, qint64(40000) * 256, 17, 1, r.corner1.lon, r.corner1.lat);
    calc_LonLat(qint64(60299) * 256, qint64(40299) * 256, 17, 1, r.corner2.lon, r.corner2.lat);
    r.zoom = 17;
    gluer.glue(r, window);
    EXPECT_EQ(window.calls, (QStringList{"tool", "too large"}));
    window.calls.clear();
    window.yes = false;
    r.fragments = true;
    gluer.glue(r, window);
    ASSERT_EQ(window.calls.size(), 2);
    EXPECT_TRUE(window.calls[1].startsWith(QStringLiteral("ask Размер изображения составит76800x76800")))
        << window.calls[1].toStdString();
}

TEST_F(AreaGluerTest, ARunCountsTheTilesOfThePartAndReportsTheFilesWritten)
{
    GlueRequest r = twoTiles();
    r.ozi = true;
    window.file = root + "out/map.jpg";
    QDir().mkpath(root + "out");
    gluer.glue(r, window);
    EXPECT_EQ(window.calls.mid(3),
              (QStringList{"begin 1", "part 1", "finished", "line Записан файл " + root + "out/map.jp1.jpg",
                           "line Записан файл " + root + "out/map.jp1.map", "end"}))
        << window.calls.join(" / ").toStdString();
    EXPECT_EQ(window.percents, (std::vector<int>{50, 100}));
    EXPECT_EQ(QImage(root + "out/map.jp1.jpg").size(), QSize(512, 256));
    EXPECT_EQ(renderer->curZoom, 5) << "the view's zoom is left alone";
    EXPECT_FALSE(gluer.running());
}

TEST_F(AreaGluerTest, AFileThatCannotBeWrittenIsReportedAfterTheRun)
{
    window.file = root + "no such folder/map.jpg";
    gluer.glue(twoTiles(), window);
    const QStringList tail = window.calls.mid(window.calls.indexOf("finished"));
    ASSERT_EQ(tail.size(), 3) << window.calls.join(" / ").toStdString();
    EXPECT_TRUE(tail[1].startsWith("failed ")) << tail[1].toStdString();
    EXPECT_GT(tail[1].size(), QString("failed ").size()) << "the error says what went wrong";
    EXPECT_EQ(tail[2], "end");
    EXPECT_FALSE(gluer.running());
}

// The window stays alive through the run: an event posted at one tile has
// run by the next, and one posted when a part is saved has run before the
// run asks whether to go on (so a "Стоп" clicked meanwhile is heard).
TEST_F(AreaGluerTest, EventsRunAfterEveryTileAndBeforeTheRunAsksToGoOn)
{
    test::PostedEvents events;
    window.events = &events;
    window.file = root + "out/map.jpg";
    QDir().mkpath(root + "out");
    gluer.glue(twoTiles(), window);
    EXPECT_EQ(window.ranAtTile, (std::vector<int>{0, 1}));
    EXPECT_EQ(window.ranAtGoOn, (std::vector<int>{3}));
}

}  // namespace CORVANE_TU
}  // namespace corvane
