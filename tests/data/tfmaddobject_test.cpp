// The object properties dialog offscreen: Apply's checks, the two
// calibration grids with their own selected rows, the pictures and paste.
#include "data/object_store.h"
#include "data/windows/object_pictures.h"
#include "data/windows/tfmaddobject.h"
#include "shell/message_balloon.h"
#include "shell/settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <deque>

namespace corvane {
namespace CORVANE_TU {

using Points = QVector<CalibrationPoint>;

// A key pressed and released in `target`; unhandled keys go on to its parents.
void keyClick(QWidget* target, int key)
{
    // sendEvent delivers at once, without the event queue, so the dialog has already reacted when
    // this function returns.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// Answers the calibration point dialog with the queued points.
class FakeProperties : public ObjectPropertiesHost {
public:
    // Takes the answers in the order they were queued. With none left it returns no point, as if
    // the dialog had been closed without one.
    std::optional<CalibrationPoint> calibrationPoint(std::optional<CalibrationPoint> shown) override
    {
        // Recorded before the queue is looked at, so the size of shownPoints counts every opening,
        // answered or not, and the entry tells which point the dialog was given.
        shownPoints.push_back(shown);
        if (answers.empty())
            return std::nullopt;
        const CalibrationPoint p = answers.front();
        answers.pop_front();
        return p;
    }
    void showFuelMessages() override { ++fuelShown; }
    void closeFuelMessages() override { ++fuelClosed; }
    bool editOdometer(OdometerValues& values) override
    {
        // Changes one value and reports acceptance; the odometer test looks for this 321 in the
        // form and on the button.
        values.prkm2 = QStringLiteral("321");
        return true;
    }

    std::deque<CalibrationPoint> answers;
    std::vector<std::optional<CalibrationPoint>> shownPoints;
    int fuelShown = 0;
    int fuelClosed = 0;
};

// Wires the dialog to a fake host and a balloon that needs no user, then opens it for a new
// object. Tests set the widgets directly, press the buttons and look at the result code, the form,
// the messages in shown and the points in objects.sel.
class PropertiesDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialog.setObjects(&objects);
        dialog.setHost(&host);
        dialog.setBalloon(&balloon);
        // Each message lands in shown and is answered with Ok, so a test can go on without anyone
        // clicking.
        balloon.setTestHook([this](const BalloonMessage& m) {
            shown.push_back(m);
            return int(MessageBalloon::Ok);
        });
        dialog.prepareAdd(DataSource::RemoteMySql);
        // Index and id differ: index 0 carries id 1 and index 1 carries id 4. A form that returned
        // the index instead of the stored id would give 1 where 4 is expected.
        dialog.cbGroups->addItem(QStringLiteral("Основная"), 1);
        dialog.cbGroups->addItem(QStringLiteral("Север"), 4);
    }

    // Joins the three cells of each row with bars, such as 1|444|44. A cell without an item counts
    // as empty text, so a blank row reads as two bars.
    QStringList gridRows(QTableWidget* grid) const
    {
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < 3; ++c)
                cells << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    // The dialog holds pointers to the three objects declared before it. Members are destroyed in
    // reverse order, so the dialog, declared last, goes first and never points to a dead object.
    Objects objects;
    FakeProperties host;
    MessageBalloon balloon;
    std::vector<BalloonMessage> shown;
    TfmAddObject dialog;
};

TEST_F(PropertiesDialogTest, ApplyClosesWithOkOnlyWhenEveryRequiredFieldHolds)
{
    // A refusal says what is missing and marks the field that holds it.
    const struct Case {
        const char* name;
        // An index in the combo box, not a group id; -1 selects nothing.
        int group;
        const char* number;
        const char* title;
        const char* plate;
        const char* norm;
        // The object name of the widget, by which findChild looks it up below.
        const char* refusedField;  // null: accepted
    } cases[] = {
        {"all filled", 1, "7", "Грузовик", "А1", "10", nullptr},
        {"number 0", 1, "0", "Грузовик", "А1", "10", "edid_obj"},
        {"number -5", 1, "-5", "Грузовик", "А1", "10", "edid_obj"},
        {"number x", 1, "x", "Грузовик", "А1", "10", "edid_obj"},
        {"no group", -1, "7", "Грузовик", "А1", "10", "cbGroups"},
        {"no group and no name", -1, "7", "", "А1", "10", "cbGroups"},
        {"empty name", 0, "7", "", "А1", "10", "edName"},
        {"empty plate", 0, "7", "Грузовик", "", "10", "edGos_Number"},
        {"empty fuel norm", 0, "7", "Грузовик", "А1", "", "edCharge_Fuel"},
    };
    // When two fields are missing, only the one checked first is reported: without group and name
    // the refusal is about cbGroups.
    for (const Case& c : cases) {
        shown.clear();
        // Neither Accepted (1) nor Rejected (0), so the result of the preceding case cannot pass
        // for this one's.
        dialog.setResult(-1);
        dialog.show();
        dialog.cbGroups->setCurrentIndex(c.group);
        dialog.edid_obj->setText(QString::fromUtf8(c.number));
        dialog.edName->setText(QString::fromUtf8(c.title));
        dialog.edGos_Number->setText(QString::fromUtf8(c.plate));
        dialog.edCharge_Fuel->setText(QString::fromUtf8(c.norm));
        dialog.TeButton1->click();
        const bool ok = c.refusedField == nullptr;
        EXPECT_EQ(dialog.result() == QDialog::Accepted, ok) << c.name;
        EXPECT_EQ(dialog.isVisible(), !ok) << c.name;
        if (ok) {
            EXPECT_EQ(dialog.form().groupId, std::optional<qint32>(4)) << "the entry carries its group's id";
            EXPECT_TRUE(shown.empty()) << c.name;
        } else {
            // Asserted, since shown[0] is read next.
            ASSERT_EQ(shown.size(), 1u) << c.name << ": a refusal is never silent";
            EXPECT_EQ(shown[0].kind, BalloonKind::Warning) << c.name;
            QWidget* field = dialog.findChild<QWidget*>(QString::fromLatin1(c.refusedField));
            ASSERT_NE(field, nullptr);
            EXPECT_TRUE(TfmAddObject::isMarked(field)) << c.name;
            EXPECT_EQ(dialog.focusWidget(), field) << c.name;
            // Only the field the message is about is marked.
            for (QWidget* other : {static_cast<QWidget*>(dialog.cbGroups), static_cast<QWidget*>(dialog.edid_obj),
                                   static_cast<QWidget*>(dialog.edName), static_cast<QWidget*>(dialog.edGos_Number),
                                   static_cast<QWidget*>(dialog.edCharge_Fuel)}) {
                if (other != field)
                    EXPECT_FALSE(TfmAddObject::isMarked(other)) << c.name << " " << other->objectName().toStdString();
            }
        }
        dialog.hide();
    }
    // The messages name what is missing: a group and a number differ.
    shown.clear();
    dialog.cbGroups->setCurrentIndex(-1);
    // Called directly, as the dialog is hidden by now. The first call lacks a group; the second
    // has one but the number x, so two different texts must come out.
    dialog.TeButton1Click();
    dialog.cbGroups->setCurrentIndex(0);
    dialog.edid_obj->setText(QStringLiteral("x"));
    dialog.TeButton1Click();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0].text, shown[1].text);
}

TEST_F(PropertiesDialogTest, AMarkGoesWhenItsFieldIsChangedAndWithTheNextObject)
{
    dialog.show();
    dialog.edName->clear();
    dialog.cbGroups->setCurrentIndex(0);
    dialog.edid_obj->setText(QStringLiteral("3"));
    dialog.TeButton1Click();
    ASSERT_TRUE(TfmAddObject::isMarked(dialog.edName));
    // The change of text alone removes the mark; Apply is not pressed again.
    dialog.edName->setText(QStringLiteral("Грузовик"));
    EXPECT_FALSE(TfmAddObject::isMarked(dialog.edName));

    dialog.cbGroups->setCurrentIndex(-1);
    dialog.TeButton1Click();
    ASSERT_TRUE(TfmAddObject::isMarked(dialog.cbGroups));
    dialog.hide();
    // The group is still unselected, so here it is the preparation for the next object that
    // removes the mark, not a new choice.
    dialog.prepareAdd(DataSource::RemoteMySql);
    EXPECT_FALSE(TfmAddObject::isMarked(dialog.cbGroups));
}

TEST_F(PropertiesDialogTest, EnterInAFieldAppliesInsteadOfOpeningTheGroupsDirectory)
{
    int modals = 0;
    // Replaces the running of modal dialogs: a directory opened by mistake would be counted and
    // rejected instead of blocking the test.
    dialog.setModalRunner([&](QDialog&) {
        ++modals;
        return int(QDialog::Rejected);
    });
    dialog.show();
    dialog.cbGroups->setCurrentIndex(1);
    dialog.edid_obj->setText(QStringLiteral("7"));
    dialog.edName->setText(QStringLiteral("Грузовик"));
    dialog.edGos_Number->setText(QStringLiteral("А1"));
    dialog.edName->setFocus();
    // In a QDialog, Enter presses a default button, and push buttons can become that by
    // themselves. The key must reach Apply and not the button that opens the groups.
    keyClick(dialog.edName, Qt::Key_Return);
    EXPECT_EQ(modals, 0);
    EXPECT_EQ(dialog.cbGroups->count(), 2) << "the group list was not refilled";
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_FALSE(dialog.isVisible());

    // With a field missing, Enter gives the same refusal as the button.
    dialog.setResult(-1);
    dialog.show();
    dialog.edGos_Number->clear();
    dialog.edid_obj->setFocus();
    // The keypad's Enter is a separate key code from Return and has to behave the same.
    keyClick(dialog.edid_obj, Qt::Key_Enter);
    EXPECT_EQ(modals, 0);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(TfmAddObject::isMarked(dialog.edGos_Number));
    // This one message is the refusal; the accepted Apply before it gave none.
    EXPECT_EQ(shown.size(), 1u);
    dialog.hide();
}

TEST_F(PropertiesDialogTest, ANumberInUseKeepsTheDialogOpenWithEverythingTyped)
{
    // Number 5 is another object's.
    struct FiveTaken final : ObjectNumberCheck {
        // Mutable because askNumber is const but has to record the question.
        mutable QList<qint32> asked;
        void askNumber(qint32 number, Answer answer) const override
        {
            asked << number;
            // Answers inside the call, so the outcome is known as soon as the click returns. The
            // first argument says whether the number is taken: true for 5, false for 6.
            answer(number == 5, QString());
        }
    } check;
    QList<qint32>& asked = check.asked;
    dialog.setNumberCheck(&check);
    dialog.show();
    dialog.cbGroups->setCurrentIndex(1);
    dialog.edid_obj->setText(QStringLiteral("5"));
    dialog.edName->setText(QStringLiteral("Грузовик"));
    dialog.edGos_Number->setText(QStringLiteral("А1"));
    dialog.edDigIn3->setText(QStringLiteral("Дверь"));
    dialog.TeButton1->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), int(QDialog::Accepted));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QString::fromUtf8(ObjectStore::kNumberTakenText));
    EXPECT_TRUE(TfmAddObject::isMarked(dialog.edid_obj));
    // Besides the required fields, the optional ones such as the third input's name have to
    // survive the refusal.
    EXPECT_EQ(dialog.edName->text(), QStringLiteral("Грузовик"));
    EXPECT_EQ(dialog.edDigIn3->text(), QStringLiteral("Дверь"));
    EXPECT_EQ(dialog.form().groupId, std::optional<qint32>(4));

    dialog.edid_obj->setText(QStringLiteral("6"));
    EXPECT_FALSE(TfmAddObject::isMarked(dialog.edid_obj));
    dialog.TeButton1->click();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    // One question for each Apply that reached the number, in order.
    EXPECT_EQ(asked, (QList<qint32>{5, 6}));
    EXPECT_EQ(shown.size(), 1u);

    // A field refused before the number: the number is not asked about.
    dialog.setResult(-1);
    dialog.show();
    // An empty plate is refused before the number check, so the list of questions stays at two.
    dialog.edGos_Number->clear();
    dialog.TeButton1->click();
    EXPECT_EQ(asked.size(), 2);
    dialog.hide();
}

TEST_F(PropertiesDialogTest, EachGridSelectsEditsAndDeletesItsOwnRow)
{
    objects.sel.selCalib1 = {{100, 1}, {200, 2}};
    objects.sel.selCalib2 = {{300, 3}, {400, 4}, {500, 5}};
    // The lists were filled directly, so both grids are redrawn from them before any row is
    // clicked.
    dialog.refresh_table();
    dialog.refresh_table2();

    // The arguments are row and column. The selection is kept per tank, so calibRow1 has to stay
    // at -1.
    dialog.sgCalibr2ClickCell(1, 1);
    EXPECT_EQ(dialog.calibRow2, 1);
    EXPECT_EQ(dialog.calibRow1, -1);
    // The selected row is grey, while the same row of the other grid stays white.
    EXPECT_EQ(dialog.sgCalibr2->item(1, 1)->background().color(), QColor(192, 192, 192));
    EXPECT_EQ(dialog.sgCalibr->item(1, 1)->background().color(), QColor(255, 255, 255));

    // Queued before the click, because the edit button asks the host for a point at once. The
    // selected {400, 4} is shown and then replaced in place by {444, 44}.
    host.answers.push_back({444, 44});
    dialog.btEdti2->click();
    ASSERT_EQ(host.shownPoints.size(), 1u);
    EXPECT_EQ(host.shownPoints[0], std::optional<CalibrationPoint>(CalibrationPoint{400, 4}));
    EXPECT_EQ(objects.sel.selCalib2, (Points{{300, 3}, {444, 44}, {500, 5}}));
    EXPECT_EQ(objects.sel.selCalib1, (Points{{100, 1}, {200, 2}}));

    // The redraw cleared the selection: delete does nothing until a row is chosen.
    dialog.btDel2->click();
    EXPECT_EQ(objects.sel.selCalib2.size(), 3);
    // Row 0 through its third column. Deleting it removes {300, 3}, and the two rows left are
    // numbered again from 1.
    dialog.sgCalibr2ClickCell(0, 2);
    dialog.btDel->click();  // tank 1 has no selected row
    EXPECT_EQ(objects.sel.selCalib1.size(), 2);
    dialog.btDel2->click();
    EXPECT_EQ(objects.sel.selCalib2, (Points{{444, 44}, {500, 5}}));
    EXPECT_EQ(gridRows(dialog.sgCalibr2), (QStringList{QStringLiteral("1|444|44"), QStringLiteral("2|500|5")}));

    // A click on the number column selects nothing.
    dialog.sgCalibrClickCell(0, 0);
    EXPECT_EQ(dialog.calibRow1, -1);
}

TEST_F(PropertiesDialogTest, DeletingTheOnlyPointLeavesOneEmptyRow)
{
    objects.sel.selCalib1 = {{100, 1}};
    dialog.refresh_table();
    // The column is 1 because a click on column 0 would select nothing, and the delete would then
    // do nothing.
    dialog.sgCalibrClickCell(0, 1);
    dialog.btDel->click();
    EXPECT_TRUE(objects.sel.selCalib1.isEmpty());
    // The list is empty but the grid keeps one row, whose three blank cells read as two bars.
    EXPECT_EQ(gridRows(dialog.sgCalibr), QStringList{QStringLiteral("||")});
}

TEST_F(PropertiesDialogTest, AddingAPointCleansTheTableByTheTanksLimits)
{
    // Deliberately out of order, so that the clean-up after adding has something to sort.
    objects.sel.selCalib1 = {{100, 5}, {50, 1}};
    dialog.refresh_table();
    dialog.edMinFuel->setText(QStringLiteral("0"));
    dialog.edMaxFuel->setText(QStringLiteral("4095"));
    dialog.edCapacity->setText(QStringLiteral("60"));
    // 5000 is above the maximum of 4095 and 70 above the capacity of 60, so the new point is
    // dropped, yet the two old ones come back sorted.
    host.answers.push_back({5000, 70});
    dialog.btAdd->click();
    EXPECT_EQ(objects.sel.selCalib1, (Points{{50, 1}, {100, 5}}));
    // Within the limits, so it is kept and takes its place between 50 and 100 instead of the end.
    host.answers.push_back({70, 3});
    dialog.btAdd->click();
    EXPECT_EQ(objects.sel.selCalib1, (Points{{50, 1}, {70, 3}, {100, 5}}));

    // Limits that are not numbers: the error and no dialog.
    dialog.edCapacity2->setText(QStringLiteral("x"));
    const std::size_t asked = host.shownPoints.size();
    dialog.btAdd2->click();
    EXPECT_EQ(host.shownPoints.size(), asked);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, BalloonKind::Error);
    EXPECT_TRUE(objects.sel.selCalib2.isEmpty());
}

TEST_F(PropertiesDialogTest, PicturesWrapAroundBothWays)
{
    auto expected = [](int index) {
        // Built with the size, format and background of the dialog's picture, because QImage's
        // comparison covers size and format as well as pixels.
        QImage img(256, 256, QImage::Format_ARGB32_Premultiplied);
        img.fill(QColor(198, 217, 239));
        QPainter p(&img);
        p.drawImage(0, 0, objectPictureLarge(index));
        return img;
    };
    dialog.iconIndex = 0;
    dialog.AdvGlowButton1->click();
    // One step back from the first picture, 0, reaches the last, 17; one step forward from there
    // returns to 0.
    EXPECT_EQ(dialog.iconIndex, 17);
    EXPECT_EQ(dialog.picture(), expected(17));
    dialog.AdvGlowButton2->click();
    EXPECT_EQ(dialog.iconIndex, 0);
    EXPECT_EQ(dialog.picture(), expected(0));
    // If the two pictures were equal, the comparisons above could not tell a wrong index.
    EXPECT_NE(expected(0), expected(17));
    EXPECT_EQ(dialog.form().icon, 0);
}

TEST_F(PropertiesDialogTest, PasteCopiesTheSettingsOfTheObjectCopiedByItsNumber)
{
    all_obj a, b;
    a.obj.id_obj = 20;
    a.obj.name = QStringLiteral("Самосвал");
    a.obj.gos_number = QStringLiteral("В777");
    a.obj.charge_fuel = 31.5;
    a.obj.maxspeed = 90;
    a.obj.calibration1 = {{10, 1}};
    a.obj.capacity1 = 300;
    a.obj.fed_protocol = 2;
    // The empty second name holds its place, so the third entry goes to the field of the third
    // input.
    a.obj.input_names = {QStringLiteral("Дверь"), QString(), QStringLiteral("Кузов")};
    b.obj.id_obj = 30;
    b.obj.name = QStringLiteral("Автобус");
    objects.allObjects = {a, b};
    // The list was replaced directly, so the index is rebuilt before the dialog looks for objects
    // in it.
    objects.reindex();

    dialog.prepareEdit(a.obj, DataSource::RemoteMySql);
    dialog.btCopy->click();
    // The number 20 is what marks the source, and it outlasts preparing the dialog for another
    // object.
    EXPECT_EQ(dialog.copySourceId, 20);
    dialog.prepareEdit(b.obj, DataSource::RemoteMySql);
    dialog.edid_obj->setText(QStringLiteral("30"));
    dialog.btPaste->click();
    // The pasted name gets a prefix, which sets it apart from the source's name; the plate and the
    // other settings are taken as they are.
    EXPECT_EQ(dialog.edName->text(), QStringLiteral("КопияСамосвал"));
    EXPECT_EQ(dialog.edGos_Number->text(), QStringLiteral("В777"));
    EXPECT_EQ(dialog.edCharge_Fuel->text(), QStringLiteral("31.5"));
    EXPECT_EQ(dialog.edMaxSpeed->text(), QStringLiteral("90"));
    EXPECT_EQ(dialog.edCapacity->text(), QStringLiteral("300"));
    EXPECT_EQ(dialog.edDigIn3->text(), QStringLiteral("Кузов"));
    // The protocol number serves directly as the index of the combo box: 2 selects entry 2.
    EXPECT_EQ(dialog.cbServer->currentIndex(), 2);
    EXPECT_EQ(objects.sel.selCalib1, (Points{{10, 1}}));
    // Not copied: the number.
    EXPECT_EQ(dialog.edid_obj->text(), QStringLiteral("30"));

    // Nothing copied: paste does nothing.
    dialog.copySourceId = 0;
    dialog.edName->setText(QStringLiteral("x"));
    dialog.btPaste->click();
    EXPECT_EQ(dialog.edName->text(), QStringLiteral("x"));
}

TEST_F(PropertiesDialogTest, AddStartsFromTheInitialValuesAndTheTypeFollowsTheDataSource)
{
    dialog.prepareAdd(DataSource::Service5);
    // The groups added in SetUp are in the list, but none is chosen in advance, so Apply would
    // demand a choice.
    EXPECT_EQ(dialog.cbGroups->currentIndex(), -1);
    EXPECT_EQ(dialog.edCharge_Fuel->text(), QStringLiteral("10"));
    EXPECT_EQ(dialog.edMaxFuel->text(), QStringLiteral("4095"));
    EXPECT_EQ(dialog.edAlarmSec->text(), QStringLiteral("3600"));
    EXPECT_EQ(dialog.cbType->currentIndex(), 1);
    // A new object has nothing stored yet that could be copied.
    EXPECT_FALSE(dialog.btCopy->isEnabled());
    Settings settings;
    settings.dataSource = toInt(DataSource::RemoteMySql);
    // The dialog keeps a pointer, so the change of data source below reaches it without another
    // call.
    dialog.setSettings(&settings);
    dialog.show();
    EXPECT_FALSE(dialog.cbType->isEnabled());
    dialog.hide();
    // Changed while the dialog is hidden: the next show has to read the setting again, which
    // enables the type.
    settings.dataSource = toInt(DataSource::Service5);
    dialog.show();
    EXPECT_TRUE(dialog.cbType->isEnabled());
    dialog.reject();
    // At least one, not exactly one: what matters is that the messages are closed once the dialog
    // has been rejected.
    EXPECT_GE(host.fuelClosed, 1);
}

TEST_F(PropertiesDialogTest, TheOdometerIsTakenOnlyAfterItsDialogWasOpened)
{
    dialog.show();
    // The flag tells the receiver of the form whether the mileage was edited at all, so it has to
    // start as false.
    EXPECT_FALSE(dialog.form().mileageChanged);
    dialog.paProbeg->click();
    EXPECT_TRUE(dialog.form().mileageChanged);
    EXPECT_EQ(dialog.form().prkm2, QStringLiteral("321"));
    EXPECT_EQ(dialog.paProbeg->text(), QStringLiteral("321"));
    dialog.hide();
    dialog.show();
    // Showing the dialog again clears the flag, so an edit from an earlier opening is not reported
    // a second time.
    EXPECT_FALSE(dialog.form().mileageChanged);
    dialog.hide();
}


TEST_F(PropertiesDialogTest, ApplyWaitsForTheNumbersAnswerAndAnAnswerAfterClosingIsLeftAlone)
{
    // Answers when the test says so, as the store does later.
    struct Deferred final : ObjectNumberCheck {
        // Holds the callbacks unanswered, which lets the test act between the question and its
        // answer.
        mutable QList<Answer> pending;
        void askNumber(qint32, Answer answer) const override { pending << answer; }
    } check;
    dialog.setNumberCheck(&check);
    dialog.show();
    dialog.cbGroups->setCurrentIndex(0);
    dialog.edid_obj->setText(QStringLiteral("7"));
    dialog.edName->setText(QStringLiteral("Грузовик"));
    dialog.edGos_Number->setText(QStringLiteral("А1"));
    dialog.TeButton1->click();
    ASSERT_EQ(check.pending.size(), 1);
    EXPECT_FALSE(dialog.TeButton1->isEnabled());
    // A click on the disabled button would do nothing, so the handler is called directly to test
    // its own guard against a second question.
    dialog.TeButton1Click();  // Apply again meanwhile: nothing more is asked
    EXPECT_EQ(check.pending.size(), 1);
    EXPECT_TRUE(dialog.isVisible());
    // Taken out of the list and then called with false, meaning the number is free: only now does
    // the dialog accept, close and enable its button again.
    check.pending.takeFirst()(false, QString());
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialog.TeButton1->isEnabled());

    // Cancelled before the answer: a late "free" does not apply.
    dialog.setResult(-1);
    dialog.show();
    dialog.TeButton1->click();
    ASSERT_EQ(check.pending.size(), 1);
    // Cancel comes while the question is still open; the answer that follows must neither turn the
    // result into Accepted nor show a message.
    dialog.TeButton2->click();
    check.pending.takeFirst()(false, QString());
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
    EXPECT_TRUE(shown.empty());
    // Cancelling also ends the wait, so the next opening does not start with a disabled Apply.
    EXPECT_TRUE(dialog.TeButton1->isEnabled());
    // The dialog belongs to the fixture and outlives the local check, so the pointer is taken back
    // here.
    dialog.setNumberCheck(nullptr);
}

}  // namespace
}  // namespace corvane
