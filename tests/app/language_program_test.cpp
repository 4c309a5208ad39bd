// The language over the program's real windows: every caption a window shows
// in Russian has an English text in the built-in translation, and a switch
// reaches the windows, the report grid headers and the map's layer strip.
#include "app/map_wiring.h"
#include "app/startup.h"
#include "shell/app.h"
#include "shell/language.h"
#include "shell/language_windows.h"
#include "shell/windows/tform1.h"

#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvane {
namespace {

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
    QTableWidgetItem* object = form1->sgSessions->horizontalHeaderItem(0);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->text(), "Object");
    auto* about = app.window<QWidget>(u"fmAbout");
    ASSERT_NE(about, nullptr);
    const QString englishAbout = about->windowTitle();

    ASSERT_EQ(lang.setlanguage(0), 0);
    lang.refresh_sgs();
    EXPECT_TRUE(wiring->layers.pageCaption().endsWith(QString::fromUtf8(" Карты")));
    EXPECT_EQ(form1->sgSessions->horizontalHeaderItem(0)->text(), QString::fromUtf8("Объект"));
    EXPECT_NE(about->windowTitle(), englishAbout);
}

}  // namespace
}  // namespace corvane
