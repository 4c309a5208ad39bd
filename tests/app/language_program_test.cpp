// The language over the program's real windows: every caption a window shows
// in Russian has an English text in the built-in translation, and a switch
// reaches the windows, the report grid headers and the map's layer strip.
#include "analysis/windows/fuel_gauge.h"
#include "analysis/windows/tank_buttons.h"
#include "app/language_wiring.h"
#include "app/map_wiring.h"
#include "app/map_wiring_monitor.h"
#include "app/map_wiring_objects.h"
#include "app/startup.h"
#include "data/objects.h"
#include "shell/app.h"
#include "shell/language.h"
#include "shell/language_windows.h"
#include "shell/windows/tfmselectpath.h"
#include "shell/windows/tform1.h"
#include "tests/app/russian_texts_shown.h"
#include "tests/support/main_window_controls.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QRegularExpression>
#include <QTableWidget>
#include <QToolButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvane {
using test::ui;
namespace CORVANE_TU {

using test::russianTextsShown;

class LanguageProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.statusLog.setLogFilePath(dir.filePath(QStringLiteral("log.txt")));
        app.settings.autoLoadTiles = false;
        app.settings.mapRasterCache = false;
        Language::instance().start(dir.path());
        createAllWindows(app, {});
        form1 = app.window<TForm1>(u"Form1");
        ASSERT_NE(form1, nullptr);
    }
    void TearDown() override
    {
        wiring.reset();
        Language::instance().setlanguage(0);
    }

    QTemporaryDir dir;
    App app;
    TForm1* form1 = nullptr;
    std::unique_ptr<MapWiring> wiring;
};

// A caption added to a window without its English shows Russian in an
// English interface: tools/lng-windows numbers it and lists what to translate.
TEST_F(LanguageProgramTest, EveryRussianWindowTextHasItsEnglish)
{
    static const QRegularExpression cyrillic(QStringLiteral("[\u0400-\u04FF]"));
    const LngFile& english = Language::builtInEnglish();
    QStringList missing;
    int checked = 0;
    for (QObject* o : app.windows()) {
        auto* window = qobject_cast<QWidget*>(o);
        if (!window)
            continue;
        const WindowTexts texts(window);
        const LngFile::Section* section = english.section(texts.section());
        for (const auto& [key, russian] : texts.texts()) {
            if (!russian.contains(cyrillic))
                continue;
            ++checked;
            const int number = Language::windowPropertyNumber(texts.section(), key);
            const QString translated =
                section && number >= 0 ? section->properties.value(number) : QString();
            if (translated.isEmpty() || translated.contains(cyrillic))
                missing.append(texts.section() + u'.' + key + u'=' + russian);
        }
    }
    EXPECT_GT(checked, 300);
    EXPECT_TRUE(missing.isEmpty()) << "run tools/lng-windows; without English:\n"
                                   << missing.join(u'\n').toStdString();
}

TEST_F(LanguageProgramTest, SwitchReachesWindowsGridHeadersAndTheLayerStrip)
{
    wiring = std::make_unique<MapWiring>(app, *form1, dir.path() + QLatin1Char('/'));
    ASSERT_TRUE(wiring->layers.pageCaption().endsWith(QString::fromUtf8("Карты")));

    Language& lang = Language::instance();
    ASSERT_EQ(lang.setlanguage(1), 1);
    lang.refresh_sgs();
    EXPECT_TRUE(wiring->layers.pageCaption().endsWith(QStringLiteral(" Maps")))
        << wiring->layers.pageCaption().toStdString();
    QTableWidgetItem* object = ui(form1).sgSessions->horizontalHeaderItem(0);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->text(), "Object");
    auto* about = app.window<QWidget>(u"fmAbout");
    ASSERT_NE(about, nullptr);
    const QString englishAbout = about->windowTitle();

    ASSERT_EQ(lang.setlanguage(0), 0);
    lang.refresh_sgs();
    EXPECT_TRUE(wiring->layers.pageCaption().endsWith(QString::fromUtf8(" Карты")));
    EXPECT_EQ(ui(form1).sgSessions->horizontalHeaderItem(0)->text(), QString::fromUtf8("Объект"));
    EXPECT_NE(about->windowTitle(), englishAbout);
}

// The program as it runs: the windows, then the map, track and objects
// wiring, which place their own controls into the windows afterwards.
class LanguageRunningProgramTest : public LanguageProgramTest {
protected:
    void SetUp() override
    {
        LanguageProgramTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        wiring = std::make_unique<MapWiring>(app, *form1, dir.path() + QLatin1Char('/'));
        MonitorWiring::Sources sources;
        sources.objects = &objects;
        monitor = std::make_unique<MonitorWiring>(app, *form1, *wiring, sources);
        ObjectsWiring::Sources objectSources;
        objectSources.objects = &objects;
        objectsWiring = std::make_unique<ObjectsWiring>(app, *form1, *monitor, objectSources);
        language = wireLanguage(app, monitor.get());
    }
    void TearDown() override
    {
        Language::instance().setlanguage(0);
        language.reset();
        objectsWiring.reset();
        monitor.reset();
        LanguageProgramTest::TearDown();
    }

    QStringList russianLeft()
    {
        QStringList out;
        for (QWidget* w : Language::instance().windows())
            out += russianTextsShown(w);
        return out;
    }

    Objects objects;
    std::unique_ptr<MonitorWiring> monitor;
    std::unique_ptr<ObjectsWiring> objectsWiring;
    std::unique_ptr<LanguageWiring> language;
};

TEST_F(LanguageRunningProgramTest, EnglishLeavesNoRussianTextInAnyWindow)
{
    Language& lang = Language::instance();
    ASSERT_EQ(lang.setlanguage(1), 1);
    lang.refresh_sgs();
    const QStringList left = russianLeft();
    EXPECT_TRUE(left.isEmpty()) << left.size() << " Russian texts in English:\n"
                                << left.join(u'\n').toStdString();
}

// The tank buttons sit in the instruments panel only once the objects are
// wired: their hints follow the switch both ways; so does the objects
// picker's prompt, which the selection rewrites from a named text.
TEST_F(LanguageRunningProgramTest, ControlsPlacedByTheWiringFollowTheSwitch)
{
    auto* tank1 = form1->findChild<QToolButton*>(QStringLiteral("btZond1"));
    auto* picker = form1->findChild<QComboBox*>(QStringLiteral("cbObjects"));
    ASSERT_NE(tank1, nullptr);
    ASSERT_NE(picker, nullptr);
    const QString russianHint = tank1->toolTip();
    const QString russianPrompt = picker->placeholderText();
    ASSERT_EQ(russianHint, QString::fromUtf8("Первый бак"));
    ASSERT_EQ(russianPrompt, restr(134));

    Language& lang = Language::instance();
    lang.setlanguage(1);
    EXPECT_EQ(tank1->toolTip(), "First tank");
    EXPECT_EQ(picker->placeholderText(), restr(134));
    EXPECT_NE(picker->placeholderText(), russianPrompt);
    // The selection puts its own prompt there in the language of the moment.
    picker->setPlaceholderText(restr(260));

    lang.setlanguage(0);
    EXPECT_EQ(tank1->toolTip(), russianHint);
    EXPECT_EQ(picker->placeholderText(), russianPrompt);
}

// Lines the program composes from named texts are composed again on a
// switch: the point list's count (of the list's rows) and the fuel gauge.
TEST_F(LanguageRunningProgramTest, ComposedLinesFollowTheSwitch)
{
    auto* count = form1->findChild<QLabel*>(QStringLiteral("lbCntMasGps"));
    auto* gauge = form1->findChild<FuelGauge*>();
    ASSERT_NE(count, nullptr);
    ASSERT_NE(gauge, nullptr);
    ASSERT_TRUE(gauge->reading().text.startsWith(restr(455))) << gauge->reading().text.toStdString();
    // A loaded selection left its count in Russian.
    count->setText(restr(453) + QStringLiteral("0"));

    Language& lang = Language::instance();
    lang.setlanguage(1);
    EXPECT_EQ(count->text(), "Messages:0");
    EXPECT_TRUE(gauge->reading().text.startsWith(QStringLiteral("Fuel used:"))) << gauge->reading().text.toStdString();
    lang.setlanguage(0);
    EXPECT_EQ(count->text(), QString::fromUtf8("Сообщения:0"));
    EXPECT_TRUE(gauge->reading().text.startsWith(QString::fromUtf8("Расход:")));
}

// A dialog made on demand (the options dialog's folder picker lives on the
// stack) opens in the language of the moment, and a later switch reaches it.
TEST_F(LanguageRunningProgramTest, DialogMadeOnDemandOpensInTheCurrentLanguage)
{
    Language& lang = Language::instance();
    lang.setlanguage(1);
    {
        TfmSelectPath dialog(form1);
        ASSERT_EQ(dialog.windowTitle(), QString::fromUtf8("Выберите путь к папке..."));
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "Choose a folder...");
        EXPECT_TRUE(russianTextsShown(&dialog).isEmpty()) << russianTextsShown(&dialog).join(u'\n').toStdString();
        lang.setlanguage(0);
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Выберите путь к папке..."));
        dialog.hide();
    }
    // Gone with its window: the next switch does not reach for it.
    EXPECT_EQ(lang.setlanguage(1), 1);
}

}  // namespace
}  // namespace corvane
