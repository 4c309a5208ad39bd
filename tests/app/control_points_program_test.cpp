// The control points in the whole program as its entry wires it: the two
// buttons of the track settings dialog's page "Контрольные точки" name the
// positions on the program's own database, the assignment in its worker.
#include "app/control_points_wiring.h"
#include "app/wired_program.h"
#include "monitor/windows/tfmsetgps.h"
#include "tests/app/wired_program_fixture.h"
#include "tests/support/run_events.h"

#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

class ControlPointsWholeProgram : public test::WiredProgramTest {
protected:
    ControlPointsWholeProgram() : WiredProgramTest(QStringLiteral("ctl")) {}

    void exec(const QString& sql)
    {
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
    QString contrOf(qint64 id)
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("SELECT contr FROM gps_coords WHERE id=?"));
        q.addBindValue(id);
        return q.exec() && q.next() ? q.value(0).toString() : QStringLiteral("<none>");
    }
    qint64 position(double lon, double lat, const QString& contr)
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("INSERT INTO gps_coords (id_obj, `date`, `time`, lat, lon, message, contr) "
                                 "VALUES (5, UTC_DATE(), '10:00:00', ?, ?, 255, ?)"));
        q.addBindValue(lat);
        q.addBindValue(lon);
        q.addBindValue(contr);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        return q.lastInsertId().toLongLong();
    }
};

TEST_F(ControlPointsWholeProgram, TheDialogsButtonsNameThePositions)
{
    app().session.busy = false;
    exec(QStringLiteral("INSERT INTO bookmarks (b_group, b_name, b_lon, b_lat, b_level, radius) "
                        "VALUES ('g', 'Склад', 37.6, 55.75, 2, 100)"));
    exec(QStringLiteral("INSERT INTO sdir_settlements (region, city, lon, lat) VALUES ('Область', 'Город', 38.5, 55.5)"));
    const qint64 atMark = position(37.6, 55.75, QStringLiteral("Старое"));
    const qint64 nearTown = position(38.5, 55.5, QStringLiteral("Старое"));
    TfmSetGPS* dialog = app().forms.fmSetGPS.data();
    ASSERT_NE(dialog, nullptr);

    // A full recalculation of the recent window, in the background.
    auto* wiring = dynamic_cast<ControlPointsWiring*>(app().seams.analysis.controlPoints);
    ASSERT_NE(wiring, nullptr);
    const int before = wiring->worker.started();
    dialog->btCalcContr->click();
    // Until the run has ended: its names are in the table before its end
    // is handed back to the main thread. The look at the table between
    // two passes of the events leaves the worker and the server the
    // processor (a loaded machine may have one to share).
    const bool ended = test::runEventsUntil(
        [&] {
            return wiring->worker.started() > before && !wiring->worker.running()
                   && contrOf(atMark) == QStringLiteral("Склад") && contrOf(nearTown) == QStringLiteral("-");
        },
        120000);
    EXPECT_TRUE(ended) << "the recalculation did not end";
    EXPECT_EQ(contrOf(atMark), QStringLiteral("Склад"));
    EXPECT_EQ(contrOf(nearTown), QStringLiteral("-"));

    // The unnamed one after the settlements directory, in its worker: the
    // button is back once it has answered.
    dialog->btCalcContr2->click();
    EXPECT_FALSE(dialog->btCalcContr2->isEnabled());
    EXPECT_TRUE(test::runEventsUntil([&] { return dialog->btCalcContr2->isEnabled(); }));
    EXPECT_EQ(contrOf(nearTown), QStringLiteral("Область\\Город"));
    EXPECT_EQ(contrOf(atMark), QStringLiteral("Склад"));
    EXPECT_FALSE(app().session.processingShown);
}

}  // namespace
}  // namespace corvane
