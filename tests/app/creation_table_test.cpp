// The program entry creates every window in the fixed order.
#include "app/creation_table.h"
#include "app/startup.h"
#include "shell/app.h"
#include "shell/application.h"
#include "shell/windows/tfmabout.h"
#include "shell/windows/tfmsplash.h"
#include "shell/windows/tform1.h"

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {
namespace CORVANE_TU {

// The windows in creation order: class and variable.
const std::vector<std::pair<const char*, const char*>> kOrder = {
    {"TForm1", "Form1"}, {"TfmEdDesc", "fmEdDesc"}, {"TfmReady", "fmReady"},
    {"TfmPassword", "fmPassword"}, {"TfmSchedulePoints2", "fmSchedulePoints2"},
    {"TfmGraph", "fmGraph"}, {"TfmSMS", "fmSMS"}, {"TfmIn4", "fmIn4"},
    {"TfmImportKml", "fmImportKml"}, {"TfmPlanComplete", "fmPlanComplete"},
    {"TfmAddPlan", "fmAddPlan"}, {"TfmPlan", "fmPlan"}, {"TfmProbeg2", "fmProbeg2"},
    {"TfmProbeg", "fmProbeg"}, {"TfmUniprog", "fmUniprog"}, {"TfmAddGrpObj", "fmAddGrpObj"},
    {"TfmSprGroups", "fmSprGroups"}, {"TfmTravel", "fmTravel"}, {"TfmWebCam", "fmWebCam"},
    {"TfmService", "fmService"}, {"TfmSPeriod", "fmSPeriod"}, {"TfmCalendar", "fmCalendar"},
    {"TfmSetMySQL", "fmSetMySQL"}, {"TfmSearch", "fmSearch"}, {"TfmAddGrp", "fmAddGrp"},
    {"TfmScheduleGroup", "fmScheduleGroup"}, {"TfmTimePoint", "fmTimePoint"},
    {"TfmCalcRaces", "fmCalcRaces"}, {"TfmExpImp", "fmExpImp"}, {"TfmPano", "fmPano"},
    {"TfmAddSchedule", "fmAddSchedule"}, {"TfmSchedulePoints", "fmSchedulePoints"},
    {"TfmAddToSchedule", "fmAddToSchedule"}, {"TfmStopSchedule", "fmStopSchedule"},
    {"TfmNameProfile", "fmNameProfile"}, {"TfmStatObjects", "fmStatObjects"},
    {"TfmSliv", "fmSliv"}, {"Tisigns", "isigns"}, {"TfmImportCards", "fmImportCards"},
    {"TfmAddDirSett", "fmAddDirSett"}, {"TfmSearchDS", "fmSearchDS"},
    {"TfmDirSett", "fmDirSett"}, {"TfmViewText", "fmViewText"},
    {"TfmUserGraph", "fmUserGraph"}, {"TfmSetHalvorn", "fmSetHalvorn"},
    {"TfmSelectPath", "fmSelectPath"}, {"TfmPointsFuel", "fmPointsFuel"},
    {"TfmAddPoint", "fmAddPoint"}, {"TfmSetGPS", "fmSetGPS"},
    {"TfmFuelDiagram", "fmFuelDiagram"}, {"TfmImport", "fmImport"},
    {"TfmGroupPrimitives", "fmGroupPrimitives"}, {"TfmAddGroupPr", "fmAddGroupPr"},
    {"TfmPoints", "fmPoints"}, {"TfmComment", "fmComment"}, {"TfmHatch", "fmHatch"},
    {"TfmPolygon", "fmPolygon"}, {"TfmPolyline", "fmPolyline"}, {"TfmDriver", "fmDriver"},
    {"TfmLink", "fmLink"}, {"TfmInet", "fmInet"}, {"TfmSpeedDiag", "fmSpeedDiag"},
    {"TfmPreview", "fmPreview"}, {"TfmObjects", "fmObjects"}, {"TfmAllObj", "fmAllObj"},
    {"TfmChangePassword", "fmChangePassword"}, {"TfmMagnify", "fmMagnify"},
    {"TfmSelect", "fmSelect"}, {"TfmAutorize", "fmAutorize"}, {"TfmAdmin", "fmAdmin"},
    {"TfmOptions", "fmOptions"}, {"Tmodul", "modul"}, {"TfmAddGroupP", "fmAddGroupP"},
    {"TfmAddP", "fmAddP"}, {"TfmAddGroupR", "fmAddGroupR"}, {"TfmAddR", "fmAddR"},
    {"TfmLROptions", "fmLROptions"}, {"TfmAbout", "fmAbout"}, {"TfmSprObj", "fmSprObj"},
    {"TfmMessGps", "fmMessGps"}, {"TfmAddObject", "fmAddObject"},
    {"TfmConnect_halvorn", "fmConnect_halvorn"},
};

// Gives each test an App of its own whose status log goes to a temporary directory, so creating
// the whole window set leaves no log behind.
class CreationTest : public ::testing::Test {
protected:
    // Must come before createAllWindows, so that whatever the creation logs already goes to the
    // temporary file.
    void SetUp() override { app.statusLog.setLogFilePath(dir.filePath(QStringLiteral("log.txt"))); }
    // Declared before app on purpose: members are destroyed in reverse order, so the App and its
    // log go first and the directory is removed after them.
    QTemporaryDir dir;
    App app;
};

// Compares the created windows with kOrder by index. Both sizes are asserted before anything is
// indexed, so a lost or added window ends the test instead of reading past the end.
TEST_F(CreationTest, TheWindowsAreCreatedInTheFixedOrderWithTheirNames)
{
    ASSERT_EQ(kOrder.size(), 82u);
    // Filled by the callback during the call and read right after it, so the steps have to be
    // reported before createAllWindows returns.
    std::vector<QString> steps;
    createAllWindows(app, [&](const QString& s) { steps.push_back(s); });

    const std::vector<QObject*> windows = app.windows();
    ASSERT_EQ(windows.size(), 82u);
    for (size_t i = 0; i < kOrder.size(); ++i) {
        // The number printed on failure counts from 1, so index 71 is reported as 72.
        EXPECT_EQ(shortClassName(windows[i]), QString::fromLatin1(kOrder[i].first)) << i + 1;
        EXPECT_EQ(windows[i]->objectName(), QString::fromLatin1(kOrder[i].second)) << i + 1;
        // The cast gives null for a window that is not a dialog, which skips the title check for
        // it.
        if (auto* dialog = qobject_cast<QDialog*>(windows[i])) {
            EXPECT_FALSE(dialog->windowTitle().isEmpty()) << kOrder[i].first;
        }
        // The parent is checked for widgets only. Entry 0 is the main window that the others hang
        // from, so it is left out.
        if (auto* w = qobject_cast<QWidget*>(windows[i])) {
            if (i > 0) {
                EXPECT_EQ(w->parentWidget(), windows[0]) << kOrder[i].first;
            }
        }
    }
    // Index 71 is pinned apart from the loop, as the step text at 70 and the table row at 71 below
    // refer to the same entry.
    EXPECT_EQ(shortClassName(windows[71]), QStringLiteral("Tmodul"));
    // Every window is in the typed window set: a row that makes its window
    // without keeping it there is named.
    for (size_t i = 0; i < windows.size(); ++i)
        EXPECT_TRUE(windows[i]->property(kInWindowSet).toBool())
            << kOrder[i].first << " is not kept in App::forms";
    EXPECT_EQ(app.mainWindow()->windowTitle(), QStringLiteral("Tarvisk"));

    // One less than the windows, because the row at index 1, fmEdDesc, reports no step. After it a
    // window at index i has its text at i - 1: fmReady is window 2 and step 1, fmService window 19
    // and step 18, modul window 71 and step 70.
    ASSERT_EQ(steps.size(), 81u);
    EXPECT_EQ(steps.front(), QStringLiteral("главная"));
    EXPECT_EQ(steps[1], QStringLiteral("ожидание ответа"));
    EXPECT_EQ(steps[18], QStringLiteral("настройка авторизации на сервисе \"Tarvisk\""));
    EXPECT_EQ(steps[70], QStringLiteral("модуль подключения к MySQL-серверу"));
    EXPECT_EQ(steps.back(), QStringLiteral("подключение к Halvorn"));

    // The version stands both in the main form and, with "v " before it, in the about window, so a
    // change of one has to be made in the other.
    auto* form1 = app.window<TForm1>(u"Form1");
    ASSERT_NE(form1, nullptr);
    EXPECT_EQ(form1->version, QStringLiteral("1.0.31.10.2013"));
    auto* about = app.window<TfmAbout>(u"fmAbout");
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->Label7->text(), QStringLiteral("v 1.0.31.10.2013"));
}

// Feeds the real creation steps to the splash, so a change in the number of steps that is not
// carried into kSplashSteps shows up here or in the table test below.
TEST_F(CreationTest, TheSplashCountsEveryStepUpToItsMaximum)
{
    TfmSplash splash;
    // Set before the first step: a QProgressBar ignores values above its maximum, which is 100 by
    // default.
    splash.indPB->setMaximum(kSplashSteps);
    createAllWindows(app, [&](const QString& s) { splash.step(s); });
    EXPECT_EQ(splash.indPB->maximum(), 81);
    // Reaching 81 proves that no step is short. A surplus one is caught by the size of steps in
    // the test above.
    EXPECT_EQ(splash.indPB->value(), 81);
    EXPECT_EQ(splash.Label1->text(), QStringLiteral("подключение к Halvorn"));
    EXPECT_EQ(splash.Label3->text(), QStringLiteral("Создается:"));
    EXPECT_EQ(splash.size(), QSize(500, 350));
}

// Reads the table alone and creates no window, so it needs neither the fixture nor an App.
TEST(CreationTableTest, TheTableHasOneRowPerWindowAndOneStepLess)
{
    const auto& table = creationTable();
    int steps = 0;
    // The comparison adds 1 for a row with a step text and 0 for a null one.
    for (const WindowRow& row : table)
        steps += row.step != nullptr;
    EXPECT_EQ(steps, kSplashSteps);
    // The single row without a text, which makes 81 steps out of 82 rows.
    EXPECT_EQ(table[1].step, nullptr);
    EXPECT_STREQ(table[71].className, "Tmodul");
}

}  // namespace
}  // namespace corvane
