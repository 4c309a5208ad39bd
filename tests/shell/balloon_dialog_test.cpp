// The balloon on screen: its buttons give 1, 6 and 7.
#include "shell/message_balloon.h"
#include "shell/windows/balloon_dialog.h"
#include "tests/shell/qt_print.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// Clicks the button with `caption` of the modal box once it is up.
void clickWhenShown(const QString& caption)
{
    // Must be called before present(), which blocks until the box closes: the timer fires inside
    // the box's own loop. The caption is captured by value because this function has returned by
    // then.
    QTimer::singleShot(0, [caption] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        for (QPushButton* b : box->findChildren<QPushButton*>())
            if (b->text() == caption) {
                // Returning right after the click keeps FAIL() for the case where no caption
                // matched.
                b->click();
                return;
            }
        FAIL() << "no button " << caption.toStdString();
    });
}

// Each present() gets a click queued just before it, as one timer answers one box. The same
// message object is shown twice, so the first answer must not influence the second.
TEST(BalloonDialogTest, TheButtonsGiveTheDocumentedResults)
{
    BalloonMessage yesNo{QStringLiteral("Вы уверены?"), QStringLiteral("Закрыть программу?"),
                               BalloonKind::Confirmation, BalloonButtons::YesNo};
    clickWhenShown(QStringLiteral("Да"));
    EXPECT_EQ(BalloonDialog::present(yesNo, nullptr), MessageBalloon::Yes);
    clickWhenShown(QStringLiteral("Нет"));
    EXPECT_EQ(BalloonDialog::present(yesNo, nullptr), MessageBalloon::No);

    BalloonMessage ok{QStringLiteral("ВНИМАНИЕ!"), QStringLiteral("Текст"),
                            BalloonKind::Error, BalloonButtons::Ok};
    clickWhenShown(QStringLiteral("OK"));
    EXPECT_EQ(BalloonDialog::present(ok, nullptr), MessageBalloon::Ok);
}

TEST(BalloonDialogTest, ClosingWithoutAButtonCountsAsNoForAQuestion)
{
    BalloonMessage yesNo{QStringLiteral("Подтвердите!"), QStringLiteral("Удалить?"),
                               BalloonKind::Warning, BalloonButtons::YesNo};
    // Closes the box as a user would by its window frame, with no button clicked. The result has
    // to be No, so dismissing a question never counts as consent.
    QTimer::singleShot(0, [] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->findChild<QLabel*>(QStringLiteral("balloonTitle"))->text(),
                  QStringLiteral("Подтвердите!"));
        box->close();
    });
    EXPECT_EQ(BalloonDialog::present(yesNo, nullptr), MessageBalloon::No);
}

// Goes the whole way from askWithCheckBox() through the presenter to the box and back, once with
// the box ticked and once with it left unticked.
TEST(BalloonDialogTest, TheExtraCheckBoxIsUntickedAtFirstAndItsStateComesBack)
{
    MessageBalloon balloon;
    // present() returns the button, so the tick has to travel back in the message; that is why the
    // lambda takes it by non-const reference.
    balloon.setPresenter([](BalloonMessage& m) { return BalloonDialog::present(m, nullptr); });
    for (const bool tick : {true, false}) {
        QTimer::singleShot(0, [tick] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            auto* check = box->findChild<QCheckBox*>(QStringLiteral("balloonCheck"));
            ASSERT_NE(check, nullptr);
            EXPECT_EQ(check->text(), QStringLiteral("ДЕАКТИВИРОВАТЬ!"));
            // Holds in both rounds, although `checked` is true before the second one: the
            // variable's old value does not set the opening state.
            EXPECT_FALSE(check->isChecked());
            // Set before the click on the button, because that click ends the box and the state is
            // read from then on.
            check->setChecked(tick);
            for (QPushButton* b : box->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("Да"))
                    b->click();
        });
        // Starts as the opposite of the expected result, so a call that left the variable alone
        // would fail: with tick true it goes in as false and must come back true.
        bool checked = !tick;
        EXPECT_EQ(balloon.askWithCheckBox(QStringLiteral("Подтвердите!"), QStringLiteral("Изменить?"),
                                          BalloonKind::Confirmation, BalloonButtons::YesNo,
                                          QStringLiteral("ДЕАКТИВИРОВАТЬ!"), &checked),
                  MessageBalloon::Yes);
        EXPECT_EQ(checked, tick);
    }
    // A message without the box has none.
    QTimer::singleShot(0, [] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        // Searched by type alone, without a name. The same balloon asked with a check box just
        // before, so this also shows that the box does not carry over to the next message.
        EXPECT_EQ(box->findChild<QCheckBox*>(), nullptr);
        box->close();
    });
    // The result is ignored here; the checks are made inside the timer, which then closes the box
    // so that ask() returns.
    balloon.ask(QStringLiteral("Т"), QStringLiteral("Т"), BalloonKind::Information, BalloonButtons::Ok);
}

// A question may open with its box ticked; left as it is, it comes back ticked.
TEST(BalloonDialogTest, TheExtraCheckBoxCanOpenTicked)
{
    // No step here touches the check box, so the final value can come only from its opening state.
    MessageBalloon balloon;
    balloon.setPresenter([](BalloonMessage& m) { return BalloonDialog::present(m, nullptr); });
    QTimer::singleShot(0, [] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        auto* check = box->findChild<QCheckBox*>(QStringLiteral("balloonCheck"));
        ASSERT_NE(check, nullptr);
        EXPECT_TRUE(check->isChecked());
        for (QPushButton* b : box->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Да"))
                b->click();
    });
    bool checked = false;
    // The last argument opens the box ticked. `checked` goes in as false and must come back true,
    // which tells that argument apart from the variable's own value.
    EXPECT_EQ(balloon.askWithCheckBox(QStringLiteral("Внимание!"), QStringLiteral("Удалить?"), BalloonKind::Confirmation,
                                      BalloonButtons::YesNo, QStringLiteral("В архив"), &checked, true),
              MessageBalloon::Yes);
    EXPECT_TRUE(checked);
}

}  // namespace
}  // namespace corvane
