// The service login window: it can be confirmed and cancelled, Enter
// confirms, and the demo button and the personal-account box do their part.
#include "intake/windows/tfmservice.h"
#include "shell/options_sources.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <gtest/gtest.h>

using namespace corvane;

namespace CORVANE_TU {

// Runs the dialog modally and lets `act` drive it once it is on screen.
int runWith(TfmService& dialog, const std::function<void()>& act)
{
    // A zero timer fires only when an event loop runs, and exec() starts that loop, so `act` runs
    // with the window open. `act` has to close the dialog, or exec() does not return.
    QTimer::singleShot(0, &dialog, act);
    return dialog.exec();
}

TEST(ServiceDialog, ApplyAndCancelButtonsCloseTheWindow)
{
    struct Case {
        const char* button;
        int result;
    };
    for (const Case c : {Case{"btApply", QDialog::Accepted}, Case{"AdvGlowButton1", QDialog::Rejected}}) {
        // A new window for each button, so the result of one run cannot be left over from the
        // other.
        TfmService dialog;
        // The buttons are looked up by object name, so renaming one in the window breaks this
        // test.
        auto* button = dialog.findChild<QPushButton*>(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr) << c.button;
        EXPECT_EQ(runWith(dialog, [&] { button->click(); }), c.result) << c.button;
    }
    TfmService dialog;
    EXPECT_EQ(dialog.btApply->text(), QStringLiteral("Применить"));
    EXPECT_EQ(dialog.AdvGlowButton1->text(), QStringLiteral("Отмена"));
}

TEST(ServiceDialog, EnterInTheLoginFieldConfirmsWithoutTouchingTheFields)
{
    TfmService dialog;
    dialog.edLogin->setText(QStringLiteral("dispatcher"));
    dialog.edPassword->setText(QStringLiteral("secret"));
    const int result = runWith(dialog, [&] {
        dialog.edLogin->setFocus();
        // Sent straight to the login field, which makes the test independent of which window the
        // desktop has made active.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(dialog.edLogin, &press);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialog.edLogin->text(), QStringLiteral("dispatcher"));  // the demo button did not take Enter
    EXPECT_EQ(dialog.edPassword->text(), QStringLiteral("secret"));
}

TEST(ServiceDialog, DemoButtonFillsTheDemoGroupsLogin)
{
    TfmService dialog;
    dialog.btDemo->click();
    EXPECT_EQ(dialog.edLogin->text(), QString::fromLatin1(kDemoLogin));
    EXPECT_EQ(dialog.edPassword->text(), QString::fromLatin1(kDemoPassword));
}

TEST(ServiceDialog, PersonalAccountBoxIsClearedOnShowAndTurnsTheAccountOffOnApply)
{
    TfmService dialog;
    int turnedOff = 0;
    dialog.onNoPersonalAccount = [&] { ++turnedOff; };
    // Ticked before the window opens. The first run reads the box once the window is up and finds
    // it cleared, so Apply leaves the count at 0.
    dialog.chCab->setChecked(true);
    bool clearedOnShow = false;
    runWith(dialog, [&] {
        clearedOnShow = !dialog.chCab->isChecked();
        dialog.btApply->click();
    });
    EXPECT_TRUE(clearedOnShow);
    EXPECT_EQ(turnedOff, 0);

    runWith(dialog, [&] {
        // Ticked while the window is open, after the clearing on show, so this time Apply sees it
        // and the count goes to 1.
        dialog.chCab->setChecked(true);
        dialog.btApply->click();
    });
    EXPECT_EQ(turnedOff, 1);
}

}  // namespace
