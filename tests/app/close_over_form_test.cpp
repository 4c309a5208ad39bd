// The frame's close button pressed while the objects directory and a new
// object's form are open, under a window manager: the question "Вы
// уверены?" comes over the form; "Нет" leaves every form as it was with its
// text, "Да" closes them and ends the program.
#include "data/windows/tfmaddobject.h"
#include "data/windows/tfmsprobj.h"
#include "platform/close_while_modal.h"
#include "shell/shutdown.h"
#include "tests/app/wired_run.h"
#include "tests/support/virtual_display.h"
#include "tests/support/wm_close_request.h"
#include "tests/support/window_manager.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

namespace corvane {
namespace CORVANE_TU {

using test::sendCloseRequest;

// Runs `act` once `ready()` holds (looked at every 20 ms, from the loop
// that runs then).
void when(QObject* context, std::function<bool()> ready, std::function<void()> act)
{
    auto* poll = new QTimer(context);
    QObject::connect(poll, &QTimer::timeout, context, [poll, ready = std::move(ready), act = std::move(act)] {
        if (!ready())
            return;
        poll->stop();
        poll->deleteLater();
        act();
    });
    poll->start(20);
}

class CloseOverForm : public test::ProgramDatabaseTest {
protected:
    CloseOverForm() : ProgramDatabaseTest(QStringLiteral("closeform")) {}
};

TEST(CloseOverFormUnderX, Run)
{
    test::runAgainUnderXvfb(QStringLiteral("CloseOverForm.NoKeepsEveryFormWithItsTextAndYesEndsTheProgram"), 1,
                            240000);
}

TEST_F(CloseOverForm, NoKeepsEveryFormWithItsTextAndYesEndsTheProgram)
{
    if (!qEnvironmentVariableIsSet(test::kExpectPlatform))
        GTEST_SKIP() << "needs an X server and a window manager (run by CloseOverFormUnderX.Run)";
    ASSERT_EQ(QGuiApplication::platformName(), qEnvironmentVariable(test::kExpectPlatform));
    test::WindowManager wm;
    ASSERT_TRUE(wm.start()) << wm.error();

    test::WiredRun run(server, [](test::WiredRun& r) {
        r.process.onEnd = [] { QCoreApplication::exit(0); };
    });
    ASSERT_TRUE(run.started());
    // As the program's entry does.
    CloseWhileModal::install(run.form1);
    // From here the messages are the real balloon, answered by its buttons.
    run.app.balloon.clearTestHook();
    TfmSprObj* directory = run.app.forms.fmSprObj.data();
    TfmAddObject* form = run.app.forms.fmAddObject.data();
    ASSERT_NE(directory, nullptr);
    ASSERT_NE(form, nullptr);
    const QString typed = QStringLiteral("Газель 12");

    // What was seen at each step.
    QString firstQuestion, secondQuestion;
    bool formAfterNo = false, directoryAfterNo = false;
    QString textAfterNo;
    bool pendingAfterNo = true;
    int endedAtNo = -1;

    auto question = [] { return qobject_cast<QDialog*>(QApplication::activeModalWidget()); };
    auto isQuestion = [&] {
        QDialog* q = question();
        return q && q->objectName() == QLatin1String("Assistant");
    };
    auto answer = [&](const char* button) {
        if (QDialog* q = question())
            if (auto* b = q->findChild<QPushButton*>(QString::fromLatin1(button)))
                b->click();
    };

    when(form, [&] { return QApplication::activeModalWidget() == form && form->isVisible(); }, [&] {
        form->edName->setFocus();
        form->edName->setText(typed);
        sendCloseRequest(*run.form1);
        when(form, isQuestion, [&] {
            firstQuestion = question()->windowTitle();
            answer("btNo");
            // The next turns of the loops: nothing closes the forms.
            QTimer::singleShot(500, form, [&] {
                formAfterNo = form->isVisible();
                directoryAfterNo = directory->isVisible();
                textAfterNo = form->edName->text();
                pendingAfterNo = run.wired->program().shutdown().isPending();
                endedAtNo = run.process.ended;
                sendCloseRequest(*run.form1);
                when(form, isQuestion, [&] {
                    secondQuestion = question()->windowTitle();
                    answer("btYes");
                });
            });
        });
    });
    when(directory, [&] { return QApplication::activeModalWidget() == directory; },
         [&] { directory->TeButton26->click(); });
    QTimer::singleShot(0, run.form1, [&run] {
        auto* button = run.form1->findChild<QToolButton*>(QStringLiteral("btObjects"));
        button->setEnabled(true);
        button->click();
    });
    // A limit for a program that does not end.
    QTimer::singleShot(60000, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QCoreApplication::exec(), 0) << "the program did not end";

    EXPECT_EQ(firstQuestion, QStringLiteral("Вы уверены?"));
    EXPECT_TRUE(formAfterNo) << "the object's form is gone after Нет";
    EXPECT_TRUE(directoryAfterNo) << "the objects directory is gone after Нет";
    EXPECT_EQ(textAfterNo, typed);
    EXPECT_FALSE(pendingAfterNo);
    EXPECT_EQ(endedAtNo, 0);
    EXPECT_EQ(secondQuestion, QStringLiteral("Вы уверены?"));
    EXPECT_EQ(run.process.ended, 1);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(directory->isVisible());
}

}  // namespace CORVANE_TU
}  // namespace corvane
