// A database made at the first start is offered what a database made on the
// options page is offered: the demonstration data of the start data file,
// the settlements directory that ships with the program and the map files
// of "cards/", each as that creation asks; what is refused stays out, and
// the next start on the same database asks nothing again.
#include "data/first_run.h"
#include "geo/kvq_file.h"
#include "geo/windows/tfmimportcards.h"
#include "shell/language.h"
#include "shell/settings.h"
#include "shell/settings_store.h"
#include "tests/app/wired_run.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>
#include <QTreeWidget>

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

}  // namespace
}  // namespace corvane
