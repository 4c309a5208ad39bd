// The options dialog as a window (offscreen): its controls carry the table's
// values both ways, refresh_src shows what each data source needs, the
// small handlers, Apply through a "Применить" button, and the folder chooser.
#include "tests/support/counting_map_screen.h"
#include "shell/app.h"
#include "shell/language.h"
#include "shell/object_dialogs_source.h"
#include "shell/options_sources.h"
#include "shell/windows/tfmchangepassword.h"
#include "shell/windows/tfmoptions.h"
#include "shell/windows/tfmselectpath.h"
#include "shell/windows/tform1.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStringListModel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "tests/shell/qt_print.h"

namespace corvane {
namespace CORVANE_TU {

// Runs a real options dialog against a real App. SetUp loads the dialog from the settings, and the
// tests then change its controls, mostly looked up by object name, and click its buttons. Results
// are read from app.settings, from the count of save requests and from the recorded balloon
// messages, which a hook answers so that nothing waits for a user. Tests that reach beyond the
// dialog plug in a local substitute for the map, the archives or the service work.
class OptionsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.statusLog.setLogFilePath(dir.filePath(QStringLiteral("log.txt")));
        // Set before the dialog is built and restored below, so that its controls start from this
        // value.
        app.settings.useEmbeddedServer = true;
        app.seams.shell.save_params.set([this] { ++saves; });
        // Answers each message with Ok at once. Tests that need another answer, or a look at the
        // dialog while a message is up, set their own hook over this one.
        app.balloon.setTestHook([this](const BalloonMessage& m) {
            messages.push_back(m);
            return int(MessageBalloon::Ok);
        });
        dialog = new TfmOptions(app, nullptr);
        app.addWindow(dialog);
        dialog->setBases({QStringLiteral("corvane")});
        dialog->restoreFromSettings();
    }
    // Language is one instance for the whole process, so a test that switches it would otherwise
    // leave its language to the tests that run after it.
    void TearDown() override { Language::instance().setlanguage(0); }

    // Gives null when the name is unknown and also when the widget has another type, so
    // child<QLineEdit> on a check box fails just like a missing control. Without a type it accepts
    // any widget.
    template <class T = QWidget>
    T* child(const QString& name) const
    {
        return dialog->findChild<T*>(name);
    }

    // The page by its tab position, so moving tabs breaks the tests. It serves as the ancestor for
    // isVisibleTo, which tells whether a control would show if this page did. That works while the
    // dialog is hidden or on another tab, where isVisible would be false.
    QWidget* sourcesPage() const { return dialog->pgr->widget(4); }

    // Declared before app and so destroyed after it: the folder of the log file outlives the App
    // that logs there.
    QTemporaryDir dir;
    App app;
    TfmOptions* dialog = nullptr;
    int saves = 0;
    std::vector<BalloonMessage> messages;
};

// Sends a changed value through every control of the table and back, then through Apply into the
// settings. A control missing from either direction shows up as a difference between the two maps.
TEST_F(OptionsDialogTest, EveryTableControlExistsAndCarriesItsValueBothWays)
{
    for (const OptionControl& c : optionControls())
        EXPECT_NE(child(c.name), nullptr) << c.name.toStdString();

    // Values that differ from the defaults, inside every control's range.
    OptionValues v = dialog->values();
    // Numbers the controls so that neighbours of the same kind get different values, which exposes
    // two controls wired to each other's names. The third control, if a text, gets "t3"; if a
    // number field, "1003".
    int k = 0;
    for (const OptionControl& c : optionControls()) {
        ++k;
        QVariant& x = v[c.name];
        switch (c.kind) {
        case OptionKind::Check:
            x = !x.toBool();
            break;
        case OptionKind::Text:
            x = QStringLiteral("t%1").arg(k);
            break;
        case OptionKind::Spin:
            // Adds 1 to 5 to the minimum: with minimum 0 and k = 7 the value is 0 + 1 + 2 = 3. A
            // spin box whose range spans fewer than five steps could clamp the value and fail the
            // comparison.
            x = c.minimum + 1 + k % 5;
            break;
        case OptionKind::ComboIndex:
            // The last valid index, since items count from 0.
            x = comboItemCount(c.name) - 1;
            break;
        case OptionKind::ComboNumber:
            // This kind travels as the shown text, not as an index, so the value is a string like
            // the one values() must give back.
            x = QStringLiteral("115200");
            break;
        case OptionKind::NumberEdit:
        case OptionKind::StrictNumberEdit:
            x = QString::number(1000 + k);
            break;
        }
    }
    dialog->setValues(v);
    EXPECT_EQ(dialog->values(), v);

    // And into the settings through Apply (same database name: no restart).
    v[QStringLiteral("cbBase_name")] = QStringLiteral("corvane");
    v[QStringLiteral("chEmbedMysql")] = true;
    dialog->setValues(v);
    ASSERT_EQ(dialog->btAppGoogleClick(), ApplyOutcome::Accepted) << messages.size();
    // The expected result: default settings with the same values copied in. Both sides are
    // compared through optionValuesFromSettings, so settings that the option table doesn't cover
    // play no part.
    Settings fresh;
    copyOptionValues(v, fresh);
    EXPECT_EQ(optionValuesFromSettings(app.settings), optionValuesFromSettings(fresh));
}

TEST_F(OptionsDialogTest, RefreshSrcShowsWhatEachSourceNeeds)
{
    // Pins the number of rows, so adding or removing a row of the table means changing this number
    // too.
    ASSERT_EQ(sourceControlsTable().size(), 14u);
    for (int source = 0; source < kDataSourceCount; ++source) {
        // Relies on the combo's change signal to refresh the page; refresh_src isn't called here.
        // Qt sends no signal when the index stays the same, so if source 0 is already selected,
        // the first round checks what SetUp left.
        dialog->cbSourceData->setCurrentIndex(source);
        for (const SourceControlsRow& row : sourceControlsTable())
            for (const QString& name : row.controls) {
                QWidget* w = child(name);
                ASSERT_NE(w, nullptr) << name.toStdString();
                EXPECT_EQ(w->isVisibleTo(sourcesPage()), row.shown[size_t(source)])
                    << "source " << source << " " << name.toStdString();
            }
    }
    // The caption of a field goes with it.
    dialog->cbSourceData->setCurrentIndex(2);
    // Labels are looked for under the field's own parent and matched by buddy, so a caption
    // without a buddy link isn't found.
    const QList<QLabel*> hostLabel = child<QLineEdit>(QStringLiteral("edRHost"))->parentWidget()->findChildren<QLabel*>();
    bool found = false;
    for (QLabel* l : hostLabel)
        if (l->buddy() == child(QStringLiteral("edRHost"))) {
            found = true;
            EXPECT_FALSE(l->isVisibleTo(sourcesPage()));
        }
    // Without this the test would pass when no label matched and the loop checked nothing.
    EXPECT_TRUE(found);
}

TEST_F(OptionsDialogTest, SourceSixLoginFollowsThePersonalAccountAndSourceFiveFixesTheSpeed)
{
    dialog->cbSourceData->setCurrentIndex(6);
    dialog->chCab->setChecked(false);
    EXPECT_FALSE(dialog->edALogin->isEnabled());
    EXPECT_FALSE(dialog->edAPassword->isEnabled());
    dialog->chCab->setChecked(true);
    EXPECT_TRUE(dialog->edALogin->isEnabled());
    // Left unchecked on purpose: the login must come back for source 1 even though the personal
    // account is off, which shows that the check box matters for source 6 and not for source 1.
    dialog->chCab->setChecked(false);
    dialog->cbSourceData->setCurrentIndex(1);
    EXPECT_TRUE(dialog->edALogin->isEnabled());

    // Starts from the first speed, so that 38400 has to come from the switch to source 5 and not
    // from an earlier choice.
    dialog->cbComSpeed->setCurrentIndex(0);
    dialog->cbSourceData->setCurrentIndex(5);
    EXPECT_EQ(dialog->cbComSpeed->currentText(), QStringLiteral("38400"));
    EXPECT_FALSE(dialog->cbComSpeed->isEnabled());
    ASSERT_EQ(dialog->btAppGoogleClick(), ApplyOutcome::Accepted);
    // The speed is stored as the number itself, while the source is stored as its index in the
    // combo.
    EXPECT_EQ(app.settings.comSpeed, 38400);
    EXPECT_EQ(app.settings.dataSource, 5);
    dialog->cbSourceData->setCurrentIndex(2);
    EXPECT_TRUE(dialog->cbComSpeed->isEnabled());
}

// Stands in for the object dialogs and keeps the sources it was told about, in order.
struct RecordingObjectDialogs : ObjectDialogsSource {
    void adjustForSource(DataSource source) override { sources.push_back(source); }
    std::vector<DataSource> sources;
};

TEST_F(OptionsDialogTest, RefreshSrcAdjustsTheObjectDialogs)
{
    auto dialogs = std::make_shared<RecordingObjectDialogs>();
    dialog->setObjectDialogs(dialogs);
    for (int source : {0, 1, 3, 6}) {
        dialog->cbSourceData->setCurrentIndex(source);
        // Changing the index can already trigger a refresh. Clearing the list here leaves just the
        // explicit call below, which must report the source exactly once.
        dialogs->sources.clear();
        dialog->refresh_src();
        EXPECT_EQ(dialogs->sources, std::vector<DataSource>{DataSource(source)}) << source;
    }
    // What each source means for the object dialogs.
    struct Case {
        int source;
        // The loop compares gen5 with service5, imei with idField, label8 with idCaption and
        // label4 with imeiCaption. For source 3 that means both flags false and the captions "ID:"
        // and "IMEI:"; sources 0 and 1 have an empty second caption.
        bool gen5;
        bool imei;
        const char* label8;
        const char* label4;
    } cases[] = {{0, false, true, "IMEI:", ""}, {1, false, true, "IMEI:", ""},
                 {3, false, false, "ID:", "IMEI:"}, {6, true, true, "ID:", "IMEI:"}};
    for (const Case& c : cases) {
        const ObjectDialogsState st = objectDialogsState(DataSource(c.source));
        EXPECT_EQ(st.service5, c.gen5) << c.source;
        EXPECT_EQ(st.idField, c.imei) << c.source;
        EXPECT_EQ(st.idCaption, QString::fromLatin1(c.label8)) << c.source;
        EXPECT_EQ(st.imeiCaption, QString::fromLatin1(c.label4)) << c.source;
    }
}

TEST_F(OptionsDialogTest, ApplyWithABadProxyPortKeepsTheDialogOpenOnThatField)
{
    dialog->show();
    // Starts on another page, so that ending on page 4 proves the dialog went to the faulty field
    // by itself.
    dialog->pgr->setCurrentIndex(0);
    child<QGroupBox>(QStringLiteral("grProxy"))->setChecked(true);
    child<QLineEdit>(QStringLiteral("edProxyPort"))->setText(QStringLiteral("x"));
    // A valid change on a different control. It must not reach the settings either: a refused
    // Apply stores nothing, not even the good values.
    child<QCheckBox>(QStringLiteral("chAnimation"))->setChecked(!app.settings.mapAnimation);
    const bool animation = app.settings.mapAnimation;
    const int savesBefore = saves;

    dialog->btAppOther->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->pgr->currentIndex(), 4);
    EXPECT_EQ(app.settings.mapAnimation, animation);
    EXPECT_EQ(saves, savesBefore);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().kind, BalloonKind::Error);
    dialog->hide();
}

// A port or group out of range still falls back to its default, but the
// field is marked and the user is told why while the dialog is still there.
TEST_F(OptionsDialogTest, AnOutOfRangePortOrGroupFallsBackMarkedAndExplained)
{
    // 70000 is above the highest port, 65535, and 0 is below the lowest usable one. 99999999999
    // doesn't fit in 32 bits, so the group case also covers a number that can't be converted to an
    // int.
    struct Case {
        const char* field;
        const char* text;
        int fallback;
    } cases[] = {
        {"edPortTCP", "70000", 5051},
        {"edRemotePort", "0", 5050},
        {"edTCPIDGR", "99999999999", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        messages.clear();
        dialog->show();
        auto* edit = child<QLineEdit>(QString::fromLatin1(c.field));
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromLatin1(c.text));
        bool markedWhileAsked = false;
        QString pageWhileAsked;
        // The mark and the page are read inside the hook, while the message is up, because the
        // dialog has already closed when click() returns.
        app.balloon.setTestHook([&](const BalloonMessage& m) {
            messages.push_back(m);
            markedWhileAsked = edit->property("fellBack").toBool();
            pageWhileAsked = dialog->pgr->tabText(dialog->pgr->currentIndex());
            return int(MessageBalloon::Ok);
        });
        dialog->btApply->click();
        // One message per case, although the earlier cases left bad text in their fields: showing
        // the dialog again loads the values taken, so those fields no longer warn.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].kind, BalloonKind::Warning);
        EXPECT_TRUE(messages[0].text.contains(QString::fromLatin1(c.text))) << messages[0].text.toStdString();
        EXPECT_TRUE(messages[0].text.contains(QString::number(c.fallback))) << messages[0].text.toStdString();
        EXPECT_TRUE(markedWhileAsked);
        EXPECT_EQ(pageWhileAsked, dialog->pgr->tabText(4));
        EXPECT_FALSE(edit->toolTip().isEmpty());
        EXPECT_TRUE(app.statusLog.model()->stringList().join(u'\n').contains(QString::fromLatin1(c.text)));
        // Apply completes with the default.
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        // Apply doesn't rewrite the field. The typed text stays in the hidden dialog until the
        // next show replaces it.
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.text));
    }
    EXPECT_EQ(app.settings.trackerTcpPort, 5051);
    EXPECT_EQ(app.settings.servicePort, 5050);
    EXPECT_EQ(app.settings.trackerGroupId, 1);
    // Shown again, the field holds the value taken, unmarked.
    dialog->show();
    EXPECT_EQ(child<QLineEdit>(QStringLiteral("edPortTCP"))->text(), "5051");
    EXPECT_FALSE(child<QLineEdit>(QStringLiteral("edPortTCP"))->property("fellBack").toBool());
    dialog->hide();
}

TEST_F(OptionsDialogTest, AcceptClosesTheDialog)
{
    dialog->show();
    child<QSpinBox>(QStringLiteral("spTimeOut"))->setValue(12);
    dialog->btApply->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(app.settings.autoTrackPeriod, 12);
}

TEST_F(OptionsDialogTest, SmallHandlers)
{
    // One box governs a whole group of filter controls on its preset's page. Visibility is asked
    // relative to that page, since the dialog is never shown here.
    auto* falseCrd = child<QCheckBox>(QStringLiteral("chFalseCrd2"));
    const QWidget* filters = falseCrd->parentWidget();  // the page of preset 2
    falseCrd->setChecked(true);
    EXPECT_TRUE(child(QStringLiteral("chFltSat2"))->isVisibleTo(filters));
    EXPECT_TRUE(child(QStringLiteral("chFltNotStarter2"))->isVisibleTo(filters));
    falseCrd->setChecked(false);
    EXPECT_FALSE(child(QStringLiteral("chFltSat2"))->isVisibleTo(filters));
    EXPECT_FALSE(child(QStringLiteral("grSat2"))->isVisibleTo(filters));

    auto* fltSat = child<QCheckBox>(QStringLiteral("chFltSat1"));
    // Goes off and then on, so at least one real change happens whatever state the box was
    // restored in, and both directions are checked.
    fltSat->setChecked(false);
    EXPECT_FALSE(child(QStringLiteral("spMinSatellite1"))->isEnabled());
    fltSat->setChecked(true);
    EXPECT_TRUE(child(QStringLiteral("spBadSatellite1"))->isEnabled());

    auto* proxy = child<QGroupBox>(QStringLiteral("grProxy"));
    auto* auth = child<QCheckBox>(QStringLiteral("chProxyAut"));
    proxy->setChecked(true);
    auth->setChecked(true);
    EXPECT_TRUE(child(QStringLiteral("edProxyUser"))->isEnabled());
    // Switching the proxy off must also clear the authorization box, not just disable it, and
    // through it the user and password fields.
    proxy->setChecked(false);
    EXPECT_FALSE(auth->isChecked());
    EXPECT_FALSE(auth->isEnabled());
    EXPECT_FALSE(child(QStringLiteral("edProxyPassword"))->isEnabled());

    const QWidget* local = dialog->pgr->widget(2);
    dialog->chEmbedMysql->setChecked(false);
    EXPECT_TRUE(child(QStringLiteral("edHost_Name"))->isVisibleTo(local));
    dialog->chEmbedMysql->setChecked(true);
    EXPECT_FALSE(child(QStringLiteral("edHost_Port"))->isVisibleTo(local));

    child<QCheckBox>(QStringLiteral("chAnonim"))->setChecked(false);
    EXPECT_FALSE(child(QStringLiteral("edAnonim"))->isEnabled());
    child<QCheckBox>(QStringLiteral("chFolderNET"))->setChecked(true);
    EXPECT_TRUE(child(QStringLiteral("btBrowse"))->isEnabled());
    // Takes the place of the folder chooser, which would block the test. An optional with a value
    // means that a folder was chosen.
    dialog->pickFolder = [](const QString&) { return std::optional<QString>(QStringLiteral("/data/tiles/")); };
    dialog->btBrowseClick();
    EXPECT_EQ(dialog->edCache->text(), QStringLiteral("/data/tiles/"));

    child<QCheckBox>(QStringLiteral("chBad"))->setChecked(false);
    EXPECT_FALSE(child(QStringLiteral("spBad"))->isEnabled());
    child<QCheckBox>(QStringLiteral("chUseAlert"))->setChecked(true);
    EXPECT_TRUE(child(QStringLiteral("spLastHours"))->isEnabled());

    dialog->btDemo->click();
    EXPECT_EQ(dialog->edALogin->text(), QString::fromLatin1(kDemoLogin));
    EXPECT_EQ(dialog->edAPassword->text(), QStringLiteral("kdm_7"));

    test::CountingMapScreen screen;
    app.seams.map.screen = &screen;
    dialog->chBlocks->click();
    EXPECT_EQ(screen.redraws, 1);
    // screen is a local variable, so the App must let go of the pointer before the test ends.
    app.seams.map.screen = nullptr;
}

TEST_F(OptionsDialogTest, ArchiveListButtonsAndColumnClick)
{
    for (int i = 0; i < 3; ++i) {
        auto* item = new QTreeWidgetItem(dialog->lbOld, {QStringLiteral("a%1").arg(i)});
        // Starts as ".x.". The first button inverts it to "x.x", the next checks all rows and the
        // last clears them.
        item->setCheckState(0, i == 1 ? Qt::Checked : Qt::Unchecked);
    }
    const auto states = [&] {
        QString s;
        for (int i = 0; i < 3; ++i)
            s += dialog->lbOld->topLevelItem(i)->checkState(0) == Qt::Checked ? u'x' : u'.';
        return s;
    };
    child<QPushButton>(QStringLiteral("TeButton6"))->click();
    EXPECT_EQ(states(), QStringLiteral("x.x"));
    child<QPushButton>(QStringLiteral("TeButton2"))->click();
    EXPECT_EQ(states(), QStringLiteral("xxx"));
    child<QPushButton>(QStringLiteral("TeButton5"))->click();
    EXPECT_EQ(states(), QStringLiteral("..."));

    // Only the reload counts here; the other overrides are empty because this test uses none of
    // them.
    struct Tools : OptionsArchives {
        int reloads = 0;
        void refresh_olds() override { ++reloads; }
        void btArchOldClick() override {}
        void btDeleteOldClick() override {}
        void btRestoreOldClick() override {}
        void btViewClick() override {}
    } tools;
    dialog->setArchiveTools(&tools);
    dialog->lbOldColumnClick(1);
    EXPECT_EQ(dialog->oldSortColumn, 1);
    EXPECT_EQ(tools.reloads, 1);
    // The dialog holds a plain pointer to tools, which is about to go out of scope.
    dialog->setArchiveTools(nullptr);
}

TEST_F(OptionsDialogTest, APickedCentreColourIsStoredAtOnce)
{
    dialog->pickColor = [](const QColor&) { return std::optional<QColor>(QColor(0x12, 0x34, 0x56)); };
    const int before = saves;
    dialog->imCenterBorderClick();
    // Red sits in the lowest byte and blue in the highest: 0x12, 0x34, 0x56 is stored as 0x563412,
    // the reverse of the usual RRGGBB order.
    EXPECT_EQ(app.settings.centerBorderColor, 0x563412);
    EXPECT_EQ(saves, before + 1);
    EXPECT_EQ(dialog->imCenterBorder->pixmap().toImage().pixelColor(5, 5), QColor(0x12, 0x34, 0x56));

    // An empty optional means that the choice was cancelled, and the fill colour must keep its
    // default.
    dialog->pickColor = [](const QColor&) { return std::optional<QColor>(); };
    dialog->imCenterPaintClick();
    EXPECT_EQ(app.settings.centerFillColor, Settings().centerFillColor);
}

TEST_F(OptionsDialogTest, FormShowShowsTheCounterAndTheSource)
{
    // Larger than 32 bits can hold, so the field must show the counter without narrowing it.
    app.settings.lastMessageId = 1234567890123LL;
    app.settings.dataSource = 3;
    app.settings.filter3FalseJumps = false;
    dialog->FormShow();
    EXPECT_EQ(dialog->edCount->text(), QStringLiteral("1234567890123"));
    EXPECT_EQ(dialog->cbSourceData->currentIndex(), 3);
    EXPECT_TRUE(child(QStringLiteral("edPortTCP"))->isVisibleTo(sourcesPage()));
    EXPECT_FALSE(child(QStringLiteral("chFltSat3"))->isVisibleTo(dialog->pgr->widget(3)));
    EXPECT_GE(saves, 1);
}

TEST_F(OptionsDialogTest, TheMainWindowParentGivesTheDialogItsApp)
{
    // The dialog gets its App through the parent form. Built without a parent it has no applier,
    // so callers must expect null there.
    auto* form = new TForm1(app);
    app.addWindow(form);
    auto* options = new TfmOptions(form);
    EXPECT_NE(options->applier(), nullptr);
    EXPECT_EQ(TfmOptions().applier(), nullptr);
}

TEST(SelectPath, ThePathFieldFollowsTheFolder)
{
    QTemporaryDir root;
    // Made before "a", so the listing has to sort the folders. Row 0 leads to the parent folder,
    // row 1 is "a" and row 2 is "b", hence the count of three.
    QDir(root.path()).mkpath(QStringLiteral("b/inner"));
    QDir(root.path()).mkpath(QStringLiteral("a"));
    TfmSelectPath dialog;
    dialog.setPath(root.path());
    const QString base = QDir::toNativeSeparators(QDir::cleanPath(root.path()));
    EXPECT_EQ(dialog.path(), base + QDir::separator());
    ASSERT_EQ(dialog.lbDirs->count(), 3);
    EXPECT_EQ(dialog.lbDirs->item(1)->text(), QStringLiteral("a"));
    dialog.enterRow(2);
    EXPECT_EQ(dialog.path(), base + QDir::separator() + QStringLiteral("b") + QDir::separator());
    dialog.enterRow(0);
    EXPECT_EQ(dialog.path(), base + QDir::separator());
    // A folder that doesn't exist leaves the current path as it was.
    dialog.setPath(root.filePath(QStringLiteral("missing")));
    EXPECT_EQ(dialog.path(), base + QDir::separator());

    // exec() runs its own event loop and returns only when the dialog closes, so the click must be
    // queued beforehand; it's delivered once that loop runs.
    QTimer::singleShot(0, &dialog, [&] { dialog.btCancel->click(); });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    QTimer::singleShot(0, &dialog, [&] { dialog.btOK->click(); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace CORVANE_TU {

// The counter field: a number other than the counter asks and, on Yes,
// becomes the counter; the same value, a word or a number beyond 32 bits
// does nothing.
TEST_F(OptionsDialogTest, TheCounterFieldSetsTheCounterOnlyForANewNumberAndAYes)
{
    app.settings.lastMessageId = 41;
    dialog->FormShow();
    EXPECT_FALSE(dialog->edCount->isReadOnly());
    const int savesBefore = saves;
    // In turn: the current counter, a word, 2147483647 + 1, which is one past the 32-bit maximum,
    // and an empty field. None may even bring up the question.
    for (const char* text : {"41", "x", "2147483648", ""}) {
        dialog->edCount->setText(QString::fromLatin1(text));
        dialog->btCount->click();
        EXPECT_TRUE(messages.empty()) << text;
    }
    EXPECT_EQ(app.settings.lastMessageId, 41);

    // The hook reads this by reference, so changing it later changes the answer without setting a
    // new hook.
    int answer = MessageBalloon::No;
    app.balloon.setTestHook([&](const BalloonMessage& m) {
        messages.push_back(m);
        return m.buttons == BalloonButtons::YesNo ? answer : int(MessageBalloon::Ok);
    });
    dialog->edCount->setText(QStringLiteral("-5"));
    dialog->btCount->click();
    EXPECT_EQ(app.settings.lastMessageId, 41);
    answer = MessageBalloon::Yes;
    // Nothing is typed again: after a No the field still holds -5, and the same click now
    // succeeds.
    dialog->btCount->click();
    EXPECT_EQ(app.settings.lastMessageId, -5);
    EXPECT_EQ(saves, savesBefore + 1);
    // The question answered No, the question answered Yes, and the closing message, which is the
    // one compared below.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[2].text, restr(1182));
}

// The change and deletion buttons reach the program's service work and
// come back enabled after it.
TEST_F(OptionsDialogTest, TheServiceButtonsReachTheServiceWork)
{
    // Allows every change and reports success, keeping what it was given so that the test can
    // compare the fields.
    struct Work : OptionsService {
        int cleans = 0;
        QVector<CredentialChange> changes;
        void blCleanClick() override { ++cleans; }
        bool changeAllowed() override { return true; }
        bool changeCredentials(const CredentialChange& c) override
        {
            changes << c;
            return true;
        }
    } work;
    app.settings.dataSource = 1;
    dialog->FormShow();
    dialog->setServiceTools(&work);
    dialog->askCredentials = [] {
        CredentialChange c;
        c.newLogin1 = QStringLiteral("n");
        return std::optional<CredentialChange>(c);
    };
    // Changed after FormShow filled the login field, so finding "after" there proves that the
    // dialog reloads the field from the settings once the change is done.
    app.settings.serviceLogin = QStringLiteral("after");
    dialog->blClean->click();
    dialog->btChange->click();
    EXPECT_EQ(work.cleans, 1);
    ASSERT_EQ(work.changes.size(), 1);
    EXPECT_EQ(work.changes[0].newLogin1, "n");
    EXPECT_EQ(dialog->edALogin->text(), "after");
    EXPECT_TRUE(dialog->btChange->isEnabled());

    // Without the test's answer the change window itself is shown and its
    // fields are handed over.
    dialog->askCredentials = nullptr;
    // Queued before the click because the change window is modal and click() returns only after it
    // closes. The window is found as the active modal widget, since the test has no pointer to it.
    QTimer::singleShot(0, [] {
        auto* w = qobject_cast<TfmChangePassword*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        w->edOldPassword->setText(QStringLiteral("old"));
        w->edNewHPass2->setText(QStringLiteral("h2"));
        w->btOK->click();
    });
    dialog->btChange->click();
    ASSERT_EQ(work.changes.size(), 2);
    EXPECT_EQ(work.changes[1].oldPassword, "old");
    EXPECT_EQ(work.changes[1].newDevice2, "h2");
    // work is local to this test, so the dialog must drop its pointer first.
    dialog->setServiceTools(nullptr);
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace CORVANE_TU {

// The database page says beside the port, as the connection dialog does,
// when "localhost" with a port means TCP to 127.0.0.1; the note follows the
// typing and the built-in server switch, and has its English text.
TEST_F(OptionsDialogTest, TheDatabasePageSaysBesideThePortWhenLocalhostMeansTcp)
{
    auto* host = child<QLineEdit>(QStringLiteral("edHost_Name"));
    auto* port = child<QLineEdit>(QStringLiteral("edHost_Port"));
    auto* note = child<QLabel>(QStringLiteral("lbTcpNote"));
    ASSERT_TRUE(host && port && dialog->chEmbedMysql);
    ASSERT_NE(note, nullptr) << "a note beside the port";
    EXPECT_EQ(note->parentWidget(), port->parentWidget());
    struct Case {
        const char* host;
        const char* port;
        bool embedded;
        bool shown;
    } const cases[] = {
        {"localhost", "3307", false, true},  {" LocalHost ", "3310", false, true}, {"localhost", "3306", false, false},
        {"localhost", "", false, false},     {"localhost", "x", false, false},     {"db.example", "3307", false, false},
        {"127.0.0.1", "3307", false, false}, {"localhost", "3307", true, false},
    };
    for (const Case& c : cases) {
        dialog->chEmbedMysql->setChecked(c.embedded);
        host->setText(QString::fromLatin1(c.host));
        port->setText(QString::fromLatin1(c.port));
        // The dialog isn't shown in this test, so isVisible would be false for every case.
        // isHidden reports just the label's own state.
        EXPECT_EQ(!note->isHidden(), c.shown) << c.host << ":" << c.port << " embedded " << c.embedded;
    }
    host->setText(QStringLiteral("localhost"));
    port->setText(QStringLiteral("3307"));
    // The last case left the built-in server on, which hides the note.
    dialog->chEmbedMysql->setChecked(false);
    EXPECT_EQ(note->text(), QStringLiteral("localhost с портом: подключение по TCP к 127.0.0.1"));

    Language& lang = Language::instance();
    lang.start(dir.path());
    // The dialog is registered before the switch so that its captions take part in it. TearDown
    // puts language 0 back.
    lang.registerWindow(dialog);
    ASSERT_EQ(lang.setlanguage(1), 1);
    lang.refresh_sgs();
    EXPECT_EQ(note->text(), QStringLiteral("localhost with a port: connects over TCP to 127.0.0.1"));
    EXPECT_TRUE(note->toolTip().startsWith(QStringLiteral("With a port other than 3306"))) << note->toolTip().toStdString();
}

}  // namespace
}  // namespace corvane
