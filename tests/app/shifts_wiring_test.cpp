// The shifts panel and report 5 in the wired program: the panel's contents
// sit in paRaces, the window state's restore reaches their controls by
// name, and the reports panel's page "Сводный" carries the summary's
// controls, its list switching to the objects there.
#include "analysis/windows/reports_panel.h"
#include "analysis/windows/shifts_panel.h"
#include "app/program.h"
#include "app/shifts_wiring.h"
#include "app/startup.h"
#include "app/wired_program.h"
#include "platform/appdir.h"
#include "shell/app.h"
#include "shell/daycount.h"
#include "shell/language.h"
#include "shell/language_windows.h"
#include "shell/lng_file.h"
#include "shell/startup_sequence.h"
#include "shell/windows/tform1.h"
#include "tests/app/whole_program_fixture.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace corvane {
namespace CORVANE_TU {

class ShiftsWiringTest : public test::WholeProgramTest {
protected:
    void TearDown() override
    {
        Language::instance().setlanguage(0);
        WholeProgramTest::TearDown();
    }
};

TEST_F(ShiftsWiringTest, ThePanelSitsInParacesAndTheWindowStateRestoresItsControls)
{
    auto* paRaces = form1->findChild<QWidget*>(QStringLiteral("paRaces"));
    ASSERT_NE(paRaces, nullptr);
    auto* grid = paRaces->findChild<QTableWidget*>(QStringLiteral("sgRaces"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->columnCount(), 7);
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), QStringLiteral("См.,№"));
    ASSERT_NE(form1->findChild<QCheckBox*>(QStringLiteral("chPathZero")), nullptr);

    app->settings.shift2On = true;
    app->settings.shift2Start = EncodeTime(19, 30, 0, 0);
    wired->map().restoreShifts();
    auto* on = form1->findChild<QCheckBox*>(QStringLiteral("chSmena2"));
    auto* start = form1->findChild<QTimeEdit*>(QStringLiteral("dtB2"));
    ASSERT_NE(on, nullptr);
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(on->isChecked());
    EXPECT_TRUE(start->isEnabled());
    EXPECT_EQ(start->time(), QTime(19, 30));
    EXPECT_FALSE(form1->findChild<QTimeEdit*>(QStringLiteral("dtB1"))->isEnabled());
}

// Closing a pinned panel with btRaces unpins it, and its pin button comes
// up; opened again, one click pins it.
TEST_F(ShiftsWiringTest, ClosingThePinnedPanelByItsButtonUnpinsItAndItsPinButton)
{
    QToolButton* btRaces = form1->findChild<QToolButton*>(QStringLiteral("btRaces"));
    QWidget* paRaces = form1->findChild<QWidget*>(QStringLiteral("paRaces"));
    ASSERT_NE(btRaces, nullptr);
    ASSERT_NE(paRaces, nullptr);
    ShiftsPanel* panel = wired->shifts().panel();
    ASSERT_NE(panel, nullptr);
    btRaces->click();
    ASSERT_TRUE(form1->isPanelOpen(paRaces));
    panel->paRacesCaptionBtn->click();
    ASSERT_TRUE(form1->isPanelPinned(paRaces));
    ASSERT_TRUE(panel->paRacesCaptionBtn->isChecked());
    wired->map().zoom.overlayBoxLeft = 300;

    btRaces->click();
    EXPECT_FALSE(form1->isPanelOpen(paRaces));
    EXPECT_FALSE(form1->isPanelPinned(paRaces));
    EXPECT_FALSE(panel->paRacesCaptionBtn->isChecked());
    EXPECT_EQ(wired->map().zoom.overlayBoxLeft, kOverlayBoxLeftStart);
    EXPECT_FALSE(app->settings.shiftsPanelOpen);

    btRaces->click();
    EXPECT_FALSE(panel->paRacesCaptionBtn->isChecked());
    panel->paRacesCaptionBtn->click();
    EXPECT_TRUE(form1->isPanelPinned(paRaces));
    EXPECT_TRUE(panel->paRacesCaptionBtn->isChecked());
}

TEST_F(ShiftsWiringTest, TheSummaryPageListsTheObjects)
{
    ReportsPanel* panel = wired->reports().panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->findChild<QRadioButton*>(QStringLiteral("rbRep5_1")), nullptr);
    ASSERT_NE(panel->findChild<QToolButton*>(QStringLiteral("btRep5")), nullptr);
    obj a;
    a.id_obj = 5;
    a.name = QStringLiteral("Камаз");
    a.gos_number = QStringLiteral("А1");
    all_obj e;
    e.obj = a;
    wired->program().objects().allObjects.push_back(e);
    panel->AdvOfficePager3->setCurrentIndex(3);
    ASSERT_EQ(panel->lbDrivers->count(), 1);
    EXPECT_EQ(panel->lbDrivers->item(0)->text(), QStringLiteral("5: \"Камаз\" гос.номер:А1"));
}

// Every Russian caption of the shifts panel and of the summary page has its
// English: otherwise an English interface shows them in Russian. Column
// headers of the report grids go through the grid header table instead.
TEST_F(ShiftsWiringTest, ThePanelAndTheSummaryPageHaveTheirEnglish)
{
    static const QRegularExpression cyrillic(QStringLiteral("[\u0400-\u04FF]"));
    auto* paRaces = form1->findChild<QWidget*>(QStringLiteral("paRaces"));
    ReportsPanel* reports = wired->reports().panel();
    ASSERT_NE(paRaces, nullptr);
    ASSERT_NE(reports, nullptr);
    // The summary's page "Сводный" (the page holding its layout buttons).
    auto* layout = reports->findChild<QWidget*>(QStringLiteral("rbRep5_1"));
    ASSERT_NE(layout, nullptr);
    QWidget* summary = nullptr;
    for (int i = 0; i < reports->AdvOfficePager3->count(); ++i)
        if (reports->AdvOfficePager3->widget(i)->isAncestorOf(layout))
            summary = reports->AdvOfficePager3->widget(i);
    ASSERT_NE(summary, nullptr);
    const LngFile& english = Language::builtInEnglish();
    const WindowTexts texts(form1);
    const LngFile::Section* section = english.section(texts.section());
    QStringList missing;
    int checked = 0;
    for (const auto& [key, russian] : texts.texts()) {
        const QString name = key.section(u'.', 0, 0);
        QObject* o = form1->findChild<QObject*>(name);
        bool ours = false;
        for (QObject* p = o; p && !ours; p = p->parent())
            ours = p == paRaces || p == summary;
        if (!ours || !russian.contains(cyrillic) || key.contains(QStringLiteral(".header[")))
            continue;
        ++checked;
        const int number = Language::windowPropertyNumber(texts.section(), key);
        const QString translated = section && number >= 0 ? section->properties.value(number) : QString();
        if (translated.isEmpty() || translated.contains(cyrillic))
            missing.append(key + u'=' + russian);
    }
    EXPECT_GT(checked, 20);
    EXPECT_TRUE(missing.isEmpty()) << "without English:\n" << missing.join(u'\n').toStdString();
}

// On a fresh data root no shift is ticked: the recompute says so and where
// shifts are chosen, in the interface's language, instead of doing nothing;
// with a shift applied it says nothing of the kind.
TEST_F(ShiftsWiringTest, RecomputingWithNoShiftTickedSaysWhereToChooseOne)
{
    static const QRegularExpression cyrillic(QStringLiteral("[\u0400-\u04FF]"));
    ShiftsPanel* panel = wired->shifts().panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_FALSE(app->settings.shift1On || app->settings.shift2On || app->settings.shift3On);
    obj o;
    o.id_obj = 5;
    all_obj e;
    e.obj = o;
    wired->program().objects().allObjects.push_back(e);
    auto* note = panel->findChild<QLabel*>(QStringLiteral("lbNoShifts"));
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->isVisibleTo(panel));

    panel->AdvGlowButton12->click();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("смен"))) << shown[0].text.toStdString();
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("«Настройки смен»"))) << shown[0].text.toStdString();
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("«Применить»"))) << shown[0].text.toStdString();
    EXPECT_TRUE(note->isVisibleTo(panel));
    EXPECT_EQ(note->text(), shown[0].text);
    EXPECT_TRUE(panel->AdvGlowButton12->isEnabled());

    // The translation files of this data root (the program's entry scans
    // them at start); without it the English choice depends on an earlier
    // test having scanned some.
    Language::instance().start(home.path());
    ASSERT_EQ(Language::instance().setlanguage(1), 1);
    shown.clear();
    panel->AdvGlowButton12->click();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_FALSE(shown[0].text.contains(cyrillic)) << shown[0].text.toStdString();
    EXPECT_FALSE(shown[0].title.contains(cyrillic)) << shown[0].title.toStdString();
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("\"Shift settings\""))) << shown[0].text.toStdString();
    ASSERT_EQ(Language::instance().setlanguage(0), 0);

    // A shift ticked and applied: the note goes and no such message comes.
    auto* first = panel->findChild<QCheckBox*>(QStringLiteral("chSmena1"));
    ASSERT_NE(first, nullptr);
    first->setChecked(true);
    panel->TeButton18Click();
    ASSERT_TRUE(app->settings.shift1On);
    EXPECT_FALSE(note->isVisibleTo(panel));
    shown.clear();
    panel->AdvGlowButton12->click();
    for (const BalloonMessage& m : shown)
        EXPECT_FALSE(m.text.contains(QStringLiteral("Настройки смен"))) << m.text.toStdString();
}

// The wiring is built before the settings are read: the start-up step gives
// dt1_1 the saved number of days, not the default one.
TEST_F(ShiftsWiringTest, TheStartUpStepTakesTheSavedOldDataDays)
{
    auto* dt = form1->findChild<QDateEdit*>(QStringLiteral("dt1_1"));
    ASSERT_NE(dt, nullptr);
    app->settings.oldDataDays = 10;
    StartupShifts* shifts = wired->program().startup().parts().shifts;
    ASSERT_NE(shifts, nullptr);
    shifts->resetArchiveDate();
    EXPECT_EQ(dt->date(), QDate::currentDate().addDays(-9));
}

// The caption button pins paRaces (its tab loses the close button and the
// panel keeps its width) and a second click unpins it.
TEST_F(ShiftsWiringTest, TheCaptionButtonPinsAndUnpinsTheDockPanel)
{
    auto* paRaces = form1->findChild<QWidget*>(QStringLiteral("paRaces"));
    auto* pin = form1->findChild<QToolButton*>(QStringLiteral("paRacesCaptionBtn"));
    ASSERT_NE(paRaces, nullptr);
    ASSERT_NE(pin, nullptr);
    form1->setPanelOpen(paRaces, true);
    ASSERT_FALSE(form1->isPanelPinned(paRaces));
    pin->click();
    EXPECT_TRUE(form1->isPanelPinned(paRaces));
    EXPECT_TRUE(pin->isChecked());
    EXPECT_EQ(paRaces->minimumWidth(), paRaces->maximumWidth());
    pin->click();
    EXPECT_FALSE(form1->isPanelPinned(paRaces));
    EXPECT_FALSE(pin->isChecked());
}

}  // namespace
}  // namespace corvane
