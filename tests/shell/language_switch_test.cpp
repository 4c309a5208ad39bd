// Switching the language re-translates the main window's ribbon, status bar
// and report grid headers and an open dialog without a restart, and
// switching back restores the Russian texts. The same test runs once more
// on a virtual X server (Xvfb), in a child run of this test program.
#include "shell/app.h"
#include "shell/language.h"
#include "shell/windows/ribbon.h"
#include "shell/windows/status_panels.h"
#include "shell/windows/tfmoptions.h"
#include "shell/windows/tform1.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include "tests/support/virtual_display.h"

#include "tests/shell/qt_print.h"
#include "tests/support/main_window_controls.h"

namespace corvane {
using test::ui;
namespace CORVANE_TU {

QString u8(const char* s) { return QString::fromUtf8(s); }

QString header(QTableWidget* grid, int column)
{
    QTableWidgetItem* item = grid->horizontalHeaderItem(column);
    return item ? item->text() : QString();
}

// Set by the parent run for the child on the virtual X server: the platform
// the child must really be running on.

TEST(LanguageSwitch, MainWindowAndOpenDialogFollowTheLanguage)
{
    if (qEnvironmentVariableIsSet(test::kExpectPlatform)) {
        ASSERT_EQ(QGuiApplication::platformName(), qEnvironmentVariable(test::kExpectPlatform));
    }
    QTemporaryDir dir;
    App app;
    app.statusLog.setLogFilePath(dir.filePath(QStringLiteral("log.txt")));
    auto* form = new TForm1(app);
    app.addWindow(form);
    auto* options = new TfmOptions(form);
    options->setObjectName("fmOptions");
    app.addWindow(options);

    Language& lang = Language::instance();
    lang.start(dir.path());
    lang.registerWindow(form);
    lang.registerWindow(options);
    lang.refresh_sgs();
    form->show();
    options->show();

    auto* select = form->findChild<QToolButton*>("btSelect");
    ASSERT_NE(select, nullptr);
    const QString russianSelect = select->text();
    const QString russianSelectTip = select->toolTip();
    auto* selectGroup = form->findChild<QGroupBox*>("tbSelect");
    ASSERT_NE(selectGroup, nullptr);
    const QString russianGroup = selectGroup->title();
    auto* pages = options->findChild<QTabWidget*>("pgr");
    ASSERT_NE(pages, nullptr);
    auto* languageCombo = options->findChild<QComboBox*>("cbLanguage");
    ASSERT_NE(languageCombo, nullptr);
    ASSERT_NE(ui(form).sgSessions, nullptr);
    EXPECT_EQ(header(ui(form).sgSessions, 0), u8("Объект"));

    ASSERT_EQ(lang.setlanguage(1), 1);
    lang.refresh_sgs();
    // Ribbon: page tabs, a group title, a button's caption and hint.
    EXPECT_EQ(ui(form).MainPager->tabText(0), "Tools");
    EXPECT_EQ(ui(form).MainPager->tabText(1), "Satellites");
    EXPECT_NE(selectGroup->title(), russianGroup);
    EXPECT_EQ(select->text().simplified(), "Load messages");
    EXPECT_EQ(select->toolTip(), "Load data from the database for the period");
    // Status bar and the grid header that only refresh_sgs reaches.
    EXPECT_EQ(ui(form).status->breakButton()->text(), "Stop");
    EXPECT_EQ(header(ui(form).sgSessions, 0), "Object");
    EXPECT_EQ(header(ui(form).sgSessions, 1), "Session");
    // The open dialog: title, page tabs, a form row's caption, its combo.
    EXPECT_EQ(options->windowTitle(), "Program options");
    EXPECT_EQ(pages->tabText(2), "Local database");
    EXPECT_EQ(languageCombo->itemText(1), " English");
    EXPECT_EQ(languageCombo->currentIndex(), 1);
    EXPECT_TRUE(options->isVisible());

    ASSERT_EQ(lang.setlanguage(-1), 0);
    lang.refresh_sgs();
    EXPECT_EQ(ui(form).MainPager->tabText(1), u8("Спутники"));
    EXPECT_EQ(selectGroup->title(), russianGroup);
    EXPECT_EQ(select->text(), russianSelect);
    EXPECT_EQ(select->toolTip(), russianSelectTip);
    EXPECT_EQ(ui(form).status->breakButton()->text(), u8("Прервать"));
    EXPECT_EQ(header(ui(form).sgSessions, 0), u8("Объект"));
    EXPECT_EQ(options->windowTitle(), u8("Настройки программы"));
    EXPECT_EQ(pages->tabText(2), u8("Локальная база"));
    EXPECT_EQ(languageCombo->itemText(1), u8(" Английский"));
    EXPECT_EQ(languageCombo->currentIndex(), 0);

    options->hide();
    form->hide();
    lang.scan(dir.path() + "/none");
}

TEST(LanguageSwitch, UnderXvfb)
{
    test::runAgainUnderXvfb(QStringLiteral("LanguageSwitch.MainWindowAndOpenDialogFollowTheLanguage"), 1, 120000);
}

}  // namespace
}  // namespace corvane
