// The controls each data source shows or enables, as start-up applies them
// to the program's real windows: the main window's download, server, COM
// and receiver controls, and the object properties and objects directory
// controls that only some sources use.
#include "app/program.h"
#include "app/startup.h"
#include "shell/app.h"
#include "shell/startup_sequence.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace corvane {
namespace CORVANE_TU {

// Applies each data source number in turn to one set of real windows and compares the controls
// with a table. The App and its windows live through the whole loop, so each pass also checks that
// what the source before it showed or enabled has been put back. The table reaches a widget
// through control(), by window name and then object name, which gives null when either is not
// found.
QWidget* control(App& app, QStringView window, const char* name)
{
    QObject* w = app.window(window);
    return w ? w->findChild<QWidget*>(QString::fromLatin1(name)) : nullptr;
}

TEST(DataSourceControls, EachSourceShowsAndEnablesItsControls)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    App app;
    app.statusLog.setLogFilePath(dir.filePath(QStringLiteral("log.txt")));
    app.balloon.setTestHook([](const BalloonMessage&) { return int(MessageBalloon::Ok); });
    createAllWindows(app, {});
    Program program(app);
    program.wire();
    StartupFrame* frame = program.startup().parts().frame;
    ASSERT_NE(frame, nullptr);
    const auto show = [frame](DataSource source) { frame->showDataSourceControls(source); };

    // Per source 0..6: shown in the main window, enabled in the dialogs.
    const struct {
        QStringView window;
        const char* name;
        bool visibility;  // else enabled
        const char* modes;
    } rows[] = {
        {u"Form1", "btDownRemote", true, "01456"},
        {u"Form1", "memo", true, "01456"},
        {u"Form1", "btServer", true, "3"},
        {u"Form1", "sgSessions", true, "3"},
        {u"Form1", "paGPS_ext", true, "2"},
        {u"Form1", "btCOM", true, "25"},
        {u"fmAddObject", "edPass", false, "6"},
        {u"fmAddObject", "edImeis", false, "6"},
        {u"fmAddObject", "Label11", false, "6"},
        {u"fmAddObject", "Label4", false, "6"},
        {u"fmAddObject", "lbCount", false, "6"},
        {u"fmAddObject", "edCount", false, "6"},
        {u"fmSprObj", "btProg", false, "6"},
        {u"fmSprObj", "btSMS", false, "6"},
        {u"fmAddObject", "Label8", false, "016"},
        {u"fmAddObject", "edimei", false, "016"},
    };
    for (int source = 0; source < kDataSourceCount; ++source) {
        show(toDataSource(source));
        for (const auto& r : rows) {
            QWidget* w = control(app, r.window, r.name);
            ASSERT_NE(w, nullptr) << r.name;
            // Each digit in modes is a source number. For source 4 the character is '4': it is in
            // "01456", so btDownRemote must be shown, and not in "25", so btCOM must be hidden.
            // This holds while source numbers have one digit.
            const bool expected = QByteArray(r.modes).contains(char('0' + source));
            // isHidden() asks for the widget's own state, so the main window need not be on
            // screen, as it would for isVisible(). isEnabled() is also false when a parent is
            // disabled.
            const bool actual = r.visibility ? !w->isHidden() : w->isEnabled();
            EXPECT_EQ(actual, expected) << r.name << " in source " << source;
        }
        auto* label8 = qobject_cast<QLabel*>(control(app, u"fmAddObject", "Label8"));
        auto* label4 = qobject_cast<QLabel*>(control(app, u"fmAddObject", "Label4"));
        ASSERT_NE(label8, nullptr);
        ASSERT_NE(label4, nullptr);
        // Source 6 moves the "IMEI:" caption from Label8 to Label4, and Label8 then reads "ID:".
        // For the other sources Label4 is empty.
        EXPECT_EQ(label8->text(), source == 6 ? QStringLiteral("ID:") : QStringLiteral("IMEI:"))
            << source;
        EXPECT_EQ(label4->text(), source == 6 ? QStringLiteral("IMEI:") : QString()) << source;
    }
}

}  // namespace
}  // namespace corvane
