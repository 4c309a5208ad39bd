// The built-in table of named texts and the lookup by number and by name.
#include "shell/language.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include "tests/shell/qt_print.h"

namespace corvane {
namespace CORVANE_TU {

// Language is one object shared by the whole test program, so a language chosen in one test would
// still be in use in the next. Setting 0, Russian, before each test lets restr be compared with
// Russian texts.
class LanguageTexts : public ::testing::Test {
protected:
    void SetUp() override { Language::instance().setlanguage(0); }
};

// A sample taken from across the program: messages, grid and report texts,
// SQL statements, alarm names, map categories, texts with quotes, double
// blanks, HTML and placeholders. Each must be held exactly.
TEST_F(LanguageTexts, SampleOfRussianTextsIsExact)
{
    // Each pair is a text's number and its expected Russian wording; quotes and double blanks
    // count, because the comparison is exact.
    const QList<QPair<int, const char*>> sample = {
        {7, "Уже запущена одна копия программы. Нажмите \"ОК\" для выхода..."},
        {125, "Невозможно подключиться к локальной базе данных MySQL. Возможно база повреждена. "
              "Сейчас будет осуществлена проверка таблиц базы и ремонт. Возможно это займет "
              "несколько минут. Не завершайте программу до окончания ремонта!"},
        {372, "дн"},
        {52, "Запрос \"ПОСТАНОВКА\""},
        {265, "CREATE TABLE params (id bigint(20) NOT NULL auto_increment COMMENT \"id параметра\", "
              "data varchar(2048) default NULL COMMENT \"Значение параметра\", PRIMARY KEY  (id)) "
              "TYPE=MyISAM COMMENT=\"Параметры программы\" AUTO_INCREMENT=1;"},
        {1422, "Страница [PAGE#] из [TOTALPAGES#]"},
        {1009, "Питание прибора:"},
        {513, "\" существует. Загрузить его заново?"},
        {614, "Соединение разорвано!"},
        {628, "Ошибка ["},
        {84, "Кнопка тревога  (брелок №  )."},
        {942, "Пропажа бортового питания"},
        {1219, "км)</b></font>"},
        {1355, "%MESSAGE%, %DATA% %OBJECT%, Телефон:%PHONE%, Время: %TIME%, ver. %VERSION%"},
        {949, "нет"},
        {1447, "Ощественное здание"},
        {545, "\", гос.номер:"},
        {1083, "Поваленные ветром деревья"},
        {673, "Продолжительность рейса = Продолжительность движения + Продолжительность стоянок:"},
        {1330, "совпадений"},
    };
    // Fails if an entry is dropped from the sample or added without updating the count.
    ASSERT_EQ(sample.size(), 20);
    for (const auto& [n, text] : sample) {
        // restr answers in the current language, which SetUp made Russian, so it has to agree here
        // with russianText.
        EXPECT_EQ(restr(n), QString::fromUtf8(text)) << "restr" << n;
        EXPECT_EQ(russianText(n), QString::fromUtf8(text)) << "restr" << n;
    }
}

TEST_F(LanguageTexts, TableCoversTheKnownTextsAndLeavesTheRestEmpty)
{
    // Counts the numbers from 0 to kNamedTextCount - 1 that have a Russian text. Adding or
    // removing a named text changes this total, so the figure below has to change with it.
    int filled = 0;
    for (int n = 0; n < kNamedTextCount; ++n)
        if (!russianText(n).isEmpty())
            ++filled;
    EXPECT_EQ(filled, 1336);
    // Numbers no text was ever given for stay empty.
    for (int n : {8, 9, 122, 218, 259, 1045, 1046, 1522})
        EXPECT_TRUE(russianText(n).isEmpty()) << "restr" << n;
    // The first and the last of the table.
    EXPECT_EQ(restr(0), QString::fromUtf8("ВЫПОЛНЕНО!"));
    EXPECT_EQ(restr(1550), QString::fromUtf8("Вход в программу:"));
}

TEST_F(LanguageTexts, LookupByName)
{
    // A name is accepted only in the exact form restr plus the number without leading zeros:
    // restr372 finds a text, while restr0372 and restr37x give an empty string.
    const QList<QPair<QString, QString>> cases = {
        {"restr372", QString::fromUtf8("дн")},
        {"restr0", QString::fromUtf8("ВЫПОЛНЕНО!")},
        {"restr1542", QString::fromUtf8("Объект отключен!")},
        {"restr1545", QString::fromUtf8("Произошла смена сервера MySQL. Необходима перезагрузка программы!")},
        {"restr1548", QString::fromUtf8("Открыть папку с файлом?")},
        {"restr1550", QString::fromUtf8("Вход в программу:")},
        {"restr1551", ""},   // beyond the table
        {"restr0372", ""},   // not the canonical name
        {"Restr372", ""},    // names are case-sensitive
        {"restr", ""},
        {"restr-1", ""},
        {"restr37x", ""},
        {"", ""},
    };
    for (const auto& [name, text] : cases)
        EXPECT_EQ(restr(name), text) << name.toStdString();
    // Numbers just outside the table at either end, -1 and kNamedTextCount, give an empty string.
    EXPECT_TRUE(restr(-1).isEmpty());
    EXPECT_TRUE(restr(kNamedTextCount).isEmpty());
}

TEST_F(LanguageTexts, AdministratorNameIsOneConstant)
{
    EXPECT_EQ(adminName(), QString::fromUtf8("Администратор"));
    // Numbers 972 and 975 hold the same name as kAdminNameText and must stay equal to it in both
    // languages, or the administrator would appear under different names.
    EXPECT_EQ(restr(972), restr(kAdminNameText));
    EXPECT_EQ(restr(975), restr(kAdminNameText));
    // Scanning a folder that does not exist leaves the built-in languages, so index 1 is English
    // whatever an earlier test scanned.
    Language::instance().scan(QDir::tempPath() + "/corvane-no-such-folder");
    ASSERT_EQ(Language::instance().setlanguage(1), 1);
    EXPECT_EQ(adminName(), "Administrator");
    EXPECT_EQ(restr(972), "Administrator");
    EXPECT_EQ(restr(975), "Administrator");
    Language::instance().setlanguage(0);
}

TEST_F(LanguageTexts, EveryRussianTextHasAnEnglishOne)
{
    const LngFile& en = Language::builtInEnglish();
    EXPECT_EQ(en.langId(), 1049);
    EXPECT_EQ(en.headerValue("SourceLANGID"), "1033");
    QSet<int> english;
    // The prefix is asserted before the number is cut out, since mid(5) relies on those five
    // letters: restr372 leaves 372. The numbers are gathered in a set for the comparison below.
    for (const auto& [name, value] : en.constants) {
        ASSERT_TRUE(name.startsWith("restr")) << name.toStdString();
        const int n = name.mid(5).toInt();
        EXPECT_FALSE(value.isEmpty()) << name.toStdString();
        // English texts are not left in Russian by mistake.
        static const QRegularExpression cyrillic(QStringLiteral("[А-Яа-яЁё]"));
        EXPECT_FALSE(value.contains(cyrillic)) << name.toStdString() << " " << value.toStdString();
        english.insert(n);
    }
    // Checks both directions: a number with a Russian text needs an English one, and a number
    // without, such as 8, must have none in English either.
    for (int n = 0; n < kNamedTextCount; ++n)
        EXPECT_EQ(english.contains(n), !russianText(n).isEmpty()) << "restr" << n;
}

}  // namespace
}  // namespace corvane
