// The browser window: the page of edUrl fetched through the program's client
// and shown as text, with nothing else loaded; its buttons and bad input.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include "map/inet_fetcher.h"
#include "map/windows/tfminet.h"
#include "shell/cp1251.h"
#include "shell/settings.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/test_caps.h"

using namespace corvane;
using corvane::test::FakeHttpServer;
using corvane::test::HttpReply;

namespace CORVANE_TU {

class TfmInetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isListening());
        window.setFetcher(&inet);
        server.serve("/page", HttpReply::bytes("<html><head><title>t</title>"
                                               "<link rel=\"stylesheet\" href=\"/style.css\">"
                                               "<script src=\"/x.js\"></script></head><body>"
                                               "<p>Подтвердите, что вы человек</p>"
                                               "<img src=\"/a.png\"><img src=\"" + server.url("/b.png").toEncoded() + "\">"
                                               "<a href=\"/next\">дальше</a></body></html>",
                                               "text/html; charset=utf-8"));
    }

    // Waits for the fetch started by the last navigation to end.
    bool waitPage()
    {
        const QDeadlineTimer deadline(testCapMs(kHangCapMs));
        while (window.loading() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::processEvents();
        return !window.loading();
    }

    QString url(const char* path) { return server.url(path).toString(); }

    FakeHttpServer server;
    Settings settings;
    InetFetcher inet{settings};
    TfmInet window;
};

TEST_F(TfmInetTest, ShowingTheWindowShowsThePageOfItsAddressAndLoadsNothingElse)
{
    window.edUrl->setText(url("/page"));
    window.show();
    ASSERT_TRUE(waitPage());
    EXPECT_TRUE(window.wbInet->toPlainText().contains(QStringLiteral("Подтвердите, что вы человек")));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].header("User-Agent"), inetUserAgent().toUtf8());
    for (const char* path : {"/a.png", "/b.png", "/style.css", "/x.js"})
        EXPECT_EQ(server.requestCount(path), 0) << path;
    EXPECT_EQ(window.size(), QSize(680, 518));
    window.hide();
}

TEST_F(TfmInetTest, AnEmptyAddressShowsAnEmptyPage)
{
    window.navigate(url("/page"));
    ASSERT_TRUE(waitPage());
    ASSERT_FALSE(window.wbInet->toPlainText().isEmpty());
    window.edUrl->clear();
    window.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.wbInet->toPlainText().isEmpty());
    EXPECT_FALSE(window.loading());
    EXPECT_EQ(server.requests().size(), 1);
    window.hide();
}

TEST_F(TfmInetTest, EnterRefreshAndLinksFetchAgain)
{
    window.show();
    window.edUrl->setText(url("/page"));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(window.edUrl, &press);
    ASSERT_TRUE(waitPage());
    EXPECT_TRUE(window.isVisible()) << "Enter in the address line does not close the window";
    EXPECT_EQ(server.requestCount("/page"), 1);
    window.btRefresh->click();
    ASSERT_TRUE(waitPage());
    EXPECT_EQ(server.requestCount("/page"), 2);
    server.serve("/next", HttpReply::bytes("второй", "text/plain; charset=utf-8"));
    emit window.wbInet->anchorClicked(QUrl("/next"));
    ASSERT_TRUE(waitPage());
    EXPECT_EQ(window.edUrl->text(), url("/next"));
    EXPECT_EQ(window.wbInet->toPlainText(), QStringLiteral("второй"));
    window.hide();
}

TEST_F(TfmInetTest, ACp1251PageIsReadByItsCharset)
{
    server.serve("/cp", HttpReply::bytes("<html><head><meta http-equiv=\"Content-Type\" "
                                         "content=\"text/html; charset=windows-1251\"></head><body>"
                                         + toCp1251(QStringLiteral("Доступ ограничен"))
                                         + "</body></html>",
                                         "text/html"));
    window.navigate(url("/cp"));
    ASSERT_TRUE(waitPage());
    EXPECT_TRUE(window.wbInet->toPlainText().contains(QStringLiteral("Доступ ограничен")));
}

TEST_F(TfmInetTest, BadInputGivesAStatusLineAndAnEmptyPage)
{
    server.serve("/bad", HttpReply::bytes("<html><body>\xff\xfe\xc3</body></html>",
                                          "text/html; charset=utf-8"));
    QStringList lines;
    QObject::connect(&window, &TfmInet::statusLine, [&](const QString& l) { lines << l; });
    struct Case {
        QString address;
        const char* why;
    };
    const Case cases[] = {
        {QStringLiteral("no address at all"), "неверный адрес"},
        {QStringLiteral("http://"), "неверный адрес"},
        {url("/bad"), "не читается"},
        {QStringLiteral("http://127.0.0.1:1/closed"), ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        window.navigate(c.address);
        ASSERT_TRUE(waitPage());
        ASSERT_EQ(lines.size(), ++n);
        const QString line = lines.last();
        EXPECT_TRUE(line.contains(QString::fromUtf8(c.why))) << line.toStdString();
        EXPECT_TRUE(window.wbInet->toPlainText().isEmpty());
        EXPECT_FALSE(window.lbStatus->isHidden());
    }
}

TEST_F(TfmInetTest, BreakClosesTheWindowWithItsSignalAndCloseOnlyCloses)
{
    int breaks = 0;
    QObject::connect(&window, &TfmInet::breakPressed, [&] { ++breaks; });
    QTimer::singleShot(0, &window, [this] { window.btClose->click(); });
    EXPECT_EQ(window.exec(), int(QDialog::Rejected));
    EXPECT_EQ(breaks, 0);
    // "Прервать" while the page is still coming: the fetch ends with the window.
    server.serveSlow("/slow", {"<html>", "<body>late</body></html>"}, 3000, "text/html");
    window.edUrl->setText(url("/slow"));
    QTimer::singleShot(100, &window, [this] {
        EXPECT_TRUE(window.loading());
        window.btBreak->click();
    });
    EXPECT_EQ(window.exec(), int(QDialog::Rejected));
    EXPECT_EQ(breaks, 1);
    EXPECT_FALSE(window.loading());
}

}  // namespace
