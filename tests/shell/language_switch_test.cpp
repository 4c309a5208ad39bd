// Switching the language re-translates the main window's ribbon and status
// bar and an open dialog, and switching back restores the Russian texts.
#include "shell/app.h"
#include "shell/language.h"
#include "shell/windows/ribbon.h"
#include "shell/windows/status_panels.h"
#include "shell/windows/tfmoptions.h"
#include "shell/windows/tform1.h"

#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include "tests/shell/qt_print.h"

namespace corvane {
namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

TEST(LanguageSwitch, MainWindowAndOpenDialogFollowTheLanguage)
{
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
    form->show();
    options->show();

    auto* select = form->findChild<QToolButton*>("btSelect");
    ASSERT_NE(select, nullptr);
    const QString russianSelect = select->text();
    const QString russianSelectTip = select->toolTip();
    auto* pages = options->findChild<QTabWidget*>("pgr");
    ASSERT_NE(pages, nullptr);

    ASSERT_EQ(lang.setlanguage(1), 1);
    EXPECT_EQ(form->MainPager->tabText(0), "Tools");
    EXPECT_EQ(form->MainPager->tabText(1), "Satellites");
    EXPECT_EQ(select->text().simplified(), "Load messages");
    EXPECT_EQ(select->toolTip(), "Load data from the database for the period");
    EXPECT_EQ(form->status->breakButton()->text(), "Stop");
    EXPECT_EQ(options->windowTitle(), "Program options");
    EXPECT_EQ(pages->tabText(2), "Local database");
    EXPECT_TRUE(options->isVisible());

    ASSERT_EQ(lang.setlanguage(-1), 0);
    EXPECT_EQ(form->MainPager->tabText(1), u8("Спутники"));
    EXPECT_EQ(select->text(), russianSelect);
    EXPECT_EQ(select->toolTip(), russianSelectTip);
    EXPECT_EQ(form->status->breakButton()->text(), u8("Прервать"));
    EXPECT_EQ(options->windowTitle(), u8("Настройки программы"));
    EXPECT_EQ(pages->tabText(2), u8("Локальная база"));

    options->hide();
    form->hide();
    lang.scan(dir.path() + "/none");
}

}  // namespace
}  // namespace corvane
