// Texts of device messages and the message-window lines of rows.
#include <gtest/gtest.h>

#include "fake_objects.h"
#include "intake/intake_context.h"
#include "intake/message_texts.h"
#include "shell/daycount.h"

namespace corvane {
namespace CORVANE_TU {

// Sensor codes reuse the position fields as payload, so what speed, height and satellite mean
// depends on the code. For code 5 height picks the sensor. For codes 6 and 7 satellite carries the
// voltage reading above its low eight bits, which are flags.
MessPoint point(int code, qint64 speed, qint64 height = 0, qint64 satellite = 0, int idObj = 7)
{
    MessPoint p;
    p.idObj = idObj;
    p.message = code;
    p.speed = speed;
    p.height = height;
    p.satellite = satellite;
    return p;
}

TEST(DecodeMess, TextsByCode)
{
    test::FakeObjects objects;
    // Object 7 is the default id of point(), so every case below finds this coefficient. It
    // doubles the consumption of code 5: a speed of 123 is 12.3, shown as 24.6 litres.
    objects.add(7).fuelCoefficient = 2.0;
    struct Case {
        MessPoint p;
        const char* text;
    };
    // Code 6 packs two levels into speed, 600 in the low 16 bits and 2000 above them. Flags 0xB0
    // and 0x90 differ only in bit 0x20, and without it the second level is left out of the text.
    // For code 7 bit 0x10 selects another factor, so the same 1000 reads 35.5 and not 31.15. An
    // unknown code is printed in hex after bit 7 is taken off, so 255 gives 0x7F.
    const Case cases[] = {
        {point(4, 415), "Уровень топлива в баке:41литров."},
        {point(5, 123, 0), "Израсходовано топлива:24.6литров. Датчик:1"},
        // flags 0xB0: tank 2 fitted, factor 0.017857; 500 x 0.017857 = 8.9285 cut to 8.92
        {point(6, (2000 << 16) | 600, 0, (500 << 8) | 0xB0),
         "Уровень топлива в баке:60 / 100литров(U бортовое=8.92в)"},
        {point(6, (2000 << 16) | 600, 0, (500 << 8) | 0x90), "Уровень топлива в баке:60литров(U бортовое=8.92в)"},
        // flags 0: factor 0.031152; 1000 x 0.031152 = 31.152
        {point(7, 77, 0, 1000 << 8), "Вход №4:77у.е.(U бортовое=31.15в)"},
        {point(7, 77, 0, (1000 << 8) | 0x10), "Вход №4:77у.е.(U бортовое=35.5в)"},
        {point(91, 0), "Нажата тревожная кнопка"},
        {point(118, 0), "Нет спутниковых (SAT) данных"},
        {point(50, 0), "На линии связи \"Двойник\""},
        {point(106, 2), "ON Датчик:2"},
        {point(235, 4), "OFF Датчик:4"},  // 235 reads as 107
        {point(255, 0), "Неизвестное сообщение. Код: 0x7F"},
        {point(1, 0), "Неизвестное сообщение. Код: 0x01"},
        {point(122, 0), "Выключение ключа зажигания"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decode_mess(c.p, &objects), QString::fromUtf8(c.text)) << c.p.message;
}

TEST(DecodeMess, InputThreeUsesTheSelectedObjectsInputName)
{
    test::FakeObjects objects;
    EXPECT_EQ(decode_mess(point(106, 3, 0, 0, 99), &objects), QStringLiteral("ON Датчик:3"));
    // The names count from zero, so index 2 belongs to input 3. Before it is set, the generic text
    // with the sensor number is used.
    objects.inputNames[2] = QStringLiteral("Дверь");
    // Whatever object the point belongs to.
    EXPECT_EQ(decode_mess(point(106, 3, 0, 0, 99), &objects), QStringLiteral("Дверь ON"));
    EXPECT_EQ(decode_mess(point(107, 3, 0, 0, 99), &objects), QStringLiteral("Дверь OFF"));
    // Sensor 2 keeps the generic text, because the name was given to input 3.
    EXPECT_EQ(decode_mess(point(107, 2, 0, 0, 99), &objects), QStringLiteral("OFF Датчик:2"));
}

TEST(DecodeMess, ConsumptionOfAnUnknownObjectShowsTheSensorReading)
{
    test::FakeObjects objects;
    // Object 55 is not in the list, so no coefficient is applied and 123 stays 12.3. Height 1
    // counts from zero and is shown as sensor 2.
    EXPECT_EQ(decode_mess(point(5, 123, 1, 0, 55), &objects), QStringLiteral("Израсходовано топлива:12.3литров. Датчик:2"));
}

// The row keeps its numbers as text, while both times are day counts with the time of day in the
// fraction. An angle of -1 means there is none, and the position line then leaves it out.
pending_row row(const char* message, const char* lat, const char* lon)
{
    pending_row r;
    r.id_obj = QStringLiteral("12");
    r.msgTime = EncodeDate(2024, 7, 1) + EncodeTime(10, 0, 0, 0);
    r.recvTime = 45000.5;
    r.lat = QString::fromLatin1(lat);
    r.lon = QString::fromLatin1(lon);
    r.height = QStringLiteral("150");
    r.speed = QStringLiteral("20");
    r.message = QString::fromLatin1(message);
    r.system = QStringLiteral("0");
    r.angle = QStringLiteral("-1");
    r.satellite = QStringLiteral("5");
    r.starter = QStringLiteral("0");
    r.online = QStringLiteral("1");
    r.sim = QStringLiteral("1");
    return r;
}

TEST(WindowEntry, PositionLineKeepsTheSignAndNamesKeySystemAngle)
{
    pending_row r = row("255", "-33.5", "151.2");
    EXPECT_EQ(row_window_text(r, EntryForm::Download, nullptr),
              QStringLiteral(" S-33.5 E151.2 alt=150 sp=20 sat=5 key=On sys=gp sim=1 (Online)"));
    EXPECT_EQ(row_window_text(r, EntryForm::Tracker, nullptr),
              QStringLiteral(" S-33.5 E151.2 alt=150 sp=20 sat=5 key=On sys=gp (Online)"));
    // The starter value reads inverted: 0 gives key=On and 1 gives key=Off.
    r.starter = QStringLiteral("1");
    r.system = QStringLiteral("2");
    r.angle = QStringLiteral("270");
    r.online = QStringLiteral("0");
    // Zero takes the letter N, and -0.5 takes W while keeping its minus.
    r.lat = QStringLiteral("0");
    r.lon = QStringLiteral("-0.5");
    EXPECT_EQ(row_window_text(r, EntryForm::Download, nullptr),
              QStringLiteral(" N0 W-0.5 alt=150 sp=20 sat=5 key=Off sys=gp+gl sim=1 angle=270 (Offline)"));
    r.system = QStringLiteral("1");
    EXPECT_TRUE(row_window_text(r, EntryForm::Tracker, nullptr).contains(QStringLiteral(" sys=gl angle=270 (")));
}

TEST(WindowEntry, SensorLinesShowRawValues)
{
    test::FakeObjects objects;
    pending_row r = row("4", "255", "255");
    // The row line shows 415 as it came, where decode_mess turns the same reading into 41 litres.
    // The 255 coordinates do not appear in a sensor line.
    r.speed = QStringLiteral("415");
    EXPECT_EQ(row_window_text(r, EntryForm::Download, &objects),
              QStringLiteral(" Уровень топлива в баке:415у.е. (Online) "));
    EXPECT_EQ(row_window_text(r, EntryForm::Tracker, &objects),
              QStringLiteral(" Уровень топлива в баке:415у.е. (Online) "));
    r.message = QStringLiteral("6");
    r.speed = QString::number((2000 << 16) | 600);
    r.satellite = QString::number((500 << 8) | 0xB0);
    r.online = QStringLiteral("0");
    EXPECT_EQ(row_window_text(r, EntryForm::Download, &objects),
              QStringLiteral(" Уровень топлива в баке:600 / 2000у.е.(U бортовое=8.92в) (Offline) "));
    // The tracker line of code 6 is the message text, in litres.
    EXPECT_EQ(row_window_text(r, EntryForm::Tracker, &objects),
              QStringLiteral(" Уровень топлива в баке:60 / 100литров(U бортовое=8.92в) (Offline) "));
    r.message = QStringLiteral("91");
    EXPECT_EQ(row_window_text(r, EntryForm::Tracker, &objects), QStringLiteral(" Нажата тревожная кнопка (Offline) "));
}

TEST(WindowEntry, TimesAreMadeLocalAndRejectionsNamed)
{
    IntakeContext ctx;
    // The offset is subtracted, so -3 hours moves the message time forward by three. The
    // correction then adds one more hour, and 10:00 becomes 14:00. The receive time must come
    // through unchanged.
    ctx.tzOffset = -3.0 / 24;
    ctx.correctDate = [](double) { return 1.0 / 24; };
    const pending_row r = row("255", "1", "2");
    const mess_auto e = row_window_entry(r, EntryForm::Download, ctx);
    EXPECT_DOUBLE_EQ(e.msgTime, r.msgTime + 3.0 / 24 + 1.0 / 24);
    EXPECT_EQ(e.recvTime, r.recvTime);
    EXPECT_EQ(e.idObj, 12);
    // A rejected entry takes its times and object number as given, without the shift or the
    // correction, and puts the reason behind a fixed prefix.
    const mess_auto bad = rejected_entry(100.5, 200.25, 9, QStringLiteral("bad time"));
    EXPECT_EQ(bad.text, QStringLiteral("!!!Invalid: bad time"));
    EXPECT_EQ(bad.msgTime, 100.5);
    EXPECT_EQ(bad.idObj, 9);
}

}  // namespace
}  // namespace corvane
