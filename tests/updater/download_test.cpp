// The three-part download against the local fake server: pause and resume
// with Range requests for the missing bytes only, a changed ETag, and the
// window's answers to a reply without a size and to a final 204.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include "tests/support/fake_http_server.h"
#include "tests/support/test_caps.h"
#include "updater/multipart_download.h"
#include "updater/windows/tform1.h"

using namespace corvane;
using namespace corvane::updater;
using corvane::test::FakeHttpServer;
using corvane::test::HttpReply;

namespace CORVANE_TU {

// Runs the event loop until `done` holds or `ms` have passed.
template <typename F>
bool waitFor(F done, int ms = kHangCapMs)
{
    // The cap passes through testCapMs, while pump() below takes its milliseconds as they are.
    QDeadlineTimer deadline(testCapMs(ms));
    while (!done()) {
        // The condition is tested before the deadline, so a `done` that already holds returns true
        // without running a single event.
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns at once when nothing is pending, and the short sleep keeps the
        // loop from taking a whole core while the transfer goes on.
        QThread::msleep(2);
    }
    return true;
}

// Runs the event loop for `ms` (not scaled).
void pump(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
}

// The ends a download reported.
struct Ends {
    QList<int> statuses;
    explicit Ends(MultipartDownload& dl)
    {
        // The lambda keeps `this`, so an Ends has to stay where it was built for as long as the
        // download can still report.
        QObject::connect(&dl, &MultipartDownload::requestDone, [this](int status, const QString&) { statuses << status; });
    }
    qsizetype count() const { return statuses.size(); }
};

QByteArray randomBytes(int n, quint32 seed)
{
    // The same seed gives the same bytes on every run, and two seeds give different bodies of
    // equal length, which the ETag test needs.
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator g(seed);
    for (char& c : b)
        c = char(g.generate() & 0xFF);
    return b;
}

QByteArray sha256(const QByteArray& b)
{
    return QCryptographicHash::hash(b, QCryptographicHash::Sha256);
}

QByteArray fileBytes(const QString& path)
{
    // A file that cannot be opened reads as empty, so its hash does not match that of a body with
    // bytes in it.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// (from, to) of every Range header the server saw for `path`.
QList<QPair<qint64, qint64>> ranges(const FakeHttpServer& server, const QByteArray& path)
{
    QList<QPair<qint64, qint64>> out;
    for (const auto& r : server.requests()) {
        // Requests without a byte range, and those of other methods such as HEAD, are left out.
        // "bytes=100-199" becomes (100, 199) once the six characters of "bytes=" are cut off.
        const QByteArray range = r.header("Range");
        if (r.path() != path || r.method != "GET" || !range.startsWith("bytes="))
            continue;
        const QList<QByteArray> ends = range.mid(6).split('-');
        out.append({ends.value(0).toLongLong(), ends.value(1).toLongLong()});
    }
    // Parts that load side by side may reach the server in any order. Sorting by the first byte
    // lets the tests match ranges to parts by position.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(MultipartDownload, PausedAtFortyPercentAndResumedAsksOnlyForTheMissingBytes)
{
    FakeHttpServer server;
    ASSERT_TRUE(server.isListening());
    const QByteArray body = randomBytes(300000, 7);
    server.serveRanged("/sf/exe.zip", body, "\"v1\"", 4000, 15);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("exe.zip"));
    const QString state = target + QStringLiteral(".Status");

    MultipartDownload dl;
    QStringList lines;
    QObject::connect(&dl, &MultipartDownload::display, [&](const QString& l) { lines << l; });
    Ends done(dl);
    QString error;
    ASSERT_TRUE(dl.start(server.url("/sf/exe.zip"), target, state, &error));
    // 40 percent of 300000 is 120000 bytes. The count grows in blocks, hence >= and the later
    // check that the pause came before the end.
    ASSERT_TRUE(waitFor([&] { return dl.bytesReceived() >= body.size() * 4 / 10; }));
    dl.pause();
    const qint64 paused = dl.bytesReceived();
    EXPECT_LT(paused, body.size());
    EXPECT_TRUE(lines.contains(QStringLiteral("HeaderEnd ContentLength=300000")));
    EXPECT_EQ(ranges(server, "/sf/exe.zip").size(), 3);

    // The state is read before the resume can write to it again. It is the baseline for the ranges
    // expected below, and its byte count must agree with what the paused download reported.
    DownloadState saved;
    ASSERT_TRUE(DownloadState::load(state, &saved));
    ASSERT_EQ(saved.parts.size(), 3);
    EXPECT_EQ(saved.bytesDone(), paused);

    // Forgets the first run's requests, so that ranges() below returns what the resume asked for
    // and nothing else.
    server.clearRequests();
    MultipartDownload again;  // a new run of the updater
    Ends doneAgain(again);
    // The new object has seen none of the first run, so where to go on can come only from the
    // state file and the partly written target.
    ASSERT_TRUE(again.resume(server.url("/sf/exe.zip"), target, state, &error));
    ASSERT_TRUE(waitFor([&] { return doneAgain.count() == 1; }));
    EXPECT_EQ(doneAgain.statuses.at(0), 200);
    EXPECT_EQ(again.bytesReceived(), body.size());
    EXPECT_EQ(sha256(fileBytes(target)), sha256(body));

    // Only the bytes after what each part had stored were asked for.
    const QList<QPair<qint64, qint64>> resumed = ranges(server, "/sf/exe.zip");
    qint64 asked = 0;
    for (qsizetype i = 0; i < resumed.size(); ++i) {
        // A part that was complete at the pause needs no request, so there may be fewer ranges
        // than parts. The offset lines the ranges up with the last parts: with two ranges and
        // three parts, range 0 is compared with part 1. This takes the finished parts to be the
        // leading ones.
        const DownloadPart& p = saved.parts.at(i + (saved.parts.size() - resumed.size()));
        EXPECT_EQ(resumed.at(i).first, p.from + p.done);
        EXPECT_EQ(resumed.at(i).second, p.to);
        // Both ends of a range are inclusive, hence the + 1: 100-199 is 100 bytes.
        asked += resumed.at(i).second - resumed.at(i).first + 1;
    }
    EXPECT_EQ(asked, body.size() - paused);
    EXPECT_EQ(done.count(), 0);  // a pause is not an end
}

TEST(MultipartDownload, AChangedETagMakesTheResumeStartOver)
{
    FakeHttpServer server;
    const QByteArray first = randomBytes(120000, 1);
    server.serveRanged("/sf/exe.zip", first, "\"v1\"", 2000, 10);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("exe.zip"));
    const QString state = target + QStringLiteral(".Status");
    MultipartDownload dl;
    QString error;
    ASSERT_TRUE(dl.start(server.url("/sf/exe.zip"), target, state, &error));
    ASSERT_TRUE(waitFor([&] { return dl.bytesReceived() >= 30000; }));
    dl.pause();

    const QByteArray second = randomBytes(120000, 2);
    // The path and the length stay the same, and only the bytes and the ETag differ. A resume that
    // went by size alone would join the halves of two files.
    server.serveRanged("/sf/exe.zip", second, "\"v2\"");
    server.clearRequests();
    // Connected after the pause, so it counts the ends of the resumed download only.
    Ends done(dl);
    ASSERT_TRUE(dl.resume(server.url("/sf/exe.zip"), target, state, &error));
    ASSERT_TRUE(waitFor([&] { return done.count() == 1; }));
    EXPECT_EQ(done.statuses.at(0), 200);
    EXPECT_EQ(sha256(fileBytes(target)), sha256(second));
    // Three ranges, the lowest from byte 0, show that the 30000 or more bytes already stored were
    // not built upon. The hash above shows that none of them stayed in the file.
    const auto asked = ranges(server, "/sf/exe.zip");
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked.first().first, 0);
}

struct WindowFixture {
    // Members are destroyed in reverse order, so the server and the folder outlive the window that
    // uses them.
    FakeHttpServer server;
    QTemporaryDir d;
    std::unique_ptr<TForm1> form;
    QList<corvane::BalloonMessage> balloons;

    void open(const QString& argument)
    {
        // The address is set before the window is built and stays until the fixture ends, so it
        // holds whenever the window reads it.
        qputenv("CORVANE_UPDATE_BASE_URL", server.url("").toString().toUtf8());
        form = std::make_unique<TForm1>(d.path() + QLatin1Char('/'), argument);
        // Three short delays go with the four attempts counted in the test without a size: the
        // first one, and one after each delay.
        form->setRetryDelays({20, 40, 80});
        form->Assistant().setTestHook([this](const corvane::BalloonMessage& m) {
            balloons << m;
            return int(MessageBalloon::Ok);
        });
        form->show();
    }
    ~WindowFixture() { qunsetenv("CORVANE_UPDATE_BASE_URL"); }
    // The widgets are looked up by object name, so the names given in the form are part of what
    // these tests depend on.
    QString log() const { return form->findChild<QPlainTextEdit*>(QStringLiteral("DisplayMemo"))->toPlainText(); }
    bool enabled(const char* name) const { return form->findChild<QPushButton*>(QLatin1String(name))->isEnabled(); }
};

TEST(UpdaterWindow, BetaDownloadsTheBetaArchiveAndOtherArgumentsTheRelease)
{
    // Only "beta" picks the beta archive. The empty argument and the unknown "gamma" both fall
    // back to the release.
    for (const auto& [argument, path] : {std::pair{"beta", "/sf/exe_beta.zip"}, std::pair{"", "/sf/exe.zip"},
                                         std::pair{"gamma", "/sf/exe.zip"}}) {
        SCOPED_TRACE(argument);
        WindowFixture w;
        w.server.serveStatus("/sf/exe.zip", 404);
        w.server.serveStatus("/sf/exe_beta.zip", 404);
        w.open(QString::fromUtf8(argument));
        EXPECT_EQ(w.form->windowTitle(), QStringLiteral("Обновление \"Tarvisk\""));
        ASSERT_TRUE(waitFor([&] { return w.server.requestCount(path) > 0; }));
        ASSERT_TRUE(waitFor([&] { return w.log().contains(QStringLiteral("Код завершения #404")); }));
        // One request in all: a 404 is neither retried nor followed by a try at the other archive.
        EXPECT_EQ(w.server.requests().size(), 1);
        EXPECT_EQ(w.form->findChild<QLineEdit*>(QStringLiteral("edURL"))->text(), w.server.url(path).toString());
        EXPECT_TRUE(w.enabled("btStart"));
        EXPECT_FALSE(w.enabled("btStop"));
    }
}

TEST(UpdaterWindow, AServerWithoutContentLengthIsRetriedAFewTimesThenStopsWithAMessage)
{
    WindowFixture w;
    HttpReply reply = HttpReply::bytes("PK not really a zip");
    reply.noContentLength = true;
    w.server.serve("/sf/exe.zip", reply);
    w.open({});
    ASSERT_TRUE(waitFor([&] { return w.log().contains(QStringLiteral("Загрузка файла не удалась")); }));
    EXPECT_EQ(w.log().count(QStringLiteral("Ошибка загрузки файла")), 4);
    // Four attempts, each a HEAD and then a GET. The network layer may send
    // a GET once more by itself when the server's close of the connection
    // races the reply, so the attempts are counted by their HEADs.
    const auto heads = [&] {
        int n = 0;
        for (const test::HttpRequest& r : w.server.requests())
            n += r.method == "HEAD";
        return n;
    };
    EXPECT_EQ(heads(), 4);
    // Four attempts of a HEAD and a GET make 8 requests. The bound of 9 further down leaves room
    // for one GET repeated by the network layer.
    EXPECT_GE(w.server.requestCount("/sf/exe.zip"), 8);
    EXPECT_EQ(w.form->expectedSize(), 0);
    // One message for the whole series, not one for each failed attempt.
    ASSERT_EQ(w.balloons.size(), 1);
    EXPECT_TRUE(w.enabled("btStart"));
    EXPECT_FALSE(w.enabled("btStop"));
    EXPECT_FALSE(w.enabled("btPause"));
    EXPECT_FALSE(w.enabled("btResume"));
    // 200 ms is well over the longest retry delay of 80 ms, so a fifth attempt would have shown up
    // by now.
    pump(200);
    EXPECT_EQ(heads(), 4);  // and no more attempts
    EXPECT_LE(w.server.requestCount("/sf/exe.zip"), 9);
}

TEST(UpdaterWindow, AFinalStatus204LeavesTheButtonsAsTheyWere)
{
    WindowFixture w;
    w.server.serveStatus("/sf/exe.zip", 204);
    w.open({});
    ASSERT_TRUE(waitFor([&] { return w.log().contains(QStringLiteral("Загрузка файла прервана. Код завершения #204")); }));
    // Unlike after the 404 above, Start stays off and Stop stays on, and no message is shown.
    EXPECT_FALSE(w.enabled("btStart"));
    EXPECT_TRUE(w.enabled("btStop"));
    EXPECT_TRUE(w.enabled("btPause"));
    EXPECT_FALSE(w.enabled("btResume"));
    EXPECT_TRUE(w.balloons.isEmpty());
}

// Connections that break off in the middle: the window starts again after a
// pause, goes on from the state file and ends with the whole file.
TEST(UpdaterWindow, ABrokenTransferGoesOnFromWhereItStopped)
{
    WindowFixture w;
    const QByteArray body = randomBytes(200000, 9);
    w.server.serveRanged("/sf/exe.zip", body, "\"v1\"", 2000, 20);
    w.open({});
    ASSERT_TRUE(waitFor([&] { return w.log().contains(QStringLiteral("HeaderEnd ContentLength=200000")); }));
    auto* sb = w.form->findChild<QStatusBar*>(QStringLiteral("sb"));
    ASSERT_TRUE(sb);
    ASSERT_TRUE(waitFor([&] {
        // "Скачано байт: <n>  %: ..."
        const QString text = sb->currentMessage();
        // Splitting at single spaces gives "Скачано", "байт:" and then the number at index 2. Any
        // other text there converts to 0, so the wait simply goes on.
        return text.section(QLatin1Char(' '), 2, 2).toLongLong() >= 60000;
    }, 20000));
    // At least 60000 of the 200000 bytes are in by now, so there is something to continue from.
    w.server.dropConnections();
    ASSERT_TRUE(waitFor([&] { return w.log().contains(QStringLiteral("Загрузка файла успешно завершена")); }));
    // A single failure: the attempt after the dropped connections carries the file to its end.
    EXPECT_EQ(w.log().count(QStringLiteral("Ошибка загрузки файла")), 1);
    EXPECT_TRUE(w.log().contains(QStringLiteral("Продолжение загрузки")));
    EXPECT_EQ(sha256(fileBytes(w.form->layout().archive())), sha256(body));
    // No program to hand over to here: the installation says so.
    ASSERT_FALSE(w.balloons.isEmpty());
    EXPECT_EQ(w.balloons.first().title, QStringLiteral("ВНИМАНИЕ!"));
    EXPECT_TRUE(w.log().contains(QStringLiteral("Не найдена папка программы")));
}

}  // namespace
