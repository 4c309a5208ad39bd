// The application menu of the real main window checks the logged-in user's
// rights: the administration dialog opens only with right 3, the options
// dialog only with right 2, and closing the options dialog runs the
// start-up's refresh pass; a refused item shows the one refusal message and
// opens nothing.
#include "app/program.h"
#include "app/startup.h"
#include "shell/app.h"
#include "shell/startup_sequence.h"
#include "shell/windows/tform1.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <QTimer>
#include "tests/app/fake_program_process.h"
#include "tests/support/fake_startup.h"

#include <gtest/gtest.h>

#include <memory>

namespace corvane {
namespace CORVANE_TU {

class MenuRightsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        app.statusLog.setLogFilePath(dir.filePath(QStringLiteral("log.txt")));
        app.balloon.setTestHook([this](const BalloonMessage& m) {
            balloons << m.text;
            return int(MessageBalloon::Ok);
        });
        createAllWindows(app, {});
        form1 = app.window<TForm1>(u"Form1");
        ASSERT_NE(form1, nullptr);
        ProgramOptions o;
        process.onCount = [this] { ++firstPassSteps; };
        o.process = &process;
        program = std::make_unique<Program>(app, o);
        program->wire();
        frame = std::make_unique<test::FrameOverride>(program->startup());
        frame->onServiceLogin = [](bool, bool, QString*, QString*) { return false; };
        StartupFrame* own = frame->inner();
        frame->onShowDataSourceControls = [this, own](DataSource source) {
            ++refreshPasses;
            own->showDataSourceControls(source);
        };
        app.session.startupPending = false;
        app.session.busy = false;

        // Closes whatever modal dialog the menu opens, noting its name.
        closer.setInterval(20);
        QObject::connect(&closer, &QTimer::timeout, [this] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                opened << d->objectName();
                d->reject();
            }
        });
        closer.start();
    }

    void trigger(const char* action)
    {
        auto* a = form1->findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
    }

    QTemporaryDir dir;
    test::FakeProgramProcess process;
    App app;
    TForm1* form1 = nullptr;
    std::unique_ptr<Program> program;
    std::unique_ptr<test::FrameOverride> frame;
    QTimer closer;
    QStringList balloons;
    QStringList opened;
    int refreshPasses = 0;
    int firstPassSteps = 0;
};

TEST_F(MenuRightsTest, WithoutTheRightsTheMenuRefusesAndOpensNothing)
{
    app.session.curUserIndex = -1;  // nobody holds any right
    trigger("PrMenuMenuItems1");
    trigger("Action1");
    EXPECT_TRUE(opened.isEmpty()) << opened.join(u',').toStdString();
    EXPECT_EQ(balloons,
              QStringList(2, QStringLiteral(
                                 "Данная функция программы Вам недоступна! Обратитесь к администратору.")));
    EXPECT_EQ(refreshPasses, 0);
}

TEST_F(MenuRightsTest, TheAdministratorOpensBothAndTheOptionsRunTheRefreshPass)
{
    app.users.logIn(0);
    trigger("PrMenuMenuItems1");
    EXPECT_EQ(opened, QStringList{QStringLiteral("fmAdmin")});
    EXPECT_EQ(refreshPasses, 0);

    trigger("Action1");
    EXPECT_EQ(opened, (QStringList{QStringLiteral("fmAdmin"), QStringLiteral("fmOptions")}));
    EXPECT_EQ(refreshPasses, 1);  // the refresh pass after the dialog
    EXPECT_EQ(firstPassSteps, 0); // and not the first start's steps
    EXPECT_FALSE(balloons.contains(
        QStringLiteral("Данная функция программы Вам недоступна! Обратитесь к администратору.")));
}

}  // namespace
}  // namespace corvane
