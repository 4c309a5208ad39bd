// Message boxes and modal dialogs open above the window the user works in:
// a wrong password's box over the stay-on-top login dialog, a modal dialog
// of the main window over the stay-on-top incoming-messages window.
#include "shell/message_balloon.h"
#include "shell/session.h"
#include "shell/settings.h"
#include "shell/users.h"
#include "shell/windows/balloon_dialog.h"
#include "shell/windows/modal_above.h"
#include "shell/windows/tfmautorize.h"
#include "tests/support/test_caps.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

bool shownOnTop(const QWidget* w)
{
    return w->windowFlags().testFlag(Qt::WindowStaysOnTopHint)
           || (w->windowHandle() && w->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
}

// What the box looked like while it was up.
struct Seen {
    QWidget* box = nullptr;
    QWidget* active = nullptr;
    QWidget* owner = nullptr;
    bool onTop = false;
    QWindow* belongsTo = nullptr;  // the native window it is kept above
};

// Records the modal window once it is up, then closes it. The window system
// makes a shown window active a little later, longer on a busy machine: the
// record waits for the box to become active, within a cap, and then takes
// what is there.
void recordAndClose(Seen* seen, QElapsedTimer since = {})
{
    if (!since.isValid())
        since.start();
    QTimer::singleShot(50, [seen, since] {
        QWidget* box = QApplication::activeModalWidget();
        if ((!box || QApplication::activeWindow() != box) && since.elapsed() < testCapMs(5000)) {
            recordAndClose(seen, since);
            return;
        }
        ASSERT_NE(box, nullptr);
        seen->box = box;
        seen->active = QApplication::activeWindow();
        seen->owner = box->parentWidget() ? box->parentWidget()->window() : nullptr;
        seen->onTop = shownOnTop(box);
        seen->belongsTo = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
        if (auto* d = qobject_cast<QDialog*>(box))
            d->done(QDialog::Accepted);
    });
}

TEST(ModalAboveTest, AWrongPasswordBoxIsTheActiveWindowAboveTheLoginDialog)
{
    ModalAbove::install();
    QMainWindow main;
    main.resize(400, 300);
    main.show();
    Settings settings;
    settings.masterPassword = QStringLiteral("right");
    Session session;
    Users users(settings, session);
    MessageBalloon balloon;
    // As the main window installs it: the main window is the given parent.
    balloon.setPresenter([&main](BalloonMessage& m) { return BalloonDialog::present(m, &main); });
    TfmAutorize login(&users, &balloon, &main);
    ASSERT_TRUE(login.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    Seen seen;
    QString boxTitle;
    QTimer::singleShot(50, [&] {
        login.edPassword->setText(QStringLiteral("wrong"));
        recordAndClose(&seen);
        login.btOK->click();
        boxTitle = balloon.lastMessage().title;
        login.reject();
    });
    login.exec();

    ASSERT_NE(seen.box, nullptr);
    EXPECT_EQ(boxTitle, QString::fromUtf8(Users::kWrongPasswordTitle));
    EXPECT_EQ(seen.active, seen.box) << "the box must be the active window, not hidden behind the login";
    EXPECT_EQ(seen.owner, &login) << "the box belongs to the window active when it opened";
    EXPECT_TRUE(seen.onTop) << "the box must stay above the stay-on-top login dialog";
}

// A modal dialog of the main window ("Настройки SAT") opened while the
// stay-on-top incoming-messages window is up is shown above it, and only
// while it is shown.
TEST(ModalAboveTest, AModalDialogOpensAboveAStayOnTopWindow)
{
    ModalAbove::install();
    QMainWindow main;
    main.show();
    QWidget messages(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    messages.setWindowTitle(QStringLiteral("messages"));
    messages.show();
    QDialog settingsDialog(&main);
    settingsDialog.setWindowTitle(QStringLiteral("Настройки SAT"));

    Seen seen;
    recordAndClose(&seen);
    settingsDialog.exec();
    EXPECT_EQ(seen.box, &settingsDialog);
    EXPECT_EQ(seen.active, &settingsDialog);
    EXPECT_TRUE(seen.onTop);
    // While it is up it belongs to the on-top window, so that a window
    // manager that maps new windows below the focused one keeps it above.
    EXPECT_EQ(seen.belongsTo, messages.windowHandle());
    // Closed, it keeps its own flags and owner for the next showing.
    EXPECT_FALSE(shownOnTop(&settingsDialog));
    EXPECT_EQ(settingsDialog.windowHandle()->transientParent(), main.windowHandle());

    // With nothing on top, a modal dialog is left as it is.
    messages.hide();
    Seen plain;
    recordAndClose(&plain);
    settingsDialog.exec();
    EXPECT_EQ(plain.active, &settingsDialog);
    EXPECT_FALSE(plain.onTop);
    EXPECT_EQ(plain.belongsTo, main.windowHandle());
}

}  // namespace
}  // namespace corvane
