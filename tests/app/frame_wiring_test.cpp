// The frame's item of the main pop-up menu over the real main window: "О
// программе..." opens the about box.
#include "app/creation_table.h"
#include "app/frame_wiring.h"
#include "app/language_wiring.h"
#include "app/map_wiring.h"
#include "app/startup.h"
#include "shell/app.h"
#include "shell/language.h"
#include "map/windows/map_controls.h"
#include "shell/windows/tform1.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// Builds the windows and the map wiring, adds the frame's item to the map's pop-up menu, and
// triggers it as a click would. The box is recognised by the object name of the modal widget that
// is active while the trigger runs.
TEST(FrameWiringTest, TheMainPopupMenuOpensTheAboutBox)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    App app;
    app.statusLog.setLogFilePath(dir.filePath(QStringLiteral("log.txt")));
    createAllWindows(app, {});
    auto* form = app.window<TForm1>(u"Form1");
    ASSERT_NE(form, nullptr);
    MapWiring map(app, *form, dir.path() + QLatin1Char('/'));
    wireFrame(*form, *map.controls()->pmMain);
    wireFrame(*form, *map.controls()->pmMain);  // a second call adds nothing

    auto* pmMain = form->findChild<QMenu*>(QStringLiteral("pmMain"));
    ASSERT_NE(pmMain, nullptr);
    // Searching by object name returns every match, so an item added again by the second wireFrame
    // call would make the size 2.
    const auto items = pmMain->findChildren<QAction*>(QStringLiteral("CustomItem6"));
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first()->text(), QStringLiteral("О программе..."));

    QString shown;
    // Queued before the trigger because a modal box keeps trigger() from returning until it is
    // closed; the zero timer fires inside the box's own event loop, notes its name and closes it.
    // If no box opens, shown stays empty and the last check fails.
    QTimer::singleShot(0, [&shown] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            shown = modal->objectName();
            modal->close();
        }
    });
    items.first()->trigger();
    EXPECT_EQ(shown, QStringLiteral("fmAbout"));
}

// The item follows a language switch like the menu's other items.
TEST(FrameWiringTest, TheAboutItemFollowsTheLanguage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    App app;
    app.statusLog.setLogFilePath(dir.filePath(QStringLiteral("log.txt")));
    app.settings.autoLoadTiles = false;
    Language::instance().start(dir.path());
    createAllWindows(app, {});
    auto* form = app.window<TForm1>(u"Form1");
    ASSERT_NE(form, nullptr);
    MapWiring map(app, *form, dir.path() + QLatin1Char('/'));
    wireFrame(*form, *map.controls()->pmMain);
    const auto language = wireLanguage(app, nullptr);
    auto* item = form->findChild<QAction*>(QStringLiteral("CustomItem6"));
    ASSERT_NE(item, nullptr);

    Language& lang = Language::instance();
    ASSERT_EQ(lang.setlanguage(1), 1);
    // Taken while language 1 is in force. The Language object is shared by the whole process, so
    // language 0 is set again before the texts are compared.
    const QString english = item->text();
    lang.setlanguage(0);
    EXPECT_EQ(english, QStringLiteral("About..."));
    EXPECT_EQ(item->text(), QStringLiteral("О программе..."));
}

}  // namespace
}  // namespace corvane
