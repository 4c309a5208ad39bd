// The speedometer's unit in the whole program as its entry wires it: after
// a selection it is the unit of the interface's language, and a switch of
// the language changes it at once, before the next selection.
#include "monitor/windows/speedometer.h"
#include "platform/appdir.h"
#include "shell/language.h"
#include "shell/windows/tform1.h"
#include "tests/app/choose_object.h"
#include "tests/app/wired_program_fixture.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// Runs the whole program over a database holding two vehicles and reads the speedometer's unit
// around a change of language. The rows go in first, then the program and its object list are
// refreshed so that each vehicle can be chosen. Each case sets the speed setting, chooses its
// vehicle, and compares the unit in Russian, in English and in Russian again, with no new choice
// in between.
class SpeedUnitProgram : public test::WiredProgramTest {
protected:
    SpeedUnitProgram() : WiredProgramTest(QStringLiteral("unit")) {}
};

TEST_F(SpeedUnitProgram, TheUnitFollowsASwitchOfTheLanguageAtOnce)
{
    {
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec("INSERT INTO gps_objects (id_obj, name, active) VALUES (61, 'Car61', '1'), "
                           "(62, 'Car62', '1')"))
            << q.lastError().text().toStdString();
        // arg() replaces both places of %1, so each vehicle gets one position dated today.
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, lat, lon, speed, message, "
                                          "satellite) VALUES (61, '%1', '00:00:01', 55.5, 37.5, 40, 255, 9), "
                                          "(62, '%1', '00:00:01', 55.6, 37.6, 40, 255, 9)")
                               .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")))))
            << q.lastError().text().toStdString();
    }
    ASSERT_TRUE(wired()->program().refresh_all_objects());
    wired()->objects().refresh_objects();
    Language& language = Language::instance();
    language.start(appDir());
    Speedometer* speedometer = form1()->findChild<Speedometer*>();
    ASSERT_NE(speedometer, nullptr);
    const struct {
        qint32 idObj;
        bool kmh;
        const char* russian;
        const char* english;
    } cases[] = {{61, false, "миль/ч", "mph"}, {62, true, "км/ч", "km/h"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.english);
        app().settings.speedInKmh = c.kmh;
        test::chooseObject(*wired(), c.idObj);
        // A fatal assertion inside a helper returns only from that helper, so the test has to stop
        // itself here.
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(speedometer->unit(), QString::fromUtf8(c.russian));
        ASSERT_EQ(language.setlanguage(1), 1);
        EXPECT_EQ(speedometer->unit(), QString::fromLatin1(c.english));
        // The next case expects the Russian unit right after its selection, so the language must
        // be back at 0 by then.
        language.setlanguage(0);
        EXPECT_EQ(speedometer->unit(), QString::fromUtf8(c.russian));
    }
}

}  // namespace
}  // namespace corvane
