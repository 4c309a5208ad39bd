// The login, administration and access-code dialogs, driven as a user would.
#include "shell/app.h"
#include "shell/windows/tfmadmin.h"
#include "shell/windows/tfmautorize.h"
#include "shell/windows/tfmchangepassword.h"
#include "shell/windows/tfmpassword.h"
#include "tests/shell/qt_print.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// A key pressed and released in `target`; unhandled keys go on to its parents.
void keyClick(QWidget* target, int key)
{
    // sendEvent delivers at once and does not take ownership, so events on the stack are fine
    // here; postEvent would need them on the heap.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// Gives each test an App whose balloons land in shown instead of on the screen. The hook answers
// Ok at once, so no test waits for a click. The folder is declared before app and therefore
// outlives it, along with the log file inside.
class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.statusLog.setLogFilePath(dir.filePath(QStringLiteral("log.txt")));
        app.settings.masterPassword = QStringLiteral("Pass");
        app.balloon.setTestHook([this](const BalloonMessage& m) {
            shown << m;
            return int(MessageBalloon::Ok);
        });
        // Comes after the master password is set, because the refresh copies it into the
        // administrator's entry; the dialogs would otherwise work with the older one.
        app.users.refresh_granted();
    }
    QTemporaryDir dir;
    App app;
    QList<BalloonMessage> shown;
};

TEST_F(DialogsTest, LoginAcceptsOnlyTheSelectedUsersPassword)
{
    TfmAutorize dialog(&app.users, &app.balloon);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Авторизация"));
    EXPECT_EQ(dialog.cbLogins->count(), 1);
    EXPECT_EQ(dialog.edPassword->echoMode(), QLineEdit::Password);
    dialog.show();

    // Differs from the right password in the case of one letter only, so the comparison has to be
    // exact.
    dialog.edPassword->setText(QStringLiteral("pass"));
    keyClick(dialog.edPassword, Qt::Key_Return);
    // A result of 0 equals Rejected, so only the visibility check that follows proves the dialog
    // is still open.
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(shown.size(), 1);  // one message per attempt
    EXPECT_EQ(shown[0].title, QStringLiteral("Ощибка!"));
    EXPECT_EQ(shown[0].text, QStringLiteral("Неверный пароль!"));
    EXPECT_EQ(shown[0].kind, BalloonKind::Error);

    dialog.edPassword->setText(QStringLiteral("Pass"));
    // Return is sent to the login list this time: it must accept the dialog from there just as
    // from the password field.
    keyClick(dialog.cbLogins, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(dialog.selectedUser(), 0);
    EXPECT_EQ(shown.size(), 1);
}

TEST_F(DialogsTest, EscapeAndCancelCloseTheLoginAsCancel)
{
    TfmAutorize dialog(&app.users, &app.balloon);
    dialog.show();
    keyClick(dialog.edPassword, Qt::Key_Escape);
    // Rejected is also the result before any answer, so this line is what shows that Escape closed
    // the dialog.
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));

    dialog.show();
    dialog.btCancel->click();
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(DialogsTest, AdminShowsTheAdministratorWithEveryRightAndObject)
{
    TfmAdmin dialog(&app.users);
    // The objects are given as 9, then 3, so finding 3 in the first row proves the dialog sorts
    // them by id.
    dialog.setObjects({{9, QStringLiteral("Камаз"), QStringLiteral("Грузовые")},
                       {3, QStringLiteral("Газель"), QString()}});
    ASSERT_EQ(dialog.lbObjects->topLevelItemCount(), 2);
    EXPECT_EQ(dialog.lbObjects->topLevelItem(0)->text(0), QStringLiteral("3"));  // id order
    EXPECT_EQ(dialog.lbLogins->count(), 1);
    EXPECT_EQ(dialog.lbLogins->currentRow(), -1);  // no selection after a refresh

    // Apply and Delete with nobody selected touch nothing.
    dialog.edPassword->setText(QStringLiteral("x"));
    // The row is -1 here while a password is already typed in. Treating "nobody" as entry 0 would
    // overwrite the master password with it.
    dialog.btApply->click();
    dialog.btDel->click();
    EXPECT_EQ(app.settings.masterPassword, QStringLiteral("Pass"));

    // Selecting the row is what fills the fields and ticks below. Delete is disabled for entry 0
    // because the administrator cannot be removed.
    dialog.lbLogins->setCurrentRow(0);
    EXPECT_FALSE(dialog.btDel->isEnabled());
    EXPECT_EQ(dialog.edLogin->text(), QStringLiteral("Администратор"));
    // Shown at its least size, the login field shows the whole login.
    dialog.resize(dialog.minimumSizeHint());
    dialog.show();
    // Compares the room inside the field's frame with the pixel width of the text, so it holds for
    // whatever font the test machine uses.
    EXPECT_GE(dialog.edLogin->contentsRect().width(),
              dialog.edLogin->fontMetrics().horizontalAdvance(dialog.edLogin->text()));
    EXPECT_EQ(dialog.edPassword->text(), QStringLiteral("Pass"));
    for (QCheckBox* c : dialog.ch)
        EXPECT_TRUE(c->isChecked()) << c->objectName().toStdString();
    // The administrator's entry has an empty object list, yet every object is ticked: for entry 0
    // the dialog must not take the ticks from that list.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(dialog.lbObjects->topLevelItem(i)->checkState(0), Qt::Checked);
    EXPECT_EQ(dialog.findChild<QCheckBox*>(QStringLiteral("ch12"))->text(),
              QStringLiteral("Коррекция времени постановки/снятия объекта на расписание"));

    // Apply on the administrator: the login is reset, the password saved.
    int saves = 0;
    // Counts the signal, so that one press of Apply is seen to ask for one save and not for one
    // per changed field.
    QObject::connect(&app.users, &Users::settingsChanged, [&] { ++saves; });
    dialog.edLogin->setText(QStringLiteral("Другой"));
    dialog.edPassword->setText(QStringLiteral("новый"));
    dialog.btApply->click();
    EXPECT_EQ(dialog.edLogin->text(), QStringLiteral("Администратор"));
    EXPECT_EQ(app.settings.masterPassword, QStringLiteral("новый"));
    EXPECT_EQ(saves, 1);
}

TEST_F(DialogsTest, AnEmptyLoginOrAMissingDatabaseIsToldAndNothingChanges)
{
    // No database connection in this test: nothing can be stored.
    TfmAdmin dialog(&app.users);
    const QStringList before = app.users.logins();
    // A login of spaces counts as empty. The login is checked before the database: the first two
    // rows get the warning although storing would fail as well.
    const struct {
        const char* login;
        const char* title;
        const char* text;
        BalloonKind kind;
    } cases[] = {
        {"", "Внимание!", "Введите имя пользователя!", BalloonKind::Warning},
        {"   ", "Внимание!", "Введите имя пользователя!", BalloonKind::Warning},
        {"Петров", "Ощибка!",
         "Изменения пользователей не сохранены: база данных недоступна. Подробности в журнале "
         "программы.",
         BalloonKind::Error},
    };
    for (const auto& c : cases) {
        // Keeps the count of one tied to this case; messages of the earlier cases would add up.
        shown.clear();
        dialog.edLogin->setText(QString::fromUtf8(c.login));
        dialog.btAdd->click();
        ASSERT_EQ(shown.size(), 1) << c.login;
        EXPECT_EQ(shown[0].title, QString::fromUtf8(c.title)) << c.login;
        EXPECT_EQ(shown[0].text, QString::fromUtf8(c.text)) << c.login;
        EXPECT_EQ(shown[0].kind, c.kind) << c.login;
        EXPECT_EQ(app.users.logins(), before) << c.login;
    }
}

TEST_F(DialogsTest, AccessCodeDialogOpensOnlyForTheServiceCode)
{
    TfmPassword dialog;
    dialog.show();
    // The wrong codes are an empty text, one digit too few, one too many and a changed last digit,
    // so neither a prefix nor a longer text may pass.
    for (const char* wrong : {"", "90213", "9021390", "902138"}) {
        dialog.edPassword->setText(QString::fromLatin1(wrong));
        keyClick(dialog.edPassword, Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible()) << wrong;
    }
    dialog.edPassword->setText(QStringLiteral("902139"));
    keyClick(dialog.edPassword, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));

    dialog.show();  // emptied again on showing
    EXPECT_TRUE(dialog.edPassword->text().isEmpty());
    dialog.btCancel->click();
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
}

TEST_F(DialogsTest, ChangePasswordShowsTheServiceLoginAndEmptyPasswords)
{
    app.settings.serviceLogin = QStringLiteral("svc");
    TfmChangePassword dialog(&app.settings);
    // The leftovers are typed after construction and before show, so emptying the fields in the
    // constructor would not be enough; it has to happen on showing.
    dialog.edOldPassword->setText(QStringLiteral("left over"));
    dialog.edNewHPass2->setText(QStringLiteral("left over"));
    dialog.show();
    for (QLineEdit* e : {dialog.edOldLogin, dialog.edNewLogin1, dialog.edNewLogin2})
        EXPECT_EQ(e->text(), QStringLiteral("svc"));
    // The three login fields are left out on purpose: they are filled from the settings, while all
    // six password fields must come up empty.
    for (QLineEdit* e : {dialog.edOldPassword, dialog.edNewPassword1, dialog.edNewPassword2,
                         dialog.edOldHPass, dialog.edNewHPass1, dialog.edNewHPass2})
        EXPECT_TRUE(e->text().isEmpty()) << e->objectName().toStdString();
    dialog.btOK->click();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
}

}  // namespace
}  // namespace corvane
