// The odometer in the whole program: the objects directory's "Пробег"
// column follows a recalculation without a reload of the objects, and the
// properties dialog's odometer dialog recalculates the edited object.
#include "analysis/windows/tfmprobeg.h"
#include "analysis/windows/tfmprobeg2.h"
#include "app/planner_wiring.h"
#include "data/objects.h"
#include "data/object_form.h"
#include "data/windows/object_directory_model.h"
#include "data/windows/tfmaddobject.h"
#include "data/windows/tfmsprobj.h"
#include "shell/geo_math.h"
#include "shell/numtext.h"
#include "tests/app/wired_program_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

namespace corvane {
namespace CORVANE_TU {

// Follows an odometer recalculation from stored positions to the places that show its result.
// addObjects puts two objects and one short track into the database and loads them. One test then
// runs the planner's mileage task and checks the object in memory, the directory row and the
// database; the other goes through the properties dialog and its modal odometer dialog. Both
// expect the old reading of 100 plus the length of the track.
class MileageProgram : public test::WiredProgramTest {
protected:
    MileageProgram() : WiredProgramTest(QStringLiteral("mlg")) {}

    // A failed assertion here leaves only this helper; the failure is recorded, but the calling
    // test goes on.
    void exec(const QString& sql)
    {
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    }
    void addObjects()
    {
        exec(QStringLiteral("INSERT INTO gps_objects (id_obj, name, active, prkm1, prkm2) VALUES "
                            "(41, 'Car41', '1', 100, 100), (42, 'Car42', '1', 7, 7)"));
        // Two positions 0.1 degree of longitude apart at latitude 55, about 6.4 km, so Car41
        // should end near 106.4. Car42 gets no positions.
        exec(QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, lat, lon, speed, message, satellite) VALUES "
                            "(41, '2024-01-05', '10:00:00', 55.0, 37.00, 10, 255, 9),"
                            "(41, '2024-01-05', '10:10:00', 55.0, 37.10, 10, 255, 9)"));
        // The rows were written straight to the table, so the program has to load them before the
        // object lists are refreshed.
        ASSERT_TRUE(wired()->program().refresh_all_objects());
        wired()->objects().refresh_objects();
    }
    QString directoryMileage(qint32 idObj)
    {
        const ObjectDirectoryModel& model = app().forms.fmSprObj->model();
        const int r = model.rowOf(idObj);
        // A missing object gives a readable text that fails the comparison, instead of an invalid
        // model index.
        return r < 0 ? QStringLiteral("(no row)") : model.data(model.index(r, 3), Qt::DisplayRole).toString();
    }
};

TEST_F(MileageProgram, TheDirectoryRowShowsTheRecalculatedOdometer)
{
    addObjects();
    ASSERT_NE(app().forms.fmSprObj.data(), nullptr);
    // The reading before the task, so that the later value proves the open directory was updated.
    ASSERT_EQ(directoryMileage(41), QStringLiteral("100"));

    QString why;
    ASSERT_TRUE(wired()->planner().mileageTask(&why)) << why.toStdString();

    const Objects& objects = wired()->program().objects();
    const obj& o = objects.allObjects[size_t(objects.ind_from_id_obj(41))].obj;
    // length_coords takes longitude before latitude, the reverse of the column order in the
    // insert.
    const double want = okr2(1, 100 + length_coords(37.0, 55.0, 37.1, 55.0));
    EXPECT_DOUBLE_EQ(o.prkm2, want);
    EXPECT_GT(o.prtm2, 0);
    EXPECT_EQ(directoryMileage(41), NumText(want));
    EXPECT_EQ(directoryMileage(42), QStringLiteral("7"));  // no positions: the larger kept
    QSqlQuery q(db());
    // next() has to step onto the first row before value() can be read.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT prkm2 FROM gps_objects WHERE id_obj = 41")) && q.next());
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), want);
}

TEST_F(MileageProgram, ThePropertiesDialogsOdometerRecalculatesTheEditedObject)
{
    addObjects();
    TfmAddObject* properties = app().forms.fmAddObject.data();
    TfmProbeg* odometer = app().forms.fmProbeg.data();
    ASSERT_NE(properties, nullptr);
    ASSERT_NE(odometer, nullptr);
    const Objects& objects = wired()->program().objects();
    properties->prepareEdit(objects.allObjects[size_t(objects.ind_from_id_obj(41))].obj, app().settings.source());

    QString status, recalculated;
    bool asked = false;
    // The click on paProbeg does not return while the modal dialog is open, so this timer works
    // the dialog from inside its event loop.
    auto* poll = new QTimer(odometer);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, odometer, [&, poll] {
        // Each step once the dialog's read has answered.
        if (QApplication::activeModalWidget() != odometer || odometer->reading())
            return;
        // The first ready tick notes the status and starts the recalculation, then returns; its
        // result is read on a later tick, once reading() is false again.
        if (!asked) {
            asked = true;
            status = odometer->edpr3->text();
            odometer->btRecalculate->click();
            return;
        }
        // Stopped before Apply closes the dialog, so no further tick repeats the step. deleteLater
        // is used because the timer's own signal is still being handled.
        poll->stop();
        poll->deleteLater();
        recalculated = odometer->edPr2->text();
        odometer->btApply->click();
    });
    poll->start();
    // Drops earlier messages, so the last check covers the dialog's work alone.
    shown.clear();
    properties->paProbeg->click();

    const double want = okr2(1, 100 + length_coords(37.0, 55.0, 37.1, 55.0));
    EXPECT_EQ(status, QStringLiteral("Требуется пересчет пробега!"));
    EXPECT_EQ(recalculated, NumText(want));
    EXPECT_EQ(properties->paProbeg->text(), NumText(want));
    const ObjectForm f = properties->form();
    EXPECT_EQ(f.prkm2, NumText(want));
    // Only the second reading moves; the first keeps its 100.
    EXPECT_EQ(f.prkm1, QStringLiteral("100"));
    EXPECT_GT(f.prtm2, f.prtm1);
    EXPECT_TRUE(shown.isEmpty()) << shown.value(0).text.toStdString();
}

}  // namespace
}  // namespace corvane
