// A database made at the first start is offered what a database made on the
// options page is offered: the demonstration data of the start data file,
// the settlements directory that ships with the program and the map files
// of "cards/", each as that creation asks; what is refused stays out, and
// the next start on the same database asks nothing again.
#include "app/bookmarks_wiring.h"
#include "app/routes_wiring.h"
#include "data/db_create.h"
#include "data/first_run.h"
#include "geo/bookmark_store.h"
#include "geo/bookmarks.h"
#include "geo/laid_routes.h"
#include "geo/primitive_groups.h"
#include "geo/route_store.h"
#include "geo/kvq_file.h"
#include "geo/windows/routes_editor.h"
#include "geo/windows/tfmimportcards.h"
#include "shell/language.h"
#include "shell/settings.h"
#include "shell/settings_store.h"
#include "tests/app/wired_run.h"
#include "tests/support/run_events.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>
#include <QTreeWidget>

#include <set>

namespace corvane {
namespace CORVANE_TU {

constexpr int kDemoText = 1126;
constexpr int kSettlementsText = 1129;

class FirstStartContents : public test::ProgramDatabaseTest {
protected:
    FirstStartContents() : ProgramDatabaseTest(QStringLiteral("fsc")) {}

    // The start data file with one demonstration row after the settings
    // rows, and one map file in "cards/".
    void SetUp() override
    {
        ProgramDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        QStringList lines = settingsStartDataLines(Settings{});
        lines << QStringLiteral("INSERT INTO bookmarks (b_name) VALUES (\"Демо\");");
        QString error;
        ASSERT_TRUE(writeStartDataFile(appDir() + QStringLiteral("sql/startdata.sql"), lines, &error))
            << error.toStdString();
        ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("cards")));
        KvqMap map;
        KvqGroup g;
        g.name = QStringLiteral("Город");
        Primitive p;
        p.object_type = 2;
        p.vertices = {{37.5, 55.75}, {37.625, 55.75}};
        g.primitives = {p};
        map.groups = {g};
        ASSERT_TRUE(writeKvqFile(home.filePath(QStringLiteral("cards/a.kvq")), map, &error)) << error.toStdString();
    }

    // One start with these answers; the map files dialog, when it shows, is
    // answered OK with its file ticked. The counts are read before the run
    // ends.
    struct Outcome {
        QStringList asked;
        bool cardsOffered = false;
        int settlements = -1;
        int bookmarks = -1;
        int primitives = -1;
    };
    Outcome start(int demo, int settlements)
    {
        Outcome out;
        QTimer cardsAnswer;
        test::WiredRun run(server, [&](test::WiredRun& r) {
            r.app.balloon.setTestHook([&out, demo, settlements](const BalloonMessage& m) {
                if (m.buttons == BalloonButtons::YesNo)
                    out.asked << m.text;
                if (m.text == restr(kDemoText))
                    return demo;
                if (m.text == restr(kSettlementsText))
                    return settlements;
                return test::okOrYes(m);
            });
        }, [&](test::WiredRun& r) {
            auto* cards = r.app.window<TfmImportCards>(u"fmImportCards");
            cardsAnswer.setInterval(20);
            QObject::connect(&cardsAnswer, &QTimer::timeout, [&out, cards, &cardsAnswer] {
                if (!cards || !cards->isVisible())
                    return;
                cardsAnswer.stop();
                out.cardsOffered = cards->lbOld->topLevelItemCount() == 1;
                cards->buttons->button(QDialogButtonBox::Ok)->click();
            });
            cardsAnswer.start();
        });
        EXPECT_TRUE(run.started());
        const auto count = [&run](const char* sql) {
            QSqlQuery q(run.db());
            return q.exec(QString::fromUtf8(sql)) && q.next() ? q.value(0).toInt() : -1;
        };
        out.settlements = count("SELECT COUNT(*) FROM sdir_settlements");
        out.bookmarks = count("SELECT COUNT(*) FROM bookmarks");
        out.primitives = count("SELECT COUNT(*) FROM primitives");
        return out;
    }
};

TEST_F(FirstStartContents, TheNewDatabaseIsOfferedTheSettlementsTheDemoDataAndTheMapFiles)
{
    const Outcome first = start(MessageBalloon::Yes, MessageBalloon::Yes);
    EXPECT_TRUE(first.asked.contains(restr(kDemoText))) << first.asked.join(u'\n').toStdString();
    EXPECT_TRUE(first.asked.contains(restr(kSettlementsText))) << first.asked.join(u'\n').toStdString();
    EXPECT_GT(first.settlements, 20) << "the settlements directory that ships";
    EXPECT_EQ(first.bookmarks, 1) << "the demonstration row of the start data file";
    EXPECT_TRUE(first.cardsOffered);
    EXPECT_EQ(first.primitives, 1) << "the map file ticked in the dialog";

    // The database is there now: the next start offers nothing and keeps
    // what the first one loaded.
    const Outcome again = start(MessageBalloon::Yes, MessageBalloon::Yes);
    EXPECT_TRUE(again.asked.isEmpty()) << again.asked.join(u'\n').toStdString();
    EXPECT_FALSE(again.cardsOffered);
    EXPECT_EQ(again.settlements, first.settlements);
    EXPECT_EQ(again.bookmarks, 1);
}

TEST_F(FirstStartContents, WhatIsRefusedStaysOut)
{
    const Outcome first = start(MessageBalloon::No, MessageBalloon::No);
    EXPECT_EQ(first.asked.size(), 2) << first.asked.join(u'\n').toStdString();
    EXPECT_EQ(first.settlements, 0);
    EXPECT_EQ(first.bookmarks, 0);
}

// The real first start: the start data file is the one the program writes,
// with the demonstration lines that ship, and "Да" to the question puts
// them into the new database, where the running program reads each kind
// and can change it.
class ShippedDemonstration : public test::ProgramDatabaseTest {
protected:
    ShippedDemonstration() : ProgramDatabaseTest(QStringLiteral("sdm")) {}
};

TEST_F(ShippedDemonstration, YesAtTheFirstStartShowsBookmarksOfEachKindARouteAndPrimitives)
{
    QStringList asked;
    test::WiredRun run(server, [&](test::WiredRun& r) {
        r.app.balloon.setTestHook([&asked](const BalloonMessage& m) {
            if (m.buttons == BalloonButtons::YesNo)
                asked << m.text;
            return m.text == restr(kDemoText) ? int(MessageBalloon::Yes) : test::okOrYes(m);
        });
    });
    ASSERT_TRUE(run.started());
    EXPECT_TRUE(asked.contains(restr(kDemoText))) << asked.join(u'\n').toStdString();

    // Bookmarks: the tree and the point cache of the running program hold a
    // plain bookmark, a road sign and a photo bookmark, each with a place.
    Bookmarks& bookmarks = run.wired->bookmarks().bookmarks;
    int plain = 0, signs = 0, photos = 0;
    qint32 photoId = -1;
    for (const recc& e : bookmarks.cache.entries()) {
        EXPECT_NEAR(e.lon, 37.6, 0.2) << e.name.toStdString();
        EXPECT_NEAR(e.lat, 55.75, 0.2) << e.name.toStdString();
        if (isRoadSign(e.name))
            ++signs;
        else if (e.hasPhoto) {
            ++photos;
            photoId = e.id;
        } else
            ++plain;
    }
    EXPECT_GE(plain, 1);
    EXPECT_GE(signs, 1);
    EXPECT_GE(photos, 1);
    const std::optional<BookmarkDetails> details = readBookmarkDetails(run.db(), photoId);
    ASSERT_TRUE(details.has_value());
    EXPECT_FALSE(decodePhoto(details->photo).isNull()) << "the photo bookmark's picture reads";

    // The laid route: in the routes tree with all its points, ticked, its
    // length what its points give.
    LaidRoutes& routes = run.wired->routes().routes;
    int routeNode = -1;
    for (int n = 0; n < int(routes.routes.size()); ++n)
        if (!no_route(routes.route(n)))
            routeNode = n;
    ASSERT_GE(routeNode, 0) << "no laid route in the tree";
    const ArtLaidRoute& route = routes.route(routeNode);
    ASSERT_GE(route.points.size(), 2u);
    EXPECT_TRUE(routes.isChecked(routeNode));
    EXPECT_NEAR(route.length, polylineLengthKm(route.points, int(route.points.size()) - 1), 0.01);
    std::vector<LaidRouteRow> rows;
    ASSERT_TRUE(readRouteRows(run.db(), rows));
    for (const LaidRouteRow& r : rows)
        EXPECT_TRUE(r.pointsFault.isEmpty()) << r.route.name.toStdString() << ": " << r.pointsFault.toStdString();
    // Editable: a new name and colour are stored.
    QString error;
    ASSERT_TRUE(updateRouteRow(run.db(), route.id, QStringLiteral("Новое имя"), 0x00FF00, &error))
        << error.toStdString();
    run.wired->routes().refresh_tvLaidRoutes();
    ASSERT_TRUE(test::runEventsUntil([&run] { return !run.wired->routes().editor()->waiting(); }));
    EXPECT_EQ(routes.route(routes.nodeOf(route.id)).name, QStringLiteral("Новое имя"));

    // The primitives: an active group whose primitives of each type load
    // with their vertices.
    std::vector<PrimitiveGroupRow> groups;
    ASSERT_TRUE(readGroups(run.db(), groups));
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_TRUE(groups[0].active);
    std::vector<Primitive> figures;
    ASSERT_TRUE(loadGroup(run.db(), groups[0].id, figures));
    std::set<int> types;
    for (const Primitive& p : figures) {
        EXPECT_FALSE(p.vertices.empty()) << p.comment.toStdString();
        EXPECT_FALSE(p.comment.isEmpty());
        types.insert(p.object_type);
    }
    EXPECT_EQ(types, (std::set<int>{1, 2, 3}));
    // Editable: saved back over the group, they are the same primitives.
    const SaveReport saved = saveIntoGroup(run.db(), groups[0].id, figures, true);
    EXPECT_TRUE(saved.ok) << saved.error.toStdString();
    EXPECT_EQ(saved.saved, int(figures.size()));
}

TEST(ShippedDemonstrationLines, NoneIsTakenForASettingsRow)
{
    const QStringList demo = demonstrationStartDataLines();
    ASSERT_FALSE(demo.isEmpty());
    for (const QString& line : demo)
        EXPECT_FALSE(startDataLineWanted(line, false)) << "a demonstration line the settings pass would run: "
                                                       << line.left(80).toStdString();
}

}  // namespace
}  // namespace corvane
