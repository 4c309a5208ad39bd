// The SMS notification template: the preview with its placeholders and the
// transliteration, the window's defaults, and the storing into the
// object's options text on the private test server through the window's
// store, and a store that fails.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>

#include "data/connection.h"
#include "data/object_options_blob.h"
#include "data/objects.h"
#include "intake/sms_template.h"
#include "intake/windows/tfmsms.h"
#include "shell/message_balloon.h"
#include "tests/support/run_events.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/table_lock.h"

namespace corvane {
namespace CORVANE_TU {

// Hour, minute and second have one digit each, so the preview shows whether they are padded. A day
// above 12 cannot be mistaken for the month.
const QDateTime kNow(QDate(2026, 12, 13), QTime(1, 2, 3));

TEST(SmsTemplate, PreviewReplacesPlaceholdersInAnyCaseAndTransliterates)
{
    EXPECT_EQ(sms_preview(QStringLiteral("%message% %Object%"), false, kNow),
              QStringLiteral("Сообщение_от_прибора Название_прибора"));
    // The transliteration covers the inserted texts too, not just what was typed in the template.
    // Underscores stay as they are.
    EXPECT_EQ(sms_preview(QStringLiteral("%message% %Object%"), true, kNow),
              QStringLiteral("Soobshchenie_ot_pribora Nazvanie_pribora"));
    EXPECT_EQ(sms_preview(QStringLiteral("%DATA%;%PHONE%;%TIME%;%version%"), false, kNow),
              QStringLiteral("Данные_от_прибора;+79060000000;13-12-2026 01:02:03;05.01d"));
}

TEST(SmsTemplate, TranslitMapsEveryCyrillicLetterAndLeavesTheRest)
{
    // A capital letter that becomes several Latin ones has only the first of them in upper case.
    EXPECT_EQ(Translit(QStringLiteral("ёЁЩщ")), QStringLiteral("yoYoShchshch"));
    EXPECT_EQ(Translit(QStringLiteral("Abc 123, !?")), QStringLiteral("Abc 123, !?"));
    // Hard and soft signs become a backtick in either case, so their case is lost.
    EXPECT_EQ(Translit(QStringLiteral("ЪъЬьЫы")), QStringLiteral("````Yy"));
    // The mapping cannot be reversed: е and э both give e, while й and ы both give y.
    EXPECT_EQ(Translit(QStringLiteral("абвгдежзийклмнопрстуфхцчшщэюя")),
              QStringLiteral("abvgdezhziyklmnoprstufkhtschshshcheyuya"));
    EXPECT_EQ(Translit(QStringLiteral("АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЭЮЯ")),
              QStringLiteral("ABVGDEZhZIYKLMNOPRSTUFKhTsChShShchEYuYa"));
}

// Joins a table row, the same object in memory and a window with its clock and access code
// replaced. Stores run in the background, so the tests drive the event loop until an answer has
// arrived.
class SmsWindowTest : public test::SchemaDatabaseTest {
protected:
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec("INSERT INTO gps_objects (id_obj, name) VALUES (3, 'Other')"));
        ASSERT_TRUE(q.exec("INSERT INTO gps_objects (id_obj, name) VALUES (12, 'Twelve')"));
        all_obj a;
        a.obj.id_obj = 12;
        // Must come right after the second insert, as lastInsertId belongs to the query's latest
        // statement. The store finds its row by this value, which the failing tests replace.
        a.obj.row_id = q.lastInsertId().toLongLong();
        a.obj.name = QStringLiteral("Twelve");
        objects.allObjects.push_back(a);
        // push_back goes past the index, and lookups by id_obj need it rebuilt.
        objects.reindex();
        connections = std::make_unique<FixedConnection>(params());
        // Records the message and answers Ok in place of a user, so a balloon does not hold up the
        // test.
        balloon.setTestHook([this](const BalloonMessage& m) {
            shown << m.title + u'|' + m.text;
            return MessageBalloon::Ok;
        });
        window.setObject(&objects, connections.get(), 12, &balloon);
        window.now = [] { return kNow; };
        window.askAccessCode = [this] { return codeTyped; };
    }

    // A NULL column, a missing row and a failed query all give an empty array, so the tests read
    // empty as nothing stored.
    QByteArray storedOptions()
    {
        QSqlQuery q(db());
        return q.exec("SELECT options FROM gps_objects WHERE id_obj=12") && q.next() ? q.value(0).toByteArray()
                                                                                      : QByteArray();
    }

    // Applies and runs the events until the store has answered.
    void apply()
    {
        window.AdvGlowButton1->click();
        // The click only starts the save, and the answer arrives through the event loop. A timeout
        // leaves just this helper, with the test marked as failed.
        ASSERT_TRUE(test::runEventsUntil([this] { return !window.waiting(); })) << "the store did not answer";
    }

    // The window holds pointers to the objects, the connections and the balloon, so these are
    // declared before it and are destroyed after it.
    Objects objects;
    std::unique_ptr<FixedConnection> connections;
    MessageBalloon balloon;
    QStringList shown;
    TfmSMS window;
    bool codeTyped = true;
};

TEST_F(SmsWindowTest, AnEmptyRecordShowsTheDefaultsAndItsPreview)
{
    window.FormShow();
    EXPECT_EQ(window.ed[0]->text(), QStringLiteral("Проп. борт. пит."));
    EXPECT_EQ(window.ed[9]->text(), QStringLiteral("Восст. встр. аккум."));
    EXPECT_EQ(window.Memo1->toPlainText(), defaultSmsTemplate());
    EXPECT_TRUE(window.Memo2->toPlainText().startsWith(QStringLiteral("Сообщение_от_прибора, Данные_от_прибора")));
    // click() is used because it emits the box's signals, and the preview has to follow without
    // the window being shown again.
    window.chTr->click();
    EXPECT_TRUE(window.Memo2->toPlainText().startsWith(QStringLiteral("Soobshchenie_ot_pribora")));
}

TEST_F(SmsWindowTest, ApplyStoresTheSectionAsTheGoldenFileHasIt)
{
    QFile golden(qEnvironmentVariable("CORVANE_SOURCE_DIR") + QStringLiteral("/tests/intake/data/sms_section.golden"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    window.FormShow();
    for (int k : {0, 2, 7})
        window.ch[size_t(k)]->setChecked(true);
    // One name is changed, while name 1 is left alone and must come back from the stored text with
    // its default.
    window.ed[7]->setText(QStringLiteral("Вход 1"));
    // The stored text has no line breaks: each one turns into two spaces, as the check of
    // obj.sms.text shows.
    window.Memo1->setPlainText(QStringLiteral("%MESSAGE%\n%OBJECT%\nВремя: %TIME%"));
    window.chTr->setChecked(true);
    window.edLogin->setText(QStringLiteral("user"));
    window.edPassword->setText(QStringLiteral("pw"));
    window.edPhone->setText(QStringLiteral("+79001112233"));
    apply();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_TRUE(shown.isEmpty());
    const QByteArray blob = storedOptions();
    // Looks for the section inside the options text and not for equality, since that text can hold
    // other sections as well.
    EXPECT_TRUE(blob.contains(golden.readAll())) << blob.toStdString();
    EXPECT_EQ(objects.allObjects[0].obj.sms.text, QStringLiteral("%MESSAGE%  %OBJECT%  Время: %TIME%"));
    ObjectOptions back;
    ASSERT_TRUE(readObjectOptions(blob, back).ok);
    EXPECT_TRUE(back.sms.enabled[7]);
    EXPECT_FALSE(back.sms.enabled[1]);
    EXPECT_EQ(back.sms.names[1], QStringLiteral("Вост. борт. пит."));
}

TEST_F(SmsWindowTest, CloseOrAWrongCodeStoresNothing)
{
    window.FormShow();
    window.ch[4]->setChecked(true);
    // Closes the window without saving, so the box ticked above must not reach the table.
    window.TeButton1->click();
    EXPECT_TRUE(storedOptions().isEmpty());
    // From here the access code question is answered with a refusal. Apply must then stop before
    // the save starts, so no events need to run before the checks.
    codeTyped = false;
    window.AdvGlowButton1->click();
    EXPECT_TRUE(storedOptions().isEmpty());
    EXPECT_FALSE(objects.allObjects[0].obj.sms.enabled[4]);
    // Shown again, the unstored change is gone.
    window.FormShow();
    EXPECT_FALSE(window.ch[4]->isChecked());
}

TEST_F(SmsWindowTest, AFailedStoreIsShownAndTheObjectKeepsItsRecord)
{
    objects.allObjects[0].obj.row_id = 999999;  // no such row
    window.FormShow();
    window.ch[4]->setChecked(true);
    // Clicked directly and not through apply(), because the waiting state has to be seen before
    // the event loop delivers the answer.
    window.AdvGlowButton1->click();
    EXPECT_TRUE(window.waiting());
    // Closing by this button is blocked while the save runs and must be possible again after the
    // failure.
    EXPECT_FALSE(window.TeButton1->isEnabled());
    ASSERT_TRUE(test::runEventsUntil([this] { return !window.waiting(); }));
    EXPECT_TRUE(window.TeButton1->isEnabled());
    EXPECT_NE(window.result(), QDialog::Accepted);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("ОШИБКА!|Шаблон SMS-уведомлений не сохранен: "))) << shown[0].toStdString();
    // Memory takes the new settings only after a successful store, so the ticked box leaves no
    // trace in the object.
    EXPECT_FALSE(objects.allObjects[0].obj.sms.enabled[4]);
    EXPECT_TRUE(storedOptions().isEmpty());
}

TEST_F(SmsWindowTest, AnAnswerAfterTheWindowClosedDoesNotCloseItAgain)
{
    window.FormShow();
    window.AdvGlowButton1->click();
    ASSERT_TRUE(window.waiting());
    // Ends the waiting at once but does not cancel the save, which still reaches the table.
    window.reject();
    EXPECT_FALSE(window.waiting());
    // waiting() is already false, so the table itself is watched for the end of the save. The
    // extra run of events gives the answer time to reach the closed window.
    ASSERT_TRUE(test::runEventsUntil([this] { return !storedOptions().isEmpty(); }));
    test::runEventsFor(50);
    // A late success must not turn the result into Accepted.
    EXPECT_EQ(window.result(), QDialog::Rejected);
    EXPECT_TRUE(window.TeButton1->isEnabled());
}

// Closed while the save runs: the object in memory ends as the table does
// (a failed save leaves it as it was, and says so; a good one is taken in),
// so the window shown again never passes off an unsaved record as stored.
TEST_F(SmsWindowTest, ASaveAnsweredAfterTheWindowClosedLeavesMemoryAsStored)
{
    struct Case {
        const char* what;
        qint64 rowId;  // 0: the object's own row
        bool stored;
    };
    // Read before the loop, because the first case overwrites row_id in the object.
    const qint64 ownRow = objects.allObjects[0].obj.row_id;
    // The failing case comes first: it expects an empty options column, which the good case fills.
    for (const Case& c : {Case{"failing", 999999, false}, Case{"good", 0, true}}) {
        SCOPED_TRACE(c.what);
        objects.allObjects[0].obj.row_id = c.rowId ? c.rowId : ownRow;
        // Each case starts from default settings, so a ticked box can only come from its own save.
        objects.allObjects[0].obj.sms = smservice();
        shown.clear();
        int answers = 0;
        // The signal arrives for a failed save as well, so counting it shows in both cases that
        // the answer has been handled.
        const QMetaObject::Connection counting =
            QObject::connect(&window.store(), &ObjectRowStore::saved, [&answers] { ++answers; });
        window.FormShow();
        window.ch[4]->setChecked(true);
        window.AdvGlowButton1->click();
        ASSERT_TRUE(window.waiting());
        window.reject();
        const bool answered = test::runEventsUntil([&] { return answers == 1; });
        // Done before the assertion, which may leave the test: the lambda refers to a counter
        // local to this pass, while the window and its store live on.
        QObject::disconnect(counting);
        ASSERT_TRUE(answered) << "the store did not answer";
        EXPECT_EQ(objects.allObjects[0].obj.sms.enabled[4], c.stored);
        EXPECT_EQ(!storedOptions().isEmpty(), c.stored);
        // The window fills its boxes from the object in memory, so showing it again reveals what
        // the answer left there.
        window.FormShow();
        EXPECT_EQ(window.ch[4]->isChecked(), c.stored);
        // The failure has to be shown even though the window was closed before it became known.
        EXPECT_EQ(shown.size(), c.stored ? 0 : 1) << shown.join(u'\n').toStdString();
        if (!c.stored && !shown.isEmpty())
            EXPECT_TRUE(shown[0].startsWith(QStringLiteral("ОШИБКА!|Шаблон SMS-уведомлений не сохранен: ")));
    }
}

// The settings in Objects::sel belong to the object selected in the tree.
// A save answered late (the table held by another seat, the window closed
// and another object selected meanwhile) updates its own object's record
// and touches sel only when that object is the selected one.
TEST_F(SmsWindowTest, ALateAnswerChangesTheSelectedSettingsOnlyForTheSelectedObject)
{
    // A second object with a phone of its own, so that sel shows by its number which object it was
    // filled from.
    all_obj other;
    other.obj.id_obj = 3;
    other.obj.name = QStringLiteral("Other");
    other.obj.sms.phone = QStringLiteral("+70000000003");
    objects.insert(other);
    objects.reindex();
    struct Case {
        const char* what;
        qint32 selectedId;
        const char* selPhoneAfter;
    };
    for (const Case& c : {Case{"another object selected", 3, "+70000000003"},
                          Case{"the same object selected", 12, "+79001112233"}}) {
        SCOPED_TRACE(c.what);
        // Looked up by id each time, since insert and reindex may have changed the object's place
        // in the list.
        const int twelve = objects.ind_from_id_obj(12);
        objects.allObjects[size_t(twelve)].obj.sms = smservice();
        int selected = twelve;
        // The window asks through this function which object is selected, so the change made below
        // while the save is pending is what it sees when the answer comes.
        window.selectedObject = [&selected] { return selected; };
        int answers = 0;
        const QMetaObject::Connection counting =
            QObject::connect(&window.store(), &ObjectRowStore::saved, [&answers] { ++answers; });
        {
            // The lock belongs to a separate connection and keeps the window's update waiting. It
            // lasts until the end of this block, which lets the selection change before the save
            // can finish.
            test::TableLock lock(params(), QStringLiteral("LOCK TABLES gps_objects WRITE"));
            ASSERT_TRUE(lock.locked());
            window.FormShow();
            window.edPhone->setText(QStringLiteral("+79001112233"));
            window.AdvGlowButton1->click();
            ASSERT_TRUE(window.waiting());
            window.reject();
            // The tree selects the case's object: sel takes its settings.
            selected = objects.ind_from_id_obj(c.selectedId);
            // Fills sel from the newly selected object. For object 12 that still means the reset
            // settings without the new phone, so finding it in sel later proves that the answer
            // put it there.
            ASSERT_TRUE(refresh_f_level(objects, selected));
            // Gives the save a chance to finish too early. An answer here would mean that the lock
            // did not hold it back and the order under test never arose.
            test::runEventsFor(100);
            EXPECT_EQ(answers, 0) << "the save did not wait for the held table";
        }
        const bool answered = test::runEventsUntil([&] { return answers == 1; });
        QObject::disconnect(counting);
        ASSERT_TRUE(answered) << "the store did not answer";
        // Object 12 takes its new phone in both cases, whichever object is selected by then, and
        // object 3 keeps its own.
        EXPECT_EQ(objects.allObjects[size_t(objects.ind_from_id_obj(12))].obj.sms.phone,
                  QStringLiteral("+79001112233"));
        EXPECT_EQ(objects.allObjects[size_t(objects.ind_from_id_obj(3))].obj.sms.phone,
                  QStringLiteral("+70000000003"));
        // With object 3 selected, sel must keep that object's phone. With object 12 selected, it
        // must follow the late save.
        EXPECT_EQ(objects.sel.selSms.phone, QString::fromUtf8(c.selPhoneAfter));
    }
}

}  // namespace
}  // namespace corvane
