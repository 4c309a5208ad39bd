// Interop: one recorded receiver log (GGA and RMC, a fix lost and found
// again, "GN" epochs) goes through socat into the COM port and through
// gpsd's gpsfake into gpsd, read with `gpspipe -w`. Every row the program
// stores must match gpsd's fix of that second.
#include "intake/nmea.h"
#include "tests/intake/com_port_fixture.h"
#include "tests/support/free_port.h"
#include "tests/support/test_caps.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <cmath>
#include <map>

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

constexpr double kMetresPerSecondPerKnot = 1852.0 / 3600.0;

QString logPath()
{
    return qEnvironmentVariable("CORVANE_SOURCE_DIR") + QStringLiteral("/tests/intake/data/receiver.nmea");
}

struct GpsdFix {
    int mode = 0;
    double lat = 0, lon = 0, alt = 0, speed = 0;
    bool hasAlt = false, hasSpeed = false;
};

// gpsd's last report of every second: "hh:mm:ss" -> fix.
std::map<QString, GpsdFix> gpsdFixes(QString* error)
{
    const int port = test::freeLoopbackPort();
    QProcess fake;
    fake.setProcessChannelMode(QProcess::MergedChannels);
    fake.start(QStringLiteral("gpsfake"), {QStringLiteral("-1"), QStringLiteral("-q"), QStringLiteral("-P"),
                                           QString::number(port), QStringLiteral("-c"), QStringLiteral("0.1"),
                                           logPath()});
    if (!fake.waitForStarted(testCapMs(kHangCapMs))) {
        *error = QStringLiteral("gpsfake does not start (Debian package gpsd-clients)");
        return {};
    }
    QElapsedTimer t;
    t.start();
    bool listening = false;
    while (!listening && t.elapsed() < testCapMs(kHangCapMs)) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(port));
        listening = probe.waitForConnected(200);
        if (!listening)
            QThread::msleep(50);
    }
    if (!listening) {
        *error = QStringLiteral("gpsd of gpsfake does not listen: ") + QString::fromLocal8Bit(fake.readAll());
        return {};
    }
    // gpspipe reads until gpsd reports the log's last second (gpsfake and
    // gpspipe do not end by themselves while both are there).
    QString last;
    {
        QFile log(logPath());
        if (log.open(QIODevice::ReadOnly))
            for (const QByteArray& line : log.readAll().split('\n')) {
                const NMEADataArray f = ParseNMEA(QString::fromLatin1(line));
                if (f.size() > 1 && f[1].size() >= 6)
                    last = f[1].left(2) + QLatin1Char(':') + f[1].mid(2, 2) + QLatin1Char(':') + f[1].mid(4, 2);
            }
    }
    const QByteArray end = "T" + last.toLatin1() + ".000Z";
    const auto reachedEnd = [&](const QByteArray& json) {
        // Both sentences of the last second reported.
        return json.count(end) >= 2;
    };
    QProcess pipe;
    pipe.start(QStringLiteral("gpspipe"), {QStringLiteral("-w"), QStringLiteral("localhost:%1").arg(port)});
    QByteArray json;
    QElapsedTimer reading;
    reading.start();
    while (!reachedEnd(json) && reading.elapsed() < testCapMs(kHangCapMs)
           && pipe.state() != QProcess::NotRunning) {
        pipe.waitForReadyRead(200);
        json += pipe.readAllStandardOutput();
    }
    if (!reachedEnd(json))
        *error = QStringLiteral("gpsd did not reach the end of the log: ") + QString::fromLocal8Bit(fake.readAll())
            + QString::fromLocal8Bit(pipe.readAllStandardError());
    pipe.kill();
    pipe.waitForFinished(5000);
    fake.terminate();
    if (!fake.waitForFinished(5000)) {
        fake.kill();
        fake.waitForFinished(5000);
    }
    std::map<QString, GpsdFix> out;
    for (const QByteArray& line : json.split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.value(QStringLiteral("class")).toString() != QLatin1String("TPV") || !o.contains(QStringLiteral("time")))
            continue;
        GpsdFix f;
        f.mode = o.value(QStringLiteral("mode")).toInt();
        f.lat = o.value(QStringLiteral("lat")).toDouble();
        f.lon = o.value(QStringLiteral("lon")).toDouble();
        f.hasAlt = o.contains(QStringLiteral("altMSL"));
        f.alt = o.value(QStringLiteral("altMSL")).toDouble();
        f.hasSpeed = o.contains(QStringLiteral("speed"));
        f.speed = o.value(QStringLiteral("speed")).toDouble();
        out[o.value(QStringLiteral("time")).toString().mid(11, 8)] = f;  // the last report of the second
    }
    return out;
}

class NmeaInterop : public test::ComPortTest {};

TEST_F(NmeaInterop, EveryStoredRowMatchesGpsdsFixOfThatSecond)
{
    ASSERT_TRUE(QFile::exists(logPath())) << logPath().toStdString();
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty()) << "socat is missing";
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("gpsfake")).isEmpty())
        << "gpsfake is missing (tools/install-deps)";
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("gpspipe")).isEmpty()) << "gpspipe is missing";

    // The program's side: socat holds the pty and writes the log once the
    // port is open.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString link = dir.filePath(QStringLiteral("receiver"));
    // -t 30: the pty stays open for 30 s after the log has been written.
    QProcess socat;
    socat.setStandardOutputFile(QProcess::nullDevice());
    socat.setStandardErrorFile(QProcess::nullDevice());
    socat.start(QStringLiteral("socat"),
                {QStringLiteral("-t"), QStringLiteral("30"), QStringLiteral("PTY,link=%1,raw,echo=0,wait-slave").arg(link),
                 QStringLiteral("SYSTEM:cat '%1'").arg(logPath())});
    ASSERT_TRUE(socat.waitForStarted(testCapMs(kHangCapMs)));
    ASSERT_TRUE(waitFor([&] { return QFile::exists(link); }));
    qputenv("CORVANE_COM7", link.toLocal8Bit());
    settings.comPeriod = 1;
    port = std::make_unique<ComPort>(settings, session, *this);
    ASSERT_TRUE(port->connect_to_gps());
    constexpr int kEpochs = 45;
    EXPECT_TRUE(waitFor([&] { return rows() >= kEpochs; })) << rows();
    pump(300);
    port->closeComPort();
    socat.terminate();
    if (!socat.waitForFinished(5000))
        socat.kill();
    socat.waitForFinished(5000);

    QString error;
    const std::map<QString, GpsdFix> gpsd = gpsdFixes(&error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_FALSE(gpsd.empty());

    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT time, lat, lon, height, speed, message FROM gps_coords ORDER BY id")));
    int stored = 0, compared = 0, lost = 0;
    while (q.next()) {
        ++stored;
        const QString time = q.value(0).toString();
        SCOPED_TRACE(time.toStdString());
        // The log's first twenty seconds lead gpsd in: it settles on the
        // stream there (and fills what it has not read from the positions
        // it has), so only the seconds from 12:00:00 are held against it.
        if (time < QStringLiteral("12:00:00"))
            continue;
        const auto it = gpsd.find(time);
        ASSERT_TRUE(it != gpsd.end()) << "gpsd has no fix of this second";
        ++compared;
        const GpsdFix& f = it->second;
        if (q.value(5).toInt() == 118) {
            ++lost;
            EXPECT_LT(f.mode, 2);
            continue;
        }
        EXPECT_EQ(q.value(5).toInt(), 255);
        EXPECT_EQ(f.mode, 3);
        EXPECT_NEAR(q.value(1).toDouble(), f.lat, 1e-6);
        EXPECT_NEAR(q.value(2).toDouble(), f.lon, 1e-6);
        ASSERT_TRUE(f.hasAlt);
        EXPECT_NEAR(q.value(3).toDouble(), f.alt, 1.0);
        ASSERT_TRUE(f.hasSpeed);
        EXPECT_NEAR(q.value(4).toDouble(), f.speed / kMetresPerSecondPerKnot, 1.0);
    }
    EXPECT_EQ(stored, kEpochs);
    EXPECT_EQ(compared, 25);  // 12:00:00 .. 12:00:24
    EXPECT_EQ(lost, 3);
}

}  // namespace
}  // namespace corvane
