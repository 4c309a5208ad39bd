// The track display settings dialog offscreen: every control of its four
// pages against its settings row and default, Apply copying them all and
// storing once, the swatches stored at once, and the enabling rules.
#include "monitor/track_settings.h"
#include "monitor/windows/tfmsetgps.h"
#include "shell/app.h"
#include "shell/settings_catalogue.h"
#include "shell/settings_values.h"
#include "tests/support/counting_map_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// control, setting, row, default as stored, the value the test gives the
// control (a check box is toggled, a radio button checked), the text stored then.
struct Row {
    const char* control;
    const char* setting;
    int row;
    const char* defaultText;
    // Read for spin boxes (the value), combo boxes (the index) and swatches (the colour). Check
    // boxes and radio buttons ignore it, hence their 0.
    qint64 given;
    const char* stored;
};

// Colours are stored as decimal numbers with red in the low byte, so 0xFF0000 is blue and becomes
// "16711680". A radio button's stored text is what its setting becomes once that button is
// checked: rbg3 gives "3", while rbb2 and rbPoints1 turn their flags to "False".
const Row kRows[] = {
    // "Основные параметры"
    {"spDTime", "minStopSeconds", 43, "60", 120, "120"},
    {"spTimeNoData", "noDataSeconds", 89, "600", 900, "900"},
    {"cbTime", "selectPeriodKind", 56, "0", 6, "6"},
    {"spTime", "selectLastSeconds", 57, "86400", 7200, "7200"},
    {"chKmHour", "speedInKmh", 48, "False", 0, "True"},
    {"chSezon_Time", "seasonalTime", 47, "True", 0, "False"},
    {"chAutoLook", "autoGoToLastPoint", 86, "True", 0, "False"},
    {"chAutoTime", "autoSelectAfterDownload", 87, "True", 0, "False"},
    {"chVCoords", "showUncontrolledCoords", 85, "True", 0, "False"},
    {"chStops", "showStopSigns", 133, "True", 0, "False"},
    {"chDut_rep", "reportFuelByLevel", 332, "False", 0, "True"},
    {"chTrackPoints", "hideTrackNodes", 320, "False", 0, "True"},
    {"chCalcMoto", "engineHoursByIgnition", 226, "True", 0, "False"},
    {"chFixInfo", "fixedInfo", 153, "False", 0, "True"},
    {"chCutTimeParking", "cutEdgeStops", 178, "False", 0, "True"},
    {"chSrFact", "avgSpeedWithStops", 185, "False", 0, "True"},
    // "Графика"
    {"Image2", "trackColorOnline", 32, "65535", 0x123456, "1193046"},
    {"cb_gst_line1", "trackStyleOnline", 35, "0", 7, "7"},
    {"im_gst_line3", "trackColorOffline", 128, "32768", 0x0000FF, "255"},
    {"cb_gst_line3", "trackStyleOffline", 129, "1", 6, "6"},
    {"cb_gl_line1", "trackWidth", 34, "0", 8, "8"},
    {"cb_gt_line1", "trackAlpha", 36, "0", 10, "10"},
    {"imStr", "trackArrowColor", 101, "65280", 0xFF0000, "16711680"},
    {"Image1", "speedingColor", 186, "65535", 0x00FF00, "65280"},
    {"spLimitSpeed", "speedLimit", 187, "90", 120, "120"},
    {"Image3", "noSatColor", 33, "255", 0x808080, "8421504"},
    {"cb_gl_line2", "noSatWidth", 37, "0", 3, "3"},
    {"cb_gst_line2", "noSatStyle", 38, "0", 5, "5"},
    {"cb_gt_line2", "noSatAlpha", 39, "0", 4, "4"},
    {"imNoStr", "noSatArrowColor", 112, "255", 0x00FFFF, "65535"},
    // "Информация"
    {"chSpeed", "infoSpeed", 94, "True", 0, "False"},
    {"chHeight", "infoHeight", 95, "True", 0, "False"},
    {"chTime", "infoTime", 96, "True", 0, "False"},
    {"chCrd", "infoCoords", 97, "True", 0, "False"},
    {"chDirection", "trackArrows", 111, "True", 0, "False"},
    {"chHints", "pointHints", 139, "True", 0, "False"},
    {"chSat", "infoSatellites", 92, "False", 0, "True"},
    {"chStarter", "infoIgnition", 100, "False", 0, "True"},
    {"chOnlineData", "infoOnlineStatus", 130, "False", 0, "True"},
    {"chAngle", "infoCourse", 323, "False", 0, "True"},
    {"chSimn", "infoSimNumber", 345, "False", 0, "True"},
    {"rbg3", "coordFormat", 55, "1", 0, "3"},
    {"chNum", "allObjectsShowNumber", 325, "True", 0, "False"},
    {"chNam", "allObjectsShowName", 326, "False", 0, "True"},
    {"chGos", "allObjectsShowPlate", 327, "False", 0, "True"},
    // "Контрольные точки"
    {"spContr", "controlRadius", 84, "100", 250, "250"},
    {"chContr1", "ctrlByBookmarks", 188, "True", 0, "False"},
    {"rbb2", "ctrlAllBookmarks", 208, "True", 0, "False"},
    {"chContr2", "ctrlByUserMaps", 189, "True", 0, "False"},
    {"chPolygons", "ctrlInsidePolygons", 262, "True", 0, "False"},
    {"chYandex", "ctrlByYandexVector", 343, "False", 0, "True"},
    {"chWiki", "ctrlByWikimapia", 344, "False", 0, "True"},
    {"rb2", "ctrlPriority", 191, "1", 0, "2"},
    {"rbPoints1", "ctrlRecentOnly", 257, "True", 0, "False"},
    {"spPoints", "ctrlRecentDays", 258, "3", 9, "9"},
    {"chControl_polygon", "polygonExitControl", 333, "False", 0, "True"},
    {"spContr2", "settlementRadiusKm", 197, "10", 25, "25"},
};

// The dialog as the start-up leaves it: the controls show the defaults.
void showDefaults(TfmSetGPS& dialog, const Settings& s)
{
    // The bindings cover more than one window, so those of other windows are passed over. A
    // binding whose control is absent is a fatal failure, and since this runs from SetUp(), the
    // test body is then not run.
    for (const ControlBinding& b : controlBindings()) {
        if (QLatin1String(b.window) != QLatin1String(kTrackSettingsWindow))
            continue;
        QObject* o = dialog.findChild<QObject*>(b.control);
        ASSERT_NE(o, nullptr) << b.control.toStdString();
        // The binding holds a pointer to a Settings member, whose type varies; the visit reads
        // that member and wraps it in a QVariant, so one chain of casts can serve the different
        // controls.
        const QVariant v = std::visit([&](auto f) { return QVariant::fromValue(s.*f); }, b.setting);
        if (auto* c = qobject_cast<QCheckBox*>(o))
            c->setChecked(v.toBool());
        else if (auto* sp = qobject_cast<QSpinBox*>(o))
            sp->setValue(v.toInt());
        else if (auto* cb = qobject_cast<QComboBox*>(o))
            cb->setCurrentIndex(v.toInt());
        else if (auto* sw = qobject_cast<ColourSwatch*>(o))
            sw->setColour(v.toLongLong());
    }
    // The radius is a floating-point setting shown in a whole-number spin box, so it is converted
    // here by hand.
    dialog.findChild<QSpinBox*>(QStringLiteral("spContr2"))->setValue(int(s.settlementRadiusKm));
    // The cast chain above has no case for radio buttons. These four are checked to match the
    // defaults: coordinate format 1, all bookmarks, priority 1 and recent points only.
    dialog.findChild<QRadioButton*>(QStringLiteral("rbg1"))->setChecked(true);
    dialog.rbb1->setChecked(true);
    dialog.rb1->setChecked(true);
    dialog.rbPoints2->setChecked(true);
}

class TrackSettingsDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stands in for the real save: it counts the calls and keeps the text of each catalogue
        // row as it was at that moment, so a test can compare what would have been stored.
        app.seams.shell.save_params.set([this] {
            ++saved;
            // Emptied first, so the map holds the latest save and nothing left from an earlier
            // one.
            savedRows.clear();
            for (const SettingEntry& e : settingsCatalogue())
                savedRows[e.row] = settingText(app.settings, e);
        });
        app.seams.map.screen = &screen;
        showDefaults(dialog, app.settings);
    }

    // The app comes before the dialog because the dialog is constructed from it.
    App app;
    test::CountingMapScreen screen;
    TfmSetGPS dialog{app};
    int saved = 0;
    std::map<int, QString> savedRows;
};

TEST_F(TrackSettingsDialog, EveryControlHasItsRowAndDefault)
{
    for (const Row& r : kRows) {
        const SettingEntry* e = settingByName(QString::fromLatin1(r.setting));
        // Fatal, because the entry is dereferenced in the next checks.
        ASSERT_NE(e, nullptr) << r.setting;
        EXPECT_EQ(e->row, r.row) << r.setting;
        // A freshly built Settings is used, so the defaults themselves are checked and not the
        // state of the fixture's app.
        EXPECT_EQ(settingText(Settings{}, *e), QString::fromLatin1(r.defaultText)) << r.setting;
        EXPECT_NE(dialog.findChild<QWidget*>(QString::fromLatin1(r.control)), nullptr) << r.control;
    }
}

TEST_F(TrackSettingsDialog, ApplyStoresEveryRowOnceAndRedrawsTheMap)
{
    // Apply with the controls untouched stores the defaults.
    dialog.TeButton4Click();
    // One Apply makes one save for the whole dialog, not one for each control.
    ASSERT_EQ(saved, 1);
    for (const Row& r : kRows)
        EXPECT_EQ(savedRows[r.row], QString::fromLatin1(r.defaultText)) << r.setting;

    // The check boxes are toggled from the defaults that SetUp() showed, which is why their
    // expected text is the opposite of the default. Checking a radio button releases the others of
    // its group.
    for (const Row& r : kRows) {
        QObject* o = dialog.findChild<QObject*>(QString::fromLatin1(r.control));
        if (auto* c = qobject_cast<QCheckBox*>(o))
            c->setChecked(!c->isChecked());
        else if (auto* rb = qobject_cast<QRadioButton*>(o))
            rb->setChecked(true);
        else if (auto* sp = qobject_cast<QSpinBox*>(o))
            sp->setValue(int(r.given));
        else if (auto* cb = qobject_cast<QComboBox*>(o))
            cb->setCurrentIndex(int(r.given));
        else if (auto* sw = qobject_cast<ColourSwatch*>(o))
            sw->setColour(r.given);
    }
    // Counted from here, so the calls made by the first Apply do not enter into the comparison.
    const int clears = screen.clears, redraws = screen.redraws;
    dialog.findChild<QAbstractButton*>(QStringLiteral("TeButton3"))->click();
    // Two saves in total also shows that changing the controls from code, swatches included,
    // stores nothing by itself.
    EXPECT_EQ(saved, 2);
    EXPECT_EQ(screen.clears, clears + 1);
    EXPECT_EQ(screen.redraws, redraws + 1);
    // TeButton3 applies the settings and also closes the dialog as accepted.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    for (const Row& r : kRows)
        EXPECT_EQ(savedRows[r.row], QString::fromLatin1(r.stored)) << r.setting;
}

TEST_F(TrackSettingsDialog, TheSettlementRadiusIsStoredInWholeKilometres)
{
    app.settings.settlementRadiusKm = 12.6;
    // The start-up shows the rounded value; Apply stores that.
    dialog.findChild<QSpinBox*>(QStringLiteral("spContr2"))->setValue(13);
    // Apply takes the value from the spin box, so the fraction of 12.6 is gone afterwards even
    // though nobody chose a new radius.
    dialog.TeButton4Click();
    EXPECT_EQ(app.settings.settlementRadiusKm, 13.0);
}

TEST_F(TrackSettingsDialog, ASwatchIsStoredAtOnceWithoutRedrawing)
{
    auto* swatch = dialog.findChild<ColourSwatch*>(QStringLiteral("Image3"));
    ASSERT_NE(swatch, nullptr);
    QColor offered;
    // Replaces the colour picker, so no modal window opens, and notes which colour the dialog
    // offered as the starting one.
    dialog.chooseColour = [&](const QColor& initial) -> std::optional<QColor> {
        offered = initial;
        return QColor(0x10, 0x20, 0x30);
    };
    const int redraws = screen.redraws;
    emit swatch->clicked();
    EXPECT_EQ(offered, QColor(255, 0, 0));  // the default red
    // Red 0x10 goes to the low byte, green 0x20 to the middle and blue 0x30 to the top, which
    // gives 0x302010.
    EXPECT_EQ(app.settings.noSatColor, 0x302010);  // red in the low byte
    EXPECT_EQ(swatch->colour(), 0x302010);
    EXPECT_EQ(saved, 1);
    // The changed colour reaches the settings and the store, but the map waits for Apply.
    EXPECT_EQ(screen.redraws, redraws);
    // Cancelled: nothing changes, nothing is stored.
    dialog.chooseColour = [](const QColor&) -> std::optional<QColor> { return std::nullopt; };
    emit swatch->clicked();
    EXPECT_EQ(app.settings.noSatColor, 0x302010);
    EXPECT_EQ(saved, 1);
}

TEST_F(TrackSettingsDialog, SpTimeIsEnabledOnlyForTheUserPeriod)
{
    for (int i = 0; i < dialog.cbTime->count(); ++i) {
        dialog.cbTime->setCurrentIndex(i);
        // Index 6 is the user period; the other choices do not use the number of seconds, so its
        // field is locked.
        EXPECT_EQ(dialog.spTime->isEnabled(), i == 6) << i;
    }
    // Disabled, its value is stored all the same.
    dialog.cbTime->setCurrentIndex(1);
    // A disabled spin box still accepts a value from code, which lets the test check that Apply
    // reads it regardless.
    dialog.spTime->setValue(1234);
    dialog.TeButton4Click();
    EXPECT_EQ(app.settings.selectLastSeconds, 1234);
}

TEST_F(TrackSettingsDialog, RecentDaysFollowTheirRadioButton)
{
    // click() is used because, unlike setChecked(), it also emits clicked(), as a user's press
    // does. SetUp() left rbPoints2 checked, so this is a real change of choice.
    dialog.rbPoints1->click();
    EXPECT_FALSE(dialog.spPoints->isEnabled());
    dialog.rbPoints2->click();
    EXPECT_TRUE(dialog.spPoints->isEnabled());
}

}  // namespace
}  // namespace corvane
