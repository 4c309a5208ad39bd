// The intake's texts follow the interface language: the device message
// texts, the tracker session grid and the incoming-messages window read
// the language manager when they are built, and the language switch fits
// the messages window's columns through its own auto_size.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QTableView>
#include <cmath>

#include "intake/message_texts.h"
#include "intake/messages_model.h"
#include "intake/tracker_sessions.h"
#include "intake/windows/tfm_mess_gps.h"
#include "shell/language.h"

namespace corvane {
namespace CORVANE_TU {

class IntakeLanguage : public ::testing::Test {
protected:
    void SetUp() override
    {
        lang.scan(QDir::tempPath() + QStringLiteral("/corvane-no-such-folder"));  // Russian, English
    }
    void TearDown() override { lang.setlanguage(0); }
    void english() { ASSERT_EQ(lang.setlanguage(1), 1); }

    Language& lang = Language::instance();
};

QString messText(int code, qint64 speed = 0)
{
    MessPoint p;
    p.idObj = 5;
    p.message = code;
    p.speed = speed;
    return decode_mess(p, nullptr);
}

TEST_F(IntakeLanguage, DeviceMessageTextsSwitchWithTheLanguage)
{
    struct Case {
        int code;
        qint64 speed;
        const char* russian;
        const char* english;
    };
    const Case cases[] = {
        {118, 0, "Нет спутниковых (SAT) данных", "No satellite (SAT) data"},
        {235, 2, "OFF Датчик:2", nullptr},  // 107 with bit 7
        {1, 0, "Неизвестное сообщение. Код: 0x01", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(messText(c.code, c.speed), QString::fromUtf8(c.russian)) << c.code;
    english();
    for (const Case& c : cases) {
        const QString text = messText(c.code, c.speed);
        EXPECT_NE(text, QString::fromUtf8(c.russian)) << c.code;
        EXPECT_FALSE(text.isEmpty()) << c.code;
        if (c.english) {
            EXPECT_EQ(text, QString::fromUtf8(c.english));
        }
    }
    // The sensor number stays at the end of the translated text.
    EXPECT_TRUE(messText(107, 2).endsWith(QLatin1Char('2')));
}

TEST_F(IntakeLanguage, SessionGridTextsSwitchWithTheLanguage)
{
    TrackerSessions sessions(60, 5);
    sessions.add(1);
    sessions.step();
    const TrackerSessionRow russian = sessions.rows().at(0);
    EXPECT_EQ(russian.object, QString::fromUtf8("Неизвестно"));
    EXPECT_EQ(russian.session, QString::fromUtf8("0сек."));

    english();
    sessions.step();
    EXPECT_EQ(sessions.rows().at(0).object, QStringLiteral("Unknown"));
    EXPECT_EQ(sessions.rows().at(0).session, QStringLiteral("1s"));
    sessions.ended(1);
    EXPECT_EQ(sessions.rows().at(0).session, QStringLiteral("Session ended..."));
}

TEST_F(IntakeLanguage, MessagesWindowHeadersAndColumnsFollowTheSwitch)
{
    TfmMessGps window;
    lang.registerWindow(&window);  // as the program's window creation does
    auto* tbl = window.findChild<QTableView*>(QStringLiteral("tbl"));
    ASSERT_NE(tbl, nullptr);
    EXPECT_EQ(window.model()->headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("Получено"));

    auto* filter = window.findChild<QComboBox*>(QStringLiteral("cbObjects"));
    ASSERT_NE(filter, nullptr);
    mess_auto e;
    e.idObj = 12;
    window.addtotable({e});
    filter->setCurrentIndex(1);

    english();
    // The filter's first item is translated; the chosen object stays chosen.
    EXPECT_EQ(filter->itemText(0), QStringLiteral("All objects"));
    EXPECT_EQ(filter->currentText(), QStringLiteral("12"));
    tbl->setColumnWidth(2, 1);
    lang.refresh_sgs();  // the main window's step after a switch
    EXPECT_EQ(window.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Received"));

    // The switch fits the columns through the window's own auto_size: the
    // object column squeezed by hand got the width of its (English, wider
    // than "12") header back.
    const QString objectHeader = window.model()->headerData(2, Qt::Horizontal).toString();
    EXPECT_EQ(objectHeader, QStringLiteral("Object"));
    const QFontMetrics fm = tbl->fontMetrics();
    const int fitted = int(std::lround(fm.horizontalAdvance(objectHeader) * 1.5)) + tbl->lineWidth() + 3;
    EXPECT_EQ(tbl->columnWidth(2), fitted);
}

}  // namespace
}  // namespace corvane
