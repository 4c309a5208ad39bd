// The fills and drains window in the whole program as its entry wires it:
// opened from the main window's button for the selected object, it shows
// the fills and drains of the track's period whether or not report 4 was
// built before.
#include "analysis/windows/report4_page.h"
#include "analysis/windows/tfmsliv.h"
#include "app/report_pages_wiring.h"
#include "app/reports_wiring.h"
#include "shell/language.h"
#include "shell/windows/tform1.h"
#include "tests/app/choose_object.h"
#include "tests/app/wired_program_fixture.h"
#include "tests/support/run_events.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimeEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

class FuelEventsProgram : public test::WiredProgramTest {
protected:
    FuelEventsProgram() : WiredProgramTest(QStringLiteral("sliv")) {}

    void exec(const QString& sql)
    {
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    }

    FuelLevelReportPage& report4() { return wired()->reports().pages().report4(); }

    void settle()
    {
        for (int i = 0; i < 10; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            ASSERT_TRUE(report4().waitIdle());
        }
        // The events are listed once their places are found.
        if (TfmSliv* sliv = app().forms.fmSliv.data()) {
            ASSERT_TRUE(test::runEventsUntil([sliv] { return !sliv->placing(); }));
        }
    }
};

// Yesterday the tank of car 51 held 20 litres, then 80 from 10:05: one fill
// of 60 litres. Report 4 was never built; the window computes it.
TEST_F(FuelEventsProgram, TheWindowShowsTheFillsOfTheSelectedObjectWithoutReport4BuiltFirst)
{
    const QDate yesterday = QDate::currentDate().addDays(-1);
    const QString day = yesterday.toString(QStringLiteral("yyyy-MM-dd"));
    exec(QStringLiteral("INSERT INTO gps_objects (id_obj, name, active, minfuel, maxfuel, capacity) "
                        "VALUES (51, 'Car51', '1', 0, 1000, 100)"));
    QString sql = QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, lat, lon, speed, message, satellite) "
                                 "VALUES (51, '%1', '09:59:00', 55.5, 37.5, 0, 255, 9)")
                      .arg(day);
    for (int i = 0; i < 14; ++i)
        sql += QStringLiteral(", (51, '%1', '10:%2:00', 0, 0, %3, 4, 0)")
                   .arg(day)
                   .arg(i, 2, 10, QLatin1Char('0'))
                   .arg(i < 5 ? 200 : 800);
    exec(sql);
    ASSERT_TRUE(wired()->program().refresh_all_objects());
    wired()->objects().refresh_objects();
    const TForm1::PeriodEdits e = form1()->periodEdits();
    e.beginDate->setDate(yesterday);
    e.beginTime->setTime(QTime(0, 0));
    e.endDate->setDate(QDate::currentDate());
    e.endTime->setTime(QTime(23, 59, 59));
    test::chooseObject(*wired(), 51);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(report4().readings().empty());

    auto* open = form1()->findChild<QToolButton*>(QStringLiteral("AdvGlowButton40"));
    ASSERT_NE(open, nullptr);
    open->click();
    settle();
    TfmSliv* sliv = app().forms.fmSliv.data();
    ASSERT_NE(sliv, nullptr);
    EXPECT_TRUE(sliv->isVisible());
    ASSERT_EQ(sliv->fuelEvents().size(), 1u);
    EXPECT_EQ(sliv->fuelEvents()[0].amount, 60);
    ASSERT_NE(sliv->sgSliv->item(0, 3), nullptr);
    EXPECT_EQ(sliv->sgSliv->item(0, 3)->text(), "+60");
    EXPECT_TRUE(sliv->rich1->toPlainText().contains(restr(1335) + "60")) << sliv->rich1->toPlainText().toStdString();

    // "Строить" again on the readings now there gives the same.
    sliv->AdvGlowButton1Click();
    settle();
    EXPECT_EQ(sliv->fuelEvents().size(), 1u);
    sliv->close();
}

}  // namespace
}  // namespace corvane
