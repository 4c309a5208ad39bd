// The update check's answer to the version file without the network or a
// window: which questions come, which version is handed over and what the
// status log says, for each order of the three version dates.
#include "shell/update_offer.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

struct FakeHost : UpdateOfferHost {
    void log(const QString& line) override { lines << line; }
    int ask(const QString& title, const QString& text, BalloonKind kind, BalloonButtons) override
    {
        asked << text;
        kinds << kind;
        titles << title;
        if (kind != BalloonKind::Confirmation)
            return MessageBalloon::Ok;
        return answers.isEmpty() ? int(MessageBalloon::No) : answers.takeFirst();
    }
    bool startUpdater(bool beta, QString* why) override
    {
        started << (beta ? "beta" : "release");
        if (!starts)
            *why = QStringLiteral("запуск не удался");
        return starts;
    }

    QStringList lines, asked, titles, started;
    QList<BalloonKind> kinds;
    QList<int> answers;
    bool starts = true;
};

constexpr char kBase[] = "http://updates.test";

// Which question a text is: "release", "beta" or "none" (the information).
QString questionOf(const QString& text)
{
    if (text.contains(QStringLiteral("/sf/exe_beta.zip")))
        return QStringLiteral("beta");
    if (text.contains(QStringLiteral("/sf/exe.zip")))
        return QStringLiteral("release");
    return QStringLiteral("none");
}

TEST(UpdateOffer, TheNewerVersionIsOfferedReleaseFirstAndTheAnswerDecidesTheHandOver)
{
    const struct {
        const char* own;
        const char* release;
        const char* beta;
        QList<int> answers;
        QStringList questions;  // in order
        QStringList started;
        const char* outcome;  // in the last log line
    } cases[] = {
        // Nothing newer, asked by hand: the information only.
        {"1.0.01.12.2013", "1.0.31.10.2013", "1.0.15.11.2013", {}, {"none"}, {}, "обновлений нет"},
        {"1.0.31.10.2013", "1.0.31.10.2013", "1.0.31.10.2013", {}, {"none"}, {}, "обновлений нет"},
        // A newer release, declined, and an older beta: no beta question.
        {"1.0.01.11.2013", "1.0.15.11.2013", "1.0.31.10.2013", {MessageBalloon::No}, {"release"}, {},
         "обновление отложено"},
        // Both newer: the release taken, no beta question.
        {"1.0.01.01.2013", "1.0.31.10.2013", "1.0.15.11.2013", {MessageBalloon::Yes}, {"release"}, {"release"},
         ": обновление начато"},
        // Both newer: the release declined, the beta taken.
        {"1.0.01.01.2013", "1.0.31.10.2013", "1.0.15.11.2013", {MessageBalloon::No, MessageBalloon::Yes},
         {"release", "beta"}, {"beta"}, "обновление до beta-версии начато"},
        // Both declined.
        {"1.0.01.01.2013", "1.0.31.10.2013", "1.0.15.11.2013", {MessageBalloon::No, MessageBalloon::No},
         {"release", "beta"}, {}, "обновление отложено"},
        // Only the beta newer (its date later than the release's).
        {"1.0.31.10.2013", "1.0.31.10.2013", "1.0.15.11.2013", {MessageBalloon::Yes}, {"beta"}, {"beta"},
         "обновление до beta-версии начато"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.own) + " " + c.release + " " + c.beta);
        FakeHost host;
        host.answers = c.answers;
        const QByteArray body = QByteArray(c.release) + "\r\n" + c.beta + "\r\n";
        answerVersionFile(host, body, {QString::fromLatin1(kBase), QString::fromLatin1(c.own), true});
        QStringList questions;
        for (const QString& text : host.asked)
            questions << questionOf(text);
        EXPECT_EQ(questions, c.questions);
        EXPECT_EQ(host.started, c.started);
        ASSERT_FALSE(host.lines.isEmpty());
        EXPECT_TRUE(host.lines.last().startsWith(QStringLiteral("Проверка обновлений: ")));
        EXPECT_TRUE(host.lines.last().contains(QString::fromUtf8(c.outcome))) << host.lines.last().toStdString();
        for (const QString& title : host.titles)
            EXPECT_EQ(title, QString::fromUtf8(kTitleChecked));
    }
}

TEST(UpdateOffer, AnUpdaterThatDoesNotStartIsLoggedWithItsReason)
{
    FakeHost host;
    host.starts = false;
    host.answers = {MessageBalloon::Yes};
    answerVersionFile(host, "1.0.31.10.2013\n1.0.15.11.2013\n", {QString::fromLatin1(kBase), "1.0.01.01.2013", false});
    EXPECT_EQ(host.started, QStringList{"release"});
    ASSERT_EQ(host.lines.size(), 2);
    EXPECT_EQ(host.lines[0], QStringLiteral("Обновление не начато: запуск не удался"));
    EXPECT_TRUE(host.lines[1].endsWith(QStringLiteral(": обновление не начато"))) << host.lines[1].toStdString();
    // The beta is not offered after the release was accepted.
    EXPECT_EQ(host.asked.size(), 1);
}

TEST(UpdateOffer, AFileOrOwnVersionWithoutDatesFailsAndOnlyTheManualCheckSaysSo)
{
    const struct {
        const char* own;
        QByteArray body;
        const char* why;
    } cases[] = {
        {"1.0.01.01.2013", "<!DOCTYPE html>\n<html></html>\n", ""},
        {"1.0.01.01.2013", "", ""},
        {"без даты", "1.0.31.10.2013\n1.0.15.11.2013\n", "не оканчивается датой"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        for (const bool manual : {false, true}) {
            FakeHost host;
            answerVersionFile(host, c.body, {QString::fromLatin1(kBase), QString::fromUtf8(c.own), manual});
            EXPECT_TRUE(host.started.isEmpty());
            ASSERT_EQ(host.lines.size(), 1);
            EXPECT_TRUE(host.lines[0].startsWith(QStringLiteral("Проверка обновлений не выполнена: ")));
            EXPECT_TRUE(host.lines[0].contains(QString::fromUtf8(c.why)));
            if (!manual) {
                EXPECT_TRUE(host.asked.isEmpty());
                continue;
            }
            ASSERT_EQ(host.kinds.size(), 1);
            EXPECT_EQ(host.kinds[0], BalloonKind::Error);
            EXPECT_EQ(host.titles[0], QString::fromUtf8(kTitleErrorLower));
            EXPECT_EQ(host.asked[0], host.lines[0]);
        }
    }
}

}  // namespace
}  // namespace corvane
