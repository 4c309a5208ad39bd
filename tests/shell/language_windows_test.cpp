// Re-translation of an open window from texts captured off its widgets.
#include "shell/language_windows.h"

#include "shell/language.h"
#include "shell/message_balloon.h"
#include "shell/windows/balloon_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "tests/shell/qt_print.h"

namespace corvane {
namespace CORVANE_TU {

// Decodes the Russian literals, which are written in the source as UTF-8.
QString u8(const char* s) { return QString::fromUtf8(s); }

// A small dialog with one control of each kind that carries captions.
struct TestWindow {
    // Object names matter here, because captions are keyed by them: a key is the control's name, a
    // dot and the kind of text, as in btOK.toolTip. A control added with a caption also needs its
    // entry in kEnglish, or the capture test fails.
    TestWindow()
    {
        // This name serves twice: as the section the window's texts belong to, and as the prefix
        // of the title's key, fmLangTest.windowTitle.
        w.setObjectName("fmLangTest");
        w.setWindowTitle(u8("Настройки"));
        auto* lay = new QVBoxLayout(&w);
        ok = new QPushButton(u8("Применить"), &w);
        ok->setObjectName("btOK");
        ok->setToolTip(u8("Сохранить настройки"));
        lay->addWidget(ok);
        label = new QLabel(u8("Язык:"), &w);
        label->setObjectName("lbLang");
        lay->addWidget(label);
        auto* box = new QGroupBox(u8("Подключение"), &w);
        box->setObjectName("gbConnect");
        lay->addWidget(box);
        // The check box sits inside the group box and not directly in the window, so capturing has
        // to descend through nested widgets to find chPing.
        check = new QCheckBox(u8("Пинговать"), box);
        check->setObjectName("chPing");
        combo = new QComboBox(&w);
        combo->setObjectName("cbLanguage");
        // The leading blanks are part of the item texts and have to survive capture, translation
        // and restoring.
        combo->addItems({u8(" Русский"), u8(" Английский")});
        combo->setPlaceholderText(u8("Выберите язык"));
        lay->addWidget(combo);
        edit = new QLineEdit(&w);
        edit->setObjectName("edLogin");
        edit->setPlaceholderText(u8("Логин"));
        edit->setText(u8("Администратор"));  // data, never translated
        lay->addWidget(edit);
        // Without a name of its own, this label borrows the one of its buddy and is keyed
        // edLogin.label.text.
        editLabel = new QLabel(u8("Пользователь:"), &w);  // unnamed, captions the edit
        editLabel->setBuddy(edit);
        lay->addWidget(editLabel);
        tabs = new QTabWidget(&w);
        tabs->setObjectName("pgr");
        // The pages have no names; their captions belong to the tab widget and are keyed by
        // position, pgr.tab[0] and pgr.tab[1].
        tabs->addTab(new QWidget, u8("Карты"));
        tabs->addTab(new QWidget, u8("Прочее"));
        lay->addWidget(tabs);
        // No rows are needed, since the header cells alone carry captions.
        table = new QTableWidget(0, 2, &w);
        table->setObjectName("sgList");
        table->setHorizontalHeaderLabels({u8("Объект"), u8("Сессия")});
        lay->addWidget(table);
        tree = new QTreeWidget(&w);
        tree->setObjectName("tvObjects");
        tree->setHeaderLabels({u8("Имя")});
        lay->addWidget(tree);
        menu = new QMenu(u8("Файл"), &w);
        menu->setObjectName("mnFile");
        action = menu->addAction(u8("Выход"));
        action->setObjectName("itExit");
        // The position counts from 0 over the menu's actions. Exit stands at 0, so this one
        // becomes mnFile.action[1].text.
        menu->addAction(u8("Сохранить"));  // unnamed: known by its place
        // It has neither a name nor a buddy, so no key can be formed for it and its text must stay
        // Russian throughout.
        unnamed = new QLabel(u8("Без имени"), &w);
        lay->addWidget(unnamed);
    }
    // The dialog owns the controls below through Qt's parent links and deletes them with itself,
    // so the pointers are valid only while it lives.
    QDialog w;
    QPushButton* ok;
    QLabel* label;
    QCheckBox* check;
    QComboBox* combo;
    QLineEdit* edit;
    QLabel* editLabel;
    QTabWidget* tabs;
    QTableWidget* table;
    QTreeWidget* tree;
    QMenu* menu;
    QAction* action;
    QLabel* unnamed;
};

// Used in two ways: as the translations handed to apply, and, through its keys, as the complete
// list of captions that TestWindow must yield.
const QMap<QString, QString> kEnglish = {
    {"fmLangTest.windowTitle", "Options"},
    {"btOK.text", "Apply"},
    {"btOK.toolTip", "Save the settings"},
    {"lbLang.text", "Language:"},
    {"gbConnect.title", "Connection"},
    {"chPing.text", "Ping"},
    {"cbLanguage.item[0]", " Russian"},
    {"cbLanguage.item[1]", " English"},
    {"cbLanguage.placeholderText", "Choose a language"},
    {"edLogin.placeholderText", "Login"},
    {"edLogin.label.text", "User:"},
    {"pgr.tab[0]", "Maps"},
    {"pgr.tab[1]", "Other"},
    {"sgList.header[0]", "Object"},
    {"sgList.header[1]", "Session"},
    {"tvObjects.header[0]", "Name"},
    {"mnFile.title", "File"},
    {"itExit.text", "Exit"},
    {"mnFile.action[1].text", "Save"},
};

// Has the form of the lookup that apply expects: it gets a key and the Russian text, and gives
// that Russian text back when the key has no entry.
QString english(const QString& key, const QString& russian) { return kEnglish.value(key, russian); }

TEST(WindowTexts, CapturesEveryCaptionByObjectNameAndKind)
{
    TestWindow t;
    // The texts are captured on construction, so the window has to be fully built and still in
    // Russian at this point.
    WindowTexts texts(&t.w);
    EXPECT_EQ(texts.section(), "fmLangTest");
    // Putting the pairs in a map sorts them by key, which makes the comparison independent of the
    // order in which the widgets were visited.
    QMap<QString, QString> captured;
    for (const auto& [key, text] : texts.texts())
        captured.insert(key, text);
    EXPECT_EQ(captured.keys(), kEnglish.keys());
    EXPECT_EQ(captured.value("cbLanguage.item[1]"), u8(" Английский"));
    EXPECT_EQ(captured.value("sgList.header[1]"), u8("Сессия"));
    // An edit's contents and widgets without a name are not captions.
    EXPECT_FALSE(captured.contains("edLogin.text"));
    for (const QString& text : captured)
        EXPECT_NE(text, u8("Без имени"));
}

// Controls the wiring places after the window registered, and hints given
// to controls that had none, are captured later; a place already known keeps
// the Russian text first seen, even when the program has changed it since.
TEST(WindowTexts, CaptureNewTakesControlsAndHintsAddedSince)
{
    TestWindow t;
    WindowTexts texts(&t.w);
    const qsizetype before = texts.texts().size();
    // Nothing was added since construction, so a second pass must find nothing and create no
    // duplicates.
    EXPECT_EQ(texts.captureNew(), 0);

    // Three new places arise here: the button's caption, its hint, and the hint of a check box
    // that had none before. The label's changed text is not a fourth, because lbLang.text is
    // already known.
    auto* added = new QPushButton(u8("Бак"), &t.w);
    added->setObjectName("btZond1");
    added->setToolTip(u8("Первый бак"));
    t.check->setToolTip(u8("Проверять связь"));
    t.label->setText(u8("Сообщения: 5"));  // a place already known
    EXPECT_EQ(texts.captureNew(), 3);
    // The three places are known now, so repeating the call adds nothing.
    EXPECT_EQ(texts.captureNew(), 0);

    QMap<QString, QString> captured;
    for (const auto& [key, text] : texts.texts())
        captured.insert(key, text);
    EXPECT_EQ(captured.size(), before + 3);
    EXPECT_EQ(captured.value("btZond1.text"), u8("Бак"));
    EXPECT_EQ(captured.value("btZond1.toolTip"), u8("Первый бак"));
    EXPECT_EQ(captured.value("chPing.toolTip"), u8("Проверять связь"));
    EXPECT_EQ(captured.value("lbLang.text"), u8("Язык:"));

    const QMap<QString, QString> more = {{"btZond1.toolTip", "First tank"}, {"chPing.toolTip", "Check the link"}};
    // Looks in the additional translations first, then in kEnglish, and falls back to the Russian
    // text at last. The caption btZond1.text is in neither table and so stays Russian.
    texts.apply([&](const QString& key, const QString& russian) { return more.value(key, english(key, russian)); });
    EXPECT_EQ(added->toolTip(), "First tank");
    EXPECT_EQ(t.check->toolTip(), "Check the link");
    EXPECT_EQ(t.label->text(), u8("Сообщения: 5"));  // the program's text stays
    texts.restore();
    EXPECT_EQ(added->toolTip(), u8("Первый бак"));
    EXPECT_EQ(t.check->toolTip(), u8("Проверять связь"));
}

TEST(WindowTexts, DialogsParentedToTheWindowAreLeftToTheirOwnRegistration)
{
    TestWindow t;
    // In Qt's object tree the dialog is a child of the window although it opens as a window of its
    // own, so a plain walk over the children would pick up its texts as well.
    auto* dialog = new QDialog(&t.w);
    dialog->setObjectName("fmChild");
    dialog->setWindowTitle(u8("Дочернее окно"));
    auto* inner = new QLabel(u8("Текст диалога"), dialog);
    inner->setObjectName("lbInner");

    WindowTexts parent(&t.w);
    for (const auto& [key, text] : parent.texts()) {
        EXPECT_FALSE(key.startsWith("fmChild.")) << key.toStdString();
        EXPECT_FALSE(key.startsWith("lbInner.")) << key.toStdString();
    }
    // Given the dialog itself, the same class captures its title and its label. The exact list
    // also shows that nothing of the parent window gets in.
    WindowTexts child(dialog);
    const QList<QPair<QString, QString>> expected = {
        {"fmChild.windowTitle", u8("Дочернее окно")}, {"lbInner.text", u8("Текст диалога")}};
    EXPECT_EQ(child.texts(), expected);
}

TEST(WindowTexts, ApplyTranslatesAndRestoreBringsRussianBack)
{
    TestWindow t;
    WindowTexts texts(&t.w);
    // The window goes from Russian to English here, and the checks below look at each kind of
    // place in turn: title, caption, hint, list item, tab, header cell and menu.
    texts.apply(english);
    EXPECT_EQ(t.w.windowTitle(), "Options");
    EXPECT_EQ(t.ok->text(), "Apply");
    EXPECT_EQ(t.ok->toolTip(), "Save the settings");
    EXPECT_EQ(t.label->text(), "Language:");
    EXPECT_EQ(t.check->text(), "Ping");
    EXPECT_EQ(t.combo->itemText(1), " English");
    EXPECT_EQ(t.edit->placeholderText(), "Login");
    // Only the placeholder of an edit is translated; what the user typed or the program filled in
    // is left as it is.
    EXPECT_EQ(t.edit->text(), u8("Администратор"));
    EXPECT_EQ(t.editLabel->text(), "User:");
    EXPECT_EQ(t.tabs->tabText(0), "Maps");
    EXPECT_EQ(t.table->horizontalHeaderItem(1)->text(), "Session");
    EXPECT_EQ(t.tree->headerItem()->text(0), "Name");
    EXPECT_EQ(t.menu->title(), "File");
    EXPECT_EQ(t.action->text(), "Exit");
    EXPECT_EQ(t.unnamed->text(), u8("Без имени"));

    // Restoring needs no lookup, as the Russian texts were kept from the capture.
    texts.restore();
    EXPECT_EQ(t.w.windowTitle(), u8("Настройки"));
    EXPECT_EQ(t.editLabel->text(), u8("Пользователь:"));
    EXPECT_EQ(t.ok->text(), u8("Применить"));
    EXPECT_EQ(t.combo->itemText(1), u8(" Английский"));
    EXPECT_EQ(t.tabs->tabText(1), u8("Прочее"));
    EXPECT_EQ(t.action->text(), u8("Выход"));
}

TEST(WindowTexts, TextsTheProgramChangedAreLeftAlone)
{
    TestWindow t;
    WindowTexts texts(&t.w);
    texts.apply(english);
    // The label now shows neither its Russian text nor the English one put there by apply, which
    // marks the text as the program's own.
    t.label->setText("Object 17");           // set by the program after the switch
    t.combo->clear();                         // refilled with data
    // The refilled list has items at the same positions 0 and 1 as before, so a position alone is
    // not enough to decide whether a text may be replaced.
    t.combo->addItems({"truck 1", "truck 2"});
    // Deleting a child also takes it out of its parent, so the dialog will not delete it again.
    // The captured entry outlives the widget, and restore and apply must pass over it; t.check
    // must not be used from here on.
    delete t.check;                           // gone
    texts.restore();
    EXPECT_EQ(t.label->text(), "Object 17");
    EXPECT_EQ(t.combo->itemText(0), "truck 1");
    EXPECT_EQ(t.combo->itemText(1), "truck 2");
    EXPECT_EQ(t.ok->text(), u8("Применить"));
    // A second round: the button is back in Russian and is translated again, while the label still
    // holds the program's text and is left alone again.
    texts.apply(english);
    EXPECT_EQ(t.label->text(), "Object 17");
    EXPECT_EQ(t.ok->text(), "Apply");
}

TEST(WindowTexts, MissingTranslationKeepsRussian)
{
    TestWindow t;
    WindowTexts texts(&t.w);
    // Unlike english above, this lookup answers with an empty string for unknown keys. An empty
    // answer means no translation and must not blank the caption.
    texts.apply([](const QString& key, const QString& russian) {
        return key == "btOK.text" ? QString("Apply") : QString();
    });
    EXPECT_EQ(t.ok->text(), "Apply");
    EXPECT_EQ(t.label->text(), u8("Язык:"));
    EXPECT_EQ(t.w.windowTitle(), u8("Настройки"));
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace CORVANE_TU {

// The whole path: our property number of a window text, the window's
// section of the built-in english.lng, and the switch in both directions.
TEST(LanguageWindows, RegisteredWindowFollowsTheLanguageSwitch)
{
    Language& lang = Language::instance();
    lang.scan(QDir::tempPath() + "/corvane-no-such-folder");  // Russian and English
    lang.setlanguage(0);
    // The title needs a property number before it can be looked up in the window's section of the
    // language file; without one the title checks below could not succeed.
    ASSERT_GT(Language::windowPropertyNumber("fmOptions", "fmOptions.windowTitle"), 0);

    // Created on the heap because it is deleted in the middle of the test, while the other window
    // stays registered.
    auto* dialog = new QDialog;
    dialog->setObjectName("fmOptions");
    dialog->setWindowTitle(QString::fromUtf8("Настройки программы"));
    auto* unknown = new QLabel(QString::fromUtf8("Нет перевода"), dialog);
    unknown->setObjectName("lbNoSuchLabel");
    // Registering while Russian is current must leave the title unchanged.
    lang.registerWindow(dialog);
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("Настройки программы"));

    lang.setlanguage(1);
    EXPECT_EQ(dialog->windowTitle(), "Program options");
    // A control that has no translation keeps its Russian text when the rest of the window
    // changes.
    EXPECT_EQ(unknown->text(), QString::fromUtf8("Нет перевода"));

    // A window created after the switch shows the current language at once.
    QDialog later;
    later.setObjectName("fmAbout");
    later.setWindowTitle(QString::fromUtf8("О программе..."));
    // The window is filled with Russian texts before it is registered: registration keeps them for
    // the way back and then shows the English ones. The switch to -1 below depends on that.
    lang.registerWindow(&later);
    EXPECT_EQ(later.windowTitle(), "About...");

    // The index -1 selects Russian, just as 0 does.
    lang.setlanguage(-1);
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("Настройки программы"));
    EXPECT_EQ(later.windowTitle(), QString::fromUtf8("О программе..."));

    delete dialog;  // a destroyed window drops out of the switch
    // Would reach a dead widget if the deleted dialog were still registered.
    lang.setlanguage(1);
    EXPECT_EQ(later.windowTitle(), "About...");
    // Leaves the shared Language object in Russian for the tests that follow.
    lang.setlanguage(0);
}

// A switch to the language already in use: a control placed in a window
// since its registration is still translated by the switch to English
// that follows (Russian kept), or at once (English kept).
TEST(LanguageWindows, ControlAddedSinceFollowsWhenTheLanguageIsSetAgain)
{
    Language& lang = Language::instance();
    lang.scan(QDir::tempPath() + "/corvane-no-such-folder");  // Russian and English
    struct Case {
        const char* what;
        int kept;  // the language set before and again after the control is placed
        const char* afterAgain;
    };
    // The last value is what the button must show right after the language is set again: still
    // Russian in the first case, English at once in the second.
    const Case cases[] = {
        {"Russian kept", 0, "Закрыть"},
        {"English kept", 1, "Close"},
    };
    for (const Case& c : cases) {
        lang.setlanguage(c.kept);
        // Lives for one round only, so each case starts with a fresh window and the previous one
        // has dropped out of the switch.
        QDialog about;
        about.setObjectName("fmAbout");
        about.setWindowTitle(u8("О программе..."));
        lang.registerWindow(&about);
        // Placed after registration on purpose, so the first capture of the window cannot have
        // seen it.
        auto* close = new QPushButton(u8("Закрыть"), &about);
        close->setObjectName("btClose");

        // The index does not change, yet the call must still look for new controls. With English
        // kept, this is where the button turns from Russian to English.
        ASSERT_EQ(lang.setlanguage(c.kept), c.kept) << c.what;
        EXPECT_EQ(close->text(), u8(c.afterAgain)) << c.what;
        // With Russian kept, this is the first real switch, and it translates the button as well
        // as the title.
        lang.setlanguage(1);
        EXPECT_EQ(close->text(), "Close") << c.what;
        EXPECT_EQ(about.windowTitle(), "About...") << c.what;
        // In the English case the button was translated as soon as it was found; getting Russian
        // back shows that its original text was kept first.
        lang.setlanguage(0);
        EXPECT_EQ(close->text(), u8("Закрыть")) << c.what;
        EXPECT_EQ(about.windowTitle(), u8("О программе...")) << c.what;
    }
}

// The message balloon is made for each message: when it opens it shows its
// buttons in the language of the moment; the message's own texts, already
// looked up in that language, stay as given.
TEST(LanguageWindows, BalloonOpensWithButtonsInTheCurrentLanguage)
{
    Language& lang = Language::instance();
    lang.scan(QDir::tempPath() + "/corvane-no-such-folder");  // Russian and English
    struct Case {
        int language;
        BalloonButtons buttons;
        // The expected captions, in the order in which the loop below asks for the buttons: Yes,
        // No, OK.
        QStringList captions;
    };
    // Goes from English to Russian and back to English, so a balloon that kept the language of an
    // earlier one would be noticed.
    const Case cases[] = {
        {1, BalloonButtons::YesNo, {"Yes", "No"}},
        {0, BalloonButtons::YesNo, {u8("Да"), u8("Нет")}},
        {1, BalloonButtons::Ok, {"OK"}},
    };
    for (const Case& c : cases) {
        lang.setlanguage(c.language);
        // The title is looked up after the switch and so is in the current language. The message
        // text is Russian in every case, which shows under English that the balloon does not
        // translate it.
        BalloonDialog balloon(BalloonMessage{restr(2), u8("Закрыть программу?"), BalloonKind::Confirmation, c.buttons}, nullptr);
        // The buttons get their language when the balloon opens, so it has to be shown before the
        // captions are read.
        balloon.show();
        QStringList shown;
        for (const char* name : {"btYes", "btNo", "btOK"})
            if (auto* b = balloon.findChild<QPushButton*>(name))
                shown.append(b->text());
        EXPECT_EQ(shown, c.captions) << c.language;
        EXPECT_EQ(balloon.findChild<QLabel*>("balloonTitle")->text(), restr(2));
        EXPECT_EQ(balloon.findChild<QLabel*>("balloonText")->text(), u8("Закрыть программу?"));
        balloon.hide();
    }
    lang.setlanguage(0);
}

}  // namespace
}  // namespace corvane
