// The message balloon: results, the test hook and the reading of results.
#include "shell/language.h"
#include "shell/message_balloon.h"
#include "tests/shell/qt_print.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <stdexcept>

namespace corvane {
namespace CORVANE_TU {

// With neither a presenter nor a test hook set there is nobody to answer, and ask gives None
// instead of failing.
TEST(MessageBalloonTest, WithoutAnyPresenterNoBalloonIsShown)
{
    MessageBalloon b;
    EXPECT_EQ(b.ask(QString::fromUtf8(kTitleAreYouSure), QStringLiteral("Удалить?"),
                    BalloonKind::Confirmation, BalloonButtons::YesNo),
              MessageBalloon::None);
    // Counts as No for a destructive action.
    EXPECT_FALSE(MessageBalloon::confirmed(MessageBalloon::None));
}

TEST(MessageBalloonTest, TheHookSeesTitleTextKindAndButtonsAndAnswers)
{
    MessageBalloon b;
    BalloonMessage seen;
    // Were this presenter asked instead of the hook, the Yes expected below could not come back,
    // so the test also shows that the hook goes first.
    b.setPresenter([](const BalloonMessage&) -> int { throw std::logic_error("not the hook"); });
    b.setTestHook([&](const BalloonMessage& m) {
        // Copied, because the checks run after show has returned.
        seen = m;
        return MessageBalloon::Yes;
    });
    // show takes no title of its own, so the one set here must reach the message.
    b.setTitle(QStringLiteral("Подтвердите!"));
    EXPECT_EQ(b.show(QStringLiteral("Продолжить?"), BalloonKind::Warning, BalloonButtons::YesNo),
              MessageBalloon::Yes);
    EXPECT_EQ(seen.title, QStringLiteral("Подтвердите!"));
    EXPECT_EQ(seen.text, QStringLiteral("Продолжить?"));
    EXPECT_EQ(seen.kind, BalloonKind::Warning);
    EXPECT_EQ(seen.buttons, BalloonButtons::YesNo);
}

TEST(MessageBalloonTest, AnAnswerOutsideTheButtonSetOrAFailingPresenterGivesNone)
{
    struct Case {
        BalloonButtons buttons;
        int answer;
        int expected;
    };
    // An answer counts only if the shown buttons offer it: Yes under a lone Ok turns into None,
    // and so does Ok under YesNo.
    const Case cases[] = {
        {BalloonButtons::Ok, MessageBalloon::Ok, MessageBalloon::Ok},
        {BalloonButtons::Ok, MessageBalloon::Yes, MessageBalloon::None},
        {BalloonButtons::YesNo, MessageBalloon::Yes, MessageBalloon::Yes},
        {BalloonButtons::YesNo, MessageBalloon::No, MessageBalloon::No},
        {BalloonButtons::YesNo, MessageBalloon::Ok, MessageBalloon::None},
        {BalloonButtons::YesNo, 2, MessageBalloon::None},
    };
    MessageBalloon b;
    for (const Case& c : cases) {
        b.setTestHook([&](const BalloonMessage&) { return c.answer; });
        EXPECT_EQ(b.show(QStringLiteral("t"), BalloonKind::Warning, c.buttons), c.expected)
            << "answer " << c.answer;
    }
    // An exception must not leave show; it becomes None, as if nobody had answered. The return
    // type is spelled out because a lambda that only throws would be deduced as void.
    b.setTestHook([](const BalloonMessage&) -> int { throw std::runtime_error("no display"); });
    EXPECT_EQ(b.show(QStringLiteral("t"), BalloonKind::Warning, BalloonButtons::YesNo),
              MessageBalloon::None);
    // With the hook gone the presenter is asked again, and its No comes through.
    b.clearTestHook();
    b.setPresenter([](const BalloonMessage&) { return MessageBalloon::No; });
    EXPECT_EQ(b.show(QStringLiteral("t"), BalloonKind::Warning, BalloonButtons::YesNo),
              MessageBalloon::No);
}

// The two readings differ on None: confirmed accepts Yes but not None, while notRefused lets None
// pass and turns down No. Which one a caller picks decides what an unanswered question leads to.
TEST(MessageBalloonTest, ReadingTheResult)
{
    EXPECT_TRUE(MessageBalloon::confirmed(MessageBalloon::Yes));
    EXPECT_FALSE(MessageBalloon::confirmed(MessageBalloon::No));
    EXPECT_FALSE(MessageBalloon::confirmed(MessageBalloon::Ok));
    EXPECT_TRUE(MessageBalloon::notRefused(MessageBalloon::None));
    EXPECT_FALSE(MessageBalloon::notRefused(MessageBalloon::No));
}

TEST(MessageBalloonTest, OperationCompleteShowsTheSuccessMessage)
{
    MessageBalloon b;
    BalloonMessage seen;
    b.setTestHook([&](const BalloonMessage& m) {
        seen = m;
        return MessageBalloon::Ok;
    });
    // The argument is joined with a full stop, a space and the closing sentence, so it is passed
    // without a full stop of its own.
    EXPECT_EQ(b.OperationComplete(QStringLiteral("Резервная копия создана")), MessageBalloon::Ok);
    EXPECT_EQ(seen.title, QStringLiteral("ВЫПОЛНЕНО!"));
    EXPECT_EQ(seen.text, QStringLiteral("Резервная копия создана. Операция успешно завершена!"));
    EXPECT_EQ(seen.kind, BalloonKind::Information);
    EXPECT_EQ(seen.buttons, BalloonButtons::Ok);
}

// The title and the closing text are named texts of the current language.
TEST(MessageBalloonTest, OperationCompleteSpeaksTheCurrentLanguage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Language& lang = Language::instance();
    QObject quiet;  // the language's log lines end here, not in the test output
    QObject::connect(&lang, &Language::logLine, &quiet, [](const QString&) {});
    // The scanned folder is empty, so no language file on the machine can affect what number 1 is.
    lang.scan(dir.path());
    ASSERT_EQ(lang.setlanguage(1), 1);  // the built-in English
    MessageBalloon b;
    BalloonMessage seen;
    b.setTestHook([&](const BalloonMessage& m) {
        seen = m;
        return MessageBalloon::Ok;
    });
    b.OperationComplete(QStringLiteral("Backup made"));
    // Language is one instance shared by the whole process, so number 0 is set again for the tests
    // that follow. The checks below read the copy in seen, whose texts were fixed when the balloon
    // was shown.
    lang.setlanguage(0);
    QObject::disconnect(&lang, &Language::logLine, &quiet, nullptr);
    EXPECT_EQ(seen.title, QStringLiteral("DONE!"));
    EXPECT_EQ(seen.text, QStringLiteral("Backup made. The operation completed successfully!"));
}

}  // namespace
}  // namespace corvane
