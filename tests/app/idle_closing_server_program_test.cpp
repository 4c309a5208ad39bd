// The whole program on a shared server that closes connections left unused
// for three seconds (its wait_timeout): the dispatcher takes longer than
// that at the login dialog and between two uses, and every connection the
// program keeps (the main one, the workers', the link watch's) is closed
// meanwhile. That is no outage: the reads at start-up and afterwards run,
// no "gone away" reaches the log or the error panel, and neither the log
// nor the status bar says the link is lost.
#include "app/archives_wiring.h"
#include "app/program.h"
#include "data/data_module.h"
#include "data/objects.h"
#include "shell/shutdown.h"
#include "shell/startup_parts.h"
#include "shell/windows/status_panels.h"
#include "shell/windows/tform1.h"
#include "tests/app/program_run.h"
#include "tests/support/main_window_controls.h"
#include "tests/support/networked_program_suite.h"
#include "tests/support/test_caps.h"

#include <QDeadlineTimer>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

class IdleClosingServerProgram : public test::NetworkedProgramSuite {
protected:
    IdleClosingServerProgram() : NetworkedProgramSuite("idle") {}

    void TearDown() override
    {
        if (server)
            server->execAsRoot(QStringLiteral("SET GLOBAL wait_timeout=28800"));
        NetworkedProgramSuite::TearDown();
    }

    // The dispatcher leaves the program alone until the server has closed
    // `closes` more of its connections for idling (the link watch's among
    // them, several times over), or until the program says the link is
    // lost, which is the fault this suite looks for. False at the cap.
    bool idle(ProgramRun& run, int closes)
    {
        const qint64 from = server->closedByServer();
        bool lost = false;
        const QMetaObject::Connection watching = QObject::connect(
            &run.program->data(), &DataModule::linkLost, [&lost](const QDateTime&, const QString&) { lost = true; });
        const QDeadlineTimer cap(testCapMs(120000));
        bool done = false;
        while (!done && !cap.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
            done = lost || (from >= 0 && server->closedByServer() >= from + closes);
        }
        QObject::disconnect(watching);
        return done;
    }

    static QStringList lines(const ProgramRun& run)
    {
        QStringList out = run.logLines();
        for (int i = 0; i < run.app.errorLog.entryCount(); ++i)
            out << QStringLiteral("error panel: ") + run.app.errorLog.entry(i);
        return out;
    }

    // Lines that would tell the dispatcher of an outage that was none.
    static QStringList outageLines(const ProgramRun& run)
    {
        QStringList out;
        for (const QString& line : lines(run))
            if (line.contains(QStringLiteral("gone away"), Qt::CaseInsensitive)
                || line.contains(QStringLiteral("Lost connection"), Qt::CaseInsensitive)
                || line.contains(QStringLiteral("потерян"), Qt::CaseInsensitive))
                out << line;
        return out;
    }

    static QString activityShown(ProgramRun& run)
    {
        return test::ui(run.app.window<TForm1>(u"Form1")).status->panelText(StatusPanel::Activity);
    }

    static void expectObjectInItsGroup(ProgramRun& run)
    {
        const auto& objects = run.program->objects().allObjects;
        EXPECT_EQ(objects.size(), 1u);
        if (objects.size() != 1u)
            return;
        EXPECT_EQ(objects[0].obj.id_obj, 7);
        EXPECT_EQ(objects[0].obj.group_name, QStringLiteral("Колонна"));
    }
};

TEST_F(IdleClosingServerProgram, ReadsRunAndNoOutageIsToldWhenTheServerClosesIdleConnections)
{
    // A first start makes the database; a group with one object in it.
    {
        ProgramRun run(nullptr);
        run.app.session.commandLine = {QStringLiteral("-uАдминистратор"), QStringLiteral("-p")};
        start(run);
        ASSERT_FALSE(run.app.session.closing);
        QSqlQuery q(run.program->data().db());
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO sgroups_objects (name) VALUES ('Колонна')")));
        const qint64 group = q.lastInsertId().toLongLong();
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO gps_objects (id_obj, id_group, name) VALUES (7, %1, 'Грузовик')")
                               .arg(group)));
        run.program->shutdown().close_tarvisk(false, false);
    }
    ASSERT_TRUE(server->execAsRoot(QStringLiteral("SET GLOBAL wait_timeout=3")));

    ProgramRun run(nullptr);
    // The archives of old messages, whose search for old records the
    // start-up runs.
    ProgramArchives archives(run.app, *run.program, nullptr, nullptr);
    // The dispatcher takes his time at the login dialog.
    bool idled = false;
    run.frame->onShowLogin = [&](int preselected) {
        idled = idle(run, 4);
        LoginAnswer answer;
        answer.accepted = true;
        answer.user = preselected >= 0 ? preselected : 0;
        return answer;
    };
    start(run);
    ASSERT_TRUE(idled) << "the server closed no idle connection";
    ASSERT_FALSE(run.app.session.closing);
    // The start-up's reads: the objects with their group's name, the search
    // for old records.
    expectObjectInItsGroup(run);

    // Left alone again, then used: the objects and groups read anew, the
    // old-records search run again, the link watch still asking.
    ASSERT_TRUE(idle(run, 4));
    EXPECT_TRUE(run.program->refresh_all_objects());
    expectObjectInItsGroup(run);
    archives.refresh_archives();
    ASSERT_TRUE(idle(run, 2));

    EXPECT_TRUE(outageLines(run).isEmpty()) << outageLines(run).join(u'\n').toStdString();
    EXPECT_FALSE(activityShown(run).contains(QStringLiteral("Нет связи с базой данных")))
        << activityShown(run).toStdString();
    EXPECT_TRUE(run.program->data().linkWatch().linkUp());
    // Nothing but the server's own closes: the server was up all along.
    EXPECT_TRUE(run.program->data().isConnected());
}

}  // namespace
}  // namespace corvane
