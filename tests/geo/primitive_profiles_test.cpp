// The user's style: transparency steps, packed profile colours, the named
// profiles in their table (bound, addressed by id), the profile dialog with
// a fake host over its store (a held table leaves it free, a failed read
// keeps what it shows, an answer after it is gone does nothing), the fill
// chooser and the preset grids.
#include "geo/primitive_art.h"
#include "geo/primitive_editor.h"
#include "geo/primitive_profiles.h"
#include "geo/windows/preset_dialog.h"
#include "geo/windows/tfmhatch.h"
#include "geo/windows/tfmusergraph.h"
#include "tests/support/run_events.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/table_lock.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTableWidget>
#include <QToolButton>
#include <QTimer>

#include <memory>

namespace corvane {
namespace CORVANE_TU {

// Checks the user's style from plain value conversions up to the profile dialog working on a
// database. In the dialog fixture a connection feeds the store, the store serves TfmUserGraph, and
// the dialog reports to a fake host that records what it was told. Store requests are answered
// later through the event loop, so a test must let events run before it looks at the list. Holding
// the table locked keeps a request unanswered for as long as a test needs.
TEST(ProfileValues, TransparencyStepsStoreAndShowBack)
{
    // From index 1 on the value is 5 + 25 * i, so 1 gives 30, 5 gives 130 and 10 gives 255. Index
    // 0 stands apart and stores 0.
    const int stored[] = {0, 30, 55, 80, 105, 130, 155, 180, 205, 230, 255};
    for (int i = 0; i <= 10; ++i) {
        EXPECT_EQ(transparencyOfIndex(i), stored[i]) << i;
        EXPECT_EQ(indexOfTransparency(transparencyOfIndex(i)), i) << i;
    }
    EXPECT_EQ(indexOfTransparency(130), 5) << "the start value shows as 50%";
    // Values between the steps have an index too: 24 lies below the first step of 30 and shows as
    // 0.
    EXPECT_EQ(indexOfTransparency(24), 0);
}

TEST(ProfileValues, ColoursPackIntoOneSigned32BitNumberAndBackLosslessly)
{
    // The fourth component takes the top byte, followed by red, green and blue, so {1, 2, 3, 255}
    // becomes 0xFF010203. The rows with 127 and 128 sit on either side of the sign bit.
    const struct {
        PrimitiveColour c;
        qint32 packed;
    } rows[] = {
        {{0x12, 0x34, 0x56, 0}, 0x00123456},
        {{255, 255, 255, 127}, 0x7FFFFFFF},
        {{0, 0, 0, 128}, qint32(0x80000000u)},
        {{1, 2, 3, 255}, qint32(0xFF010203u)},
        {{0, 255, 0, 130}, qint32(0x8200FF00u)},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(packProfileColour(r.c), r.packed);
        EXPECT_EQ(unpackProfileColour(r.packed), r.c);
    }
    EXPECT_LT(packProfileColour({0, 0, 0, 200}), 0) << "t of 128 or more is negative";
}

TEST(FillChooser, TheLastTwoGridCellsGiveSolid)
{
    EXPECT_EQ(hatchCellFill(0), 0);
    EXPECT_EQ(hatchCellFill(52), 52);
    EXPECT_EQ(hatchCellFill(53), 53);
    EXPECT_EQ(hatchCellFill(54), 53);

    TfmHatch w;
    w.show();
    EXPECT_TRUE(w.edStyle->text().isEmpty());
    QStringList chosen;
    QObject::connect(&w, &TfmHatch::textureChosen, [&](const QString& name) { chosen << name; });
    // Cells count row by row, five to a row: row 10, column 4 is cell 10 * 5 + 4 = 54, which gives
    // fill 53, while row 2, column 1 is cell 11.
    emit w.sgStyle->cellClicked(10, 4);
    EXPECT_EQ(w.edStyle->text(), QStringLiteral("53"));
    emit w.sgStyle->cellClicked(2, 1);
    EXPECT_EQ(w.edStyle->text(), QStringLiteral("11"));
    // Hatch cells fill in the number without the signal; textureChosen comes from the list of
    // textures.
    EXPECT_TRUE(chosen.isEmpty());
    emit w.lbStyle->itemClicked(w.lbStyle->item(0));
    // Texture numbers follow the last hatch, 53, so the first list entry is 54.
    EXPECT_EQ(w.edStyle->text(), QStringLiteral("54"));
    EXPECT_EQ(chosen, QStringList{QStringLiteral("Морские водоросли")});
    // Shown again it starts empty, and OK then does not close it.
    w.hide();
    w.show();
    EXPECT_TRUE(w.edStyle->text().isEmpty());
    w.buttons->button(QDialogButtonBox::Ok)->click();
    EXPECT_TRUE(w.isVisible());
    emit w.sgStyle->cellClicked(0, 0);
    w.buttons->button(QDialogButtonBox::Ok)->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

TEST(PresetGrid, OneRowPerPresetWithTheFirstChosen)
{
    VectorStyles presets;
    ASSERT_TRUE(presets.refresh_color_primitives(false));
    writeUserPresets(startDrawStyle(), presets);
    PresetDialog lines(false, nullptr);
    lines.fill(presets.linePresets);
    ASSERT_EQ(lines.lvLines->rowCount(), kLinePresetCount);
    // Rows are counted from 1 here, which leaves 0 free to mean that nothing is selected, as the
    // cleared area grid shows further down.
    EXPECT_EQ(lines.chosenRow(), 1);
    EXPECT_EQ(lines.lvLines->item(0, 0)->text(), QString(18, QLatin1Char(' ')) + QString::number(presets.linePresets[0].code));
    EXPECT_EQ(lines.lvLines->item(kUserLinePreset, 3)->text(), QStringLiteral("Пользовательский"));
    EXPECT_EQ(lines.lvLines->item(kUserLinePreset, 1)->text(), QStringLiteral("Others"));
    PresetDialog areas(true, nullptr);
    areas.fill(presets.areaPresets);
    ASSERT_EQ(areas.lvLines->rowCount(), kAreaPresetCount);
    EXPECT_TRUE(areas.lvLines->item(0, 0)->text().startsWith(QString(14, QLatin1Char(' '))));
    // No selection: OK does not close.
    areas.show();
    areas.lvLines->clearSelection();
    EXPECT_EQ(areas.chosenRow(), 0);
    areas.buttons->button(QDialogButtonBox::Ok)->click();
    EXPECT_TRUE(areas.isVisible());
    // The spins tell their range.
    std::vector<std::pair<int, int>> levels;
    QObject::connect(&areas, &PresetDialog::levelsChanged, [&](int m1, int m2) { levels.emplace_back(m1, m2); });
    // Setting the levels from code must stay silent. A change in one spin then reports both
    // values, so 12 in the second arrives as the pair 3 and 12.
    areas.showLevels(3, 9);
    EXPECT_TRUE(levels.empty());
    areas.spLevel2obj->setValue(12);
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0], std::make_pair(3, 12));
}

// Answers the dialog's questions at once with fixed values and records its messages, so no window
// has to be operated. An empty name acts as a cancelled name prompt, and answer decides what
// confirm returns.
class FakeStyleHost : public UserStyleHost {
public:
    DrawStyle style = startDrawStyle();
    QString name;
    bool answer = true;
    QStringList questions;
    QStringList errors;
    QString note;
    int refreshes = 0;

    DrawStyle& drawStyle() override { return style; }
    void refresh_params_obj() override { ++refreshes; }
    bool chooseColour(QColor& c) override
    {
        c = QColor(1, 2, 3);
        return true;
    }
    bool chooseFill(int& fill) override
    {
        fill = 60;
        return true;
    }
    bool chooseProfileName(QString& n) override
    {
        n = name;
        return !name.isEmpty();
    }
    void setNoteText(const QString& t) override { note = t; }
    bool confirm(const QString& title, const QString& text) override
    {
        questions << title + QLatin1Char('|') + text;
        return answer;
    }
    void profileError(const QString& text) override { errors << text; }
};

class ProfileDialogTest : public test::SchemaDatabaseTest {
protected:
    void SetUp() override
    {
        test::SchemaDatabaseTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it is checked here
        // before the connection parameters are used.
        if (HasFatalFailure())
            return;
        connections = std::make_unique<FixedConnection>(params());
        store.setConnections(connections.get());
        w.host = &host;
        w.setStore(&store);
        w.setProfileType(1);
    }
    // Until the dialog's request is answered.
    void settle() { ASSERT_TRUE(test::runEventsUntil([this] { return !w.waiting(); })); }
    QStringList captions() const
    {
        QStringList out;
        for (int i = 0; i < w.cbProfile->count(); ++i)
            out << w.cbProfile->itemText(i);
        return out;
    }
    // Takes the same path as a click on the add button, with host.name as the typed name. It
    // returns once the dialog has stopped waiting, so captions() can be compared straight after
    // it.
    void add(const QString& name)
    {
        host.name = name;
        w.addProfileClick();
        settle();
    }

    // The order of these members matters. They are destroyed from the last to the first, so the
    // dialog goes before the host and store it points to, and the store before its connection.
    std::unique_ptr<FixedConnection> connections;
    StyleProfilesStore store;
    FakeStyleHost host;
    TfmUserGraph w;
};

TEST_F(ProfileDialogTest, AHostileNameIsStoredAsTypedAndTheTableStays)
{
    // Pasted into the SQL text, the quote, bracket and semicolon would end the statement early. As
    // a bound value the name must come back character for character.
    const QString hostile = QStringLiteral("x\"); DROP TABLE sobj_profiles; --");
    add(hostile);
    EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join(u'\n').toStdString();
    EXPECT_EQ(captions(), QStringList{hostile});
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT pname, contour_color, typ FROM sobj_profiles")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), hostile);
    // The start style's contour is green with t 130, which is 0x82 in the top byte. 0x8200FF00
    // read as a signed 32-bit number is -2113863936, and the column must keep that sign.
    EXPECT_EQ(q.value(1).toLongLong(), qint64(qint32(0x8200FF00u))) << "t 130 packs negative";
    EXPECT_EQ(q.value(2).toInt(), 1);
}

TEST_F(ProfileDialogTest, ChoosingAndDeletingAddressTheEntryShownByItsId)
{
    host.style.contour_width = 3;
    add(QStringLiteral("A"));
    host.style.contour_width = 5;
    host.style.contour = {9, 8, 7, 200};
    add(QStringLiteral("B"));
    host.style.contour_width = 7;
    add(QStringLiteral("C"));
    ASSERT_EQ(captions(), (QStringList{"A", "B", "C"}));
    // Another workstation removes A meanwhile.
    QSqlQuery q(db());
    // Row two of the table is now C with width 7, while entry two of the dialog is still B with
    // width 5. The differing widths tell which one gets applied.
    ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM sobj_profiles WHERE pname='A'")));

    // Back to the start style, so that the width and contour checked next can only come from the
    // chosen profile.
    host.style = startDrawStyle();
    const int before = host.refreshes;
    w.chooseProfile(1);
    EXPECT_EQ(host.style.contour_width, 5) << "B, not the row now second";
    EXPECT_EQ(host.style.contour, (PrimitiveColour{9, 8, 7, 200}));
    EXPECT_EQ(host.note, QStringLiteral("B")) << "the label edit gets the name";
    EXPECT_GT(host.refreshes, before);

    w.cbProfile->setCurrentIndex(1);
    w.deleteProfileClick();
    settle();
    EXPECT_EQ(host.questions, QStringList{QStringLiteral("Вы уверены?|Удалить профиль \"B\"?")});
    // The list is read again after a delete, so A, removed elsewhere but still shown until now,
    // disappears together with B.
    EXPECT_EQ(captions(), QStringList{"C"});
    // No: nothing deleted.
    host.answer = false;
    w.cbProfile->setCurrentIndex(0);
    w.deleteProfileClick();
    settle();
    EXPECT_EQ(captions(), QStringList{"C"});
}

TEST_F(ProfileDialogTest, AFailingStatementShowsOneMessageAndLeavesTheListAsRead)
{
    add(QStringLiteral("A"));
    QSqlQuery q(db());
    // Storing a profile needs this column, so the next add fails although the table itself is
    // still there.
    ASSERT_TRUE(q.exec(QStringLiteral("ALTER TABLE sobj_profiles DROP COLUMN font_size")));
    add(QStringLiteral("B"));
    EXPECT_EQ(host.errors.size(), 1);
    EXPECT_EQ(captions(), QStringList{"A"});
    // Cleared so that the count below belongs to the failing delete alone.
    host.errors.clear();
    ASSERT_TRUE(q.exec(QStringLiteral("DROP TABLE sobj_profiles")));
    w.cbProfile->setCurrentIndex(0);
    w.deleteProfileClick();
    settle();
    EXPECT_EQ(host.errors.size(), 1);
    EXPECT_EQ(captions(), QStringList{"A"});
}

TEST_F(ProfileDialogTest, TheListIsReadAgainOnlyWhenTheTypeChanges)
{
    add(QStringLiteral("line"));
    w.setProfileType(2);
    // Changing the type of a hidden dialog only marks the list as out of date; the read starts
    // when the dialog is shown.
    EXPECT_TRUE(w.reloadPending());
    w.show();
    EXPECT_FALSE(w.reloadPending());
    // Checked before settle(): the old entries have to go when the read starts, not when it is
    // answered, or line profiles could be chosen for an area.
    EXPECT_TRUE(captions().isEmpty()) << "the line profiles went at once";
    settle();
    EXPECT_TRUE(captions().isEmpty()) << "no area profiles";
    w.hide();
    // Setting the type it already has marks nothing, so showing the dialog again would cost no
    // read.
    w.setProfileType(2);
    EXPECT_FALSE(w.reloadPending());
    w.setProfileType(1);
    EXPECT_TRUE(w.reloadPending());
    w.show();
    settle();
    EXPECT_EQ(captions(), QStringList{"line"});
    w.hide();
}

TEST_F(ProfileDialogTest, AHeldTableLeavesTheDialogFreeAndTheListShowsOnceItIsFreed)
{
    add(QStringLiteral("A"));
    w.setProfileType(2);
    add(QStringLiteral("area"));
    ASSERT_EQ(captions(), QStringList{"area"});
    // The dialog still holds the area list and owes a read for type 1, which the show below starts
    // against the locked table.
    w.setProfileType(1);
    {
        // A write lock held by another session blocks reads of the table too, so the dialog's
        // request stays unanswered until this block ends.
        test::TableLock held(params(), QStringLiteral("LOCK TABLES sobj_profiles WRITE"));
        ASSERT_TRUE(held.locked());
        w.show();
        EXPECT_TRUE(held.held()) << "the dialog showed at once";
        EXPECT_TRUE(w.waiting());
        EXPECT_TRUE(captions().isEmpty()) << "the area profiles went at once";
        EXPECT_FALSE(w.btAdd->isEnabled());
        EXPECT_FALSE(w.btDel->isEnabled());
        // A click meanwhile asks nothing more.
        host.name = QStringLiteral("B");
        // The click falls while a request is under way and must be dropped, not queued: B is
        // missing from the list once the table is free.
        w.addProfileClick();
        test::runEventsFor(200);
        EXPECT_TRUE(w.waiting());
        EXPECT_TRUE(captions().isEmpty());
    }
    // The lock ended with the block above, so the pending read can now finish.
    settle();
    EXPECT_EQ(captions(), QStringList{"A"});
    EXPECT_TRUE(w.btAdd->isEnabled());
    EXPECT_TRUE(w.btDel->isEnabled());
    EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join(u'\n').toStdString();
    w.hide();
}

TEST_F(ProfileDialogTest, AFailedReadKeepsTheListShownSaysWhyAndIsTriedAtTheNextShow)
{
    add(QStringLiteral("A"));
    add(QStringLiteral("B"));
    QSqlQuery q(db());
    // Renaming the table makes the read fail but keeps its rows, so the same data can be brought
    // back for the second attempt.
    ASSERT_TRUE(q.exec(QStringLiteral("RENAME TABLE sobj_profiles TO sobj_profiles_away")));
    w.refreshProfiles();
    settle();
    ASSERT_EQ(host.errors.size(), 1);
    EXPECT_FALSE(host.errors[0].isEmpty());
    EXPECT_EQ(captions(), (QStringList{"A", "B"})) << "an empty list would pass for no profiles";
    // The flag stays set after a failed read; that is what makes the next show try again.
    EXPECT_TRUE(w.reloadPending());
    // The shown list still chooses by its rows.
    host.style = startDrawStyle();
    w.chooseProfile(1);
    EXPECT_EQ(host.note, QStringLiteral("B"));

    ASSERT_TRUE(q.exec(QStringLiteral("RENAME TABLE sobj_profiles_away TO sobj_profiles")));
    // With A deleted, a list of only B proves that the show really read the table and did not keep
    // the old entries.
    ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM sobj_profiles WHERE pname='A'")));
    w.show();
    settle();
    EXPECT_EQ(captions(), QStringList{"B"});
    EXPECT_EQ(host.errors.size(), 1);
    w.hide();
}

TEST_F(ProfileDialogTest, AnAnswerAfterTheDialogIsGoneOrToAStoreThatIsGoneDoesNothing)
{
    add(QStringLiteral("A"));
    FakeStyleHost other;
    other.name = QStringLiteral("late");
    {
        test::TableLock held(params(), QStringLiteral("LOCK TABLES sobj_profiles WRITE"));
        ASSERT_TRUE(held.locked());
        // This second dialog shares the store with the fixture's dialog, so an answer delivered to
        // the wrong one would show up in w.
        auto gone = std::make_unique<TfmUserGraph>();
        gone->host = &other;
        gone->setStore(&store);
        gone->setProfileType(1);
        gone->addProfileClick();
        ASSERT_TRUE(gone->waiting());
        // Destroyed with its add still waiting on the locked table. The answer arrives later and
        // must not touch the dialog.
        gone.reset();
    }
    // No dialog is left to wait on, so the store's own count of open requests tells when the add
    // has run.
    ASSERT_TRUE(test::runEventsUntil([this] { return store.pending() == 0; }));
    EXPECT_TRUE(other.errors.isEmpty());
    EXPECT_TRUE(host.errors.isEmpty());
    EXPECT_EQ(captions(), QStringList{"A"}) << "the other dialog's answer is not this one's";

    // The store goes first: the dialog asks nothing and keeps its list.
    {
        FixedConnection local(params());
        auto brief = std::make_unique<StyleProfilesStore>();
        brief->setConnections(&local);
        TfmUserGraph d;
        d.host = &other;
        d.setStore(brief.get());
        d.setProfileType(1);
        d.refreshProfiles();
        ASSERT_TRUE(d.waiting());
        // The store goes while the dialog still waits for it. The add and refresh below must then
        // neither reach for it nor report an error.
        brief.reset();
        test::runEventsFor(100);
        other.name = QStringLiteral("never");
        d.addProfileClick();
        d.refreshProfiles();
        EXPECT_TRUE(other.errors.isEmpty());
    }
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT pname FROM sobj_profiles ORDER BY id")));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    // "late" was already handed to the store when its dialog went, so it is stored. "never" was
    // asked for after the store had gone and must not appear.
    EXPECT_EQ(names, (QStringList{"A", "late"})) << "the add itself ran; only its answer had nowhere to go";
}

TEST_F(ProfileDialogTest, ControlsWriteTheStyleAndShowItBack)
{
    w.showStyle(host.style);
    // Index 5 stands for the stored value 130 of the start style; the boxes hold step numbers,
    // while the style holds the stored values.
    EXPECT_EQ(w.cbContour_alpha->currentIndex(), 5);
    EXPECT_EQ(w.spContour_width->value(), 14);
    EXPECT_EQ(w.spFont_Size->value(), 12);
    w.cbPaint_alpha->setCurrentIndex(4);
    EXPECT_EQ(host.style.fill.a, 105);
    w.cbContour_alpha->setCurrentIndex(10);
    EXPECT_EQ(host.style.contour.a, 255);
    w.cbContour_dash->setCurrentIndex(6);
    EXPECT_EQ(host.style.contour_dash, 6);
    // The fake host's chooser answers 60 within the click itself, so the style can be checked on
    // the next line.
    w.imPaint_hatch->click();
    EXPECT_EQ(host.style.paint_hatch, 60);
    w.imContour_color->click();
    EXPECT_EQ(host.style.contour, (PrimitiveColour{1, 2, 3, 255}));
    w.showStyle(host.style);
    EXPECT_EQ(w.cbPaint_alpha->currentIndex(), 4);
}

TEST(ProfilePreview, OpaqueAndTexturedPreviewsShowTheirStyle)
{
    ProfileRow line;
    // The fourth component counts transparency, so 0 paints solid, the opposite of a usual alpha
    // value.
    line.contour_color = packProfileColour({200, 0, 0, 0});
    line.paint_color = line.contour_color;
    line.contour_width = 4;
    const QImage l = profilePreview(line, 1);
    EXPECT_EQ(l.size(), QSize(48, 24));
    // The centre of the 48 by 24 picture lies on the line, so its pixel has the plain contour
    // colour.
    EXPECT_EQ(QColor(l.pixel(24, 12)), QColor(200, 0, 0)) << "transparency 0 is opaque";
    ProfileRow area;
    area.contour_color = packProfileColour({0, 0, 0, 0});
    area.paint_color = packProfileColour({0, 0, 0, 0});
    area.paint_hatch = 54;
    area.contour_width = 0;
    const QImage a = profilePreview(area, 2);
    // Fill 54 is the first number after the hatches and so maps to texture 0; equal pixels at the
    // same place also show that the texture starts at the picture's corner.
    EXPECT_EQ(a.pixel(5, 5), fillTexture(0).pixel(5, 5)) << "the texture shows";
}

}  // namespace
}  // namespace corvane
