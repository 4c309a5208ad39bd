// The translation file at start, the list of languages, switching and the
// caption hooks of refresh_sgs.
#include "shell/language.h"
#include "shell/options_mapping.h"
#include "shell/windows/tfmoptions.h"

#include "platform/appdir.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/shell/qt_print.h"

namespace corvane {
namespace CORVANE_TU {

// Replaces the whole file and is true only if every byte was accepted. Without text mode no line
// ends are converted, so the tests control the exact bytes on disk.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A missing file and an empty one both give an empty array, so a test that cares must also check
// the size or the content.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives each test its own temporary folder and collects the log lines of the shared Language
// object, which outlives the fixture.
class LanguageManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QObject::connect(&lang, &Language::logLine, &logReceiver, [this](const QString& line) { logged.append(line); });
    }
    void TearDown() override
    {
        // Must come before the fixture's members go, as the connected lambda appends to logged.
        // Doing it first also keeps the scan below out of the log.
        QObject::disconnect(&lang, &Language::logLine, &logReceiver, nullptr);
        lang.scan(dir.path() + "/none");  // forget the files of this test
        lang.setlanguage(0);
    }
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    Language& lang = Language::instance();
    QObject logReceiver;
    QTemporaryDir dir;
    QStringList logged;
};

TEST_F(LanguageManager, StartWritesEnglishLngAsUtf16leWithBomAndCrlf)
{
    lang.start(dir.path());
    const QByteArray bytes = readFile(path("english.lng"));
    ASSERT_GT(bytes.size(), 1000);
    EXPECT_EQ(bytes.left(2), QByteArray("\xFF\xFE", 2));
    EXPECT_EQ(bytes, LngFile::encode(Language::builtInEnglishText()));
    // In UTF-16LE a line feed is 0A 00, so this pattern is two line feeds in a row. With CRLF a 0D
    // 00 stands between them even at a blank line.
    EXPECT_FALSE(bytes.contains(QByteArray("\n\0\n\0", 4)));

    QString error;
    const auto parsed = LngFile::read(path("english.lng"), &error);
    ASSERT_TRUE(parsed.has_value()) << error.toStdString();
    EXPECT_EQ(parsed->langId(), 1049);
    EXPECT_EQ(parsed->constants, Language::builtInEnglish().constants);
    EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n').toStdString();
}

TEST_F(LanguageManager, StartReplacesAUserEditedEnglishLng)
{
    ASSERT_TRUE(writeFile(path("english.lng"), LngFile::encode("LANGID=1049\n[$CONSTANTS]\nrestr0=Edited\n")));
    lang.start(dir.path());
    EXPECT_EQ(readFile(path("english.lng")), LngFile::encode(Language::builtInEnglishText()));
    // English must give the built-in text, not the "Edited" of the replaced file.
    ASSERT_EQ(lang.setlanguage(1), 1);
    EXPECT_EQ(restr(0), "DONE!");
}

TEST_F(LanguageManager, StartLeavesACurrentEnglishLngUntouchedAndReplacesOneEditedInPlace)
{
    const QByteArray current = LngFile::encode(Language::builtInEnglishText());
    QByteArray sameSize = current;
    // Flipping one bit keeps the length equal to the current text, so a check of the file size
    // alone would take this file for current.
    sameSize[sameSize.size() / 2] = char(sameSize[sameSize.size() / 2] ^ 1);
    // A time far in the past marks the file: writing it again would set the present time, so
    // finding this one afterwards proves it was left alone.
    const QDateTime old(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);
    struct Case {
        const char* what;
        QByteArray bytes;
        bool untouched;
    };
    for (const Case& c : {Case{"current", current, true}, Case{"one byte changed", sameSize, false}}) {
        ASSERT_TRUE(writeFile(path("english.lng"), c.bytes)) << c.what;
        {
            // The time is set after writeFile, because writing would change it. ReadWrite keeps
            // the content, and the inner block closes the file before Language looks at it.
            QFile f(path("english.lng"));
            ASSERT_TRUE(f.open(QIODevice::ReadWrite)) << c.what;
            ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime)) << c.what;
        }
        // True means that the file is now current, whether it had to be written or not.
        EXPECT_TRUE(lang.writeEnglishFile(dir.path())) << c.what;
        EXPECT_EQ(readFile(path("english.lng")), current) << c.what;
        EXPECT_EQ(QFileInfo(path("english.lng")).lastModified().toUTC() == old, c.untouched) << c.what;
    }
    EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n').toStdString();
}

TEST_F(LanguageManager, UnwritableFolderOnlyLogsAndEnglishStaysAvailable)
{
    // A folder that cannot be created: its parent is a plain file.
    ASSERT_TRUE(writeFile(path("plainfile"), "x"));
    const QString bad = path("plainfile/sub");
    EXPECT_FALSE(lang.writeEnglishFile(bad));
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.at(0).contains("english.lng")) << logged.at(0).toStdString();

    logged.clear();
    lang.start(bad);  // does not stop: the languages are still registered
    // One line for the failed write; scanning the folder that doesn't exist adds none.
    EXPECT_EQ(logged.size(), 1);
    EXPECT_EQ(lang.count(), 2);
    EXPECT_EQ(lang.setlanguage(1), 1);
    EXPECT_EQ(restr(2), "ATTENTION!");
}

// English keeps index 1 (a stored choice of English stays English when a
// file is added); the other files follow it.
TEST_F(LanguageManager, EnglishAndAnotherFileGiveThreeLanguagesEnglishFirst)
{
    const QString german = QString::fromUtf8(
        "LANGID=1031\n[fmAbout]\n00000001=Über das Programm\n[$CONSTANTS]\nrestr2=ACHTUNG!\n");
    ASSERT_TRUE(writeFile(path("deutsch.lng"), LngFile::encode(german)));
    ASSERT_TRUE(writeFile(path("notes.txt"), "not a translation"));
    // Neither the text file above nor a translation in a subfolder may appear in the list, which
    // leaves three entries from four files on disk.
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    ASSERT_TRUE(writeFile(path("sub/french.lng"), LngFile::encode("LANGID=1036\n")));
    lang.start(dir.path());

    const QList<Language::Info> list = lang.languages();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(lang.count(), 3);
    EXPECT_EQ(list.at(0).fileName, "");
    EXPECT_EQ(list.at(0).name, QString::fromUtf8("Русский"));
    EXPECT_EQ(list.at(0).langId, 1033);
    EXPECT_EQ(list.at(1).fileName, "english.lng");
    EXPECT_EQ(list.at(1).name, "english");
    EXPECT_EQ(list.at(1).langId, 1049);
    // By name deutsch.lng would sort before english.lng, yet it comes after it at index 2.
    EXPECT_EQ(list.at(2).fileName, "deutsch.lng");
    EXPECT_EQ(list.at(2).langId, 1031);

    EXPECT_EQ(lang.setlanguage(2), 2);
    EXPECT_EQ(restr(2), "ACHTUNG!");
    EXPECT_EQ(lang.setlanguage(1), 1);
    EXPECT_EQ(restr(2), "ATTENTION!");
    EXPECT_EQ(lang.setlanguage(-1), 0);
    EXPECT_EQ(lang.currentIndex(), 0);
    EXPECT_EQ(restr(2), QString::fromUtf8("ВНИМАНИЕ!"));
}

// The options dialog offers every language found, each item at the index it
// switches to; with english.lng alone its own two items stay.
TEST_F(LanguageManager, OptionsComboOffersEveryLanguageAtItsIndex)
{
    TfmOptions options;
    QComboBox* combo = options.cbLanguage;
    // The items start with a space, and so must those added for files: deutsch.lng becomes "
    // deutsch".
    const QStringList own = {QString::fromUtf8(" Русский"), QString::fromUtf8(" Английский")};
    ASSERT_EQ(combo->count(), 2);
    lang.registerWindow(&options);
    // Reads the combo afresh at each call, so the same lambda shows its items before and after a
    // scan.
    auto items = [combo] {
        QStringList out;
        for (int i = 0; i < combo->count(); ++i)
            out.append(combo->itemText(i));
        return out;
    };

    lang.start(dir.path());
    EXPECT_EQ(items(), own);
    EXPECT_EQ(combo->currentIndex(), 0);

    ASSERT_TRUE(writeFile(path("deutsch.lng"), LngFile::encode("LANGID=1031\n")));
    ASSERT_TRUE(writeFile(path("zulu.lng"), LngFile::encode("LANGID=1077\n")));
    lang.scan(dir.path());
    EXPECT_EQ(items(), (QStringList{own.at(0), own.at(1), " deutsch", " zulu"}));
    // Index 3 is zulu.lng: Russian 0, English 1, deutsch 2, zulu 3. The combo's selection follows
    // without a call on the dialog.
    lang.setlanguage(3);
    EXPECT_EQ(combo->currentIndex(), 3);
    // The options check and store every offered index, not only the own two.
    EXPECT_EQ(comboItemCount("cbLanguage"), 4);
    OptionValues values = optionValuesFromSettings(Settings{});
    values.insert("cbLanguage", 3);
    // Only an error for cbLanguage counts here; the other fields may report what they like.
    for (const OptionFieldError& e : validateOptionValues(values))
        EXPECT_NE(e.control, "cbLanguage") << e.text.toStdString();
    Settings stored;
    copyOptionValues(values, stored);
    // Index 3 has to survive the way into Settings and back, not be cut to the dialog's own range
    // of 0 to 1.
    EXPECT_EQ(optionValuesFromSettings(stored).value("cbLanguage"), QVariant(3));

    // Files removed: the extra items go, the dialog's own two stay.
    ASSERT_TRUE(QFile::remove(path("deutsch.lng")));
    ASSERT_TRUE(QFile::remove(path("zulu.lng")));
    // The language in use, zulu.lng at 3, has lost its file, so this scan also has to fall back to
    // Russian at 0.
    lang.scan(dir.path());
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(comboItemCount("cbLanguage"), 2);
}

TEST_F(LanguageManager, StartWritesIntoTheDataRoot)
{
    setAppDir(dir.path());
    lang.start();
    // The folder is set for the whole process, so it is undone right after start, before any
    // check.
    setAppDir(QString());  // back to the default choice
    EXPECT_TRUE(QFile::exists(path("english.lng")));
    EXPECT_EQ(lang.count(), 2);
}

TEST_F(LanguageManager, MissingTextFallsBackToRussian)
{
    ASSERT_TRUE(writeFile(path("short.lng"),
                          LngFile::encode("LANGID=1049\n[$CONSTANTS]\nrestr3=Only this one\nrestr822=\n")));
    // A scan alone, without start, writes no english.lng, but English still holds index 1 and
    // short.lng gets 2.
    lang.scan(dir.path());
    ASSERT_EQ(lang.count(), 3);  // english.lng is offered although not written here
    ASSERT_EQ(lang.languages().at(2).fileName, "short.lng");
    ASSERT_EQ(lang.setlanguage(2), 2);
    EXPECT_EQ(restr(3), "Only this one");
    EXPECT_EQ(restr(2), QString::fromUtf8("ВНИМАНИЕ!"));
    EXPECT_EQ(restr(372), QString::fromUtf8("дн"));
    EXPECT_EQ(restr("restr2"), QString::fromUtf8("ВНИМАНИЕ!"));
    // A text that is present but empty counts as translated and stays empty; only a missing one,
    // such as 2 or 372, falls back to Russian.
    EXPECT_EQ(restr(822), "");
}

TEST_F(LanguageManager, SetLanguageIndexesOutsideTheListGiveRussian)
{
    lang.start(dir.path());
    ASSERT_EQ(lang.count(), 2);
    QList<int> changed;
    const auto conn = QObject::connect(&lang, &Language::languageChanged,
                                       [&](int index) { changed.append(index); });

    EXPECT_EQ(lang.setlanguage(1), 1);
    EXPECT_EQ(restr(372), "d");
    EXPECT_EQ(lang.currentIndex(), 1);

    EXPECT_EQ(lang.setlanguage(-1), 0);
    EXPECT_EQ(lang.currentIndex(), 0);
    EXPECT_EQ(restr(372), QString::fromUtf8("дн"));

    lang.setlanguage(1);
    // With two languages 5 is past the end and gives Russian with one log line. The -1 above gives
    // Russian too, but logs nothing.
    EXPECT_EQ(lang.setlanguage(5), 0);  // a file removed since it was chosen
    EXPECT_EQ(restr(372), QString::fromUtf8("дн"));
    EXPECT_EQ(logged.size(), 1);

    // The lambda holds a reference to the local list, and TearDown calls setlanguage again after
    // the list is gone, so the connection must end here.
    QObject::disconnect(conn);
    // The signal carries the index that took effect, not the one asked for: 1, -1, 1, 5 arrive as
    // 1, 0, 1, 0.
    EXPECT_EQ(changed, QList<int>({1, 0, 1, 0}));
}

TEST_F(LanguageManager, UnreadableTranslationIsLoggedAndLeftOut)
{
    // A byte order mark followed by half of a UTF-16 unit, which can't be decoded.
    ASSERT_TRUE(writeFile(path("broken.lng"), QByteArray("\xFF\xFE\x41", 3)));
    lang.scan(dir.path());
    EXPECT_EQ(lang.count(), 2);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.at(0).contains("broken.lng"));
}

TEST_F(LanguageManager, RescanKeepsTheLanguageInUse)
{
    ASSERT_TRUE(writeFile(path("zulu.lng"), LngFile::encode("LANGID=1077\n[$CONSTANTS]\nrestr0=Z!\n")));
    lang.start(dir.path());
    lang.setlanguage(2);
    ASSERT_EQ(restr(0), "Z!");
    ASSERT_TRUE(writeFile(path("deutsch.lng"), LngFile::encode("LANGID=1031\n")));
    lang.scan(dir.path());
    // The choice is kept by file, not by number: had index 2 been kept, the new deutsch.lng would
    // now be in use.
    EXPECT_EQ(lang.currentIndex(), 3);  // zulu.lng moved behind deutsch.lng
    EXPECT_EQ(restr(0), "Z!");
    // English stays where it was.
    lang.setlanguage(1);
    EXPECT_EQ(restr(0), "DONE!");
}

TEST_F(LanguageManager, RefreshSgsRunsGridsThenChartsThenReports)
{
    QStringList order;
    auto grid = std::make_unique<QObject>();
    auto chart = std::make_unique<QObject>();
    auto report = std::make_unique<QObject>();
    // The hooks are added in the reverse of the expected order, so the result shows that the kind
    // decides. Within one kind they run as they were added, grid1 before grid2.
    lang.addCaptionHook(Language::Captions::Reports, report.get(), [&] { order << "report"; });
    lang.addCaptionHook(Language::Captions::Charts, chart.get(), [&] { order << "chart"; });
    lang.addCaptionHook(Language::Captions::Grids, grid.get(), [&] { order << "grid1"; });
    lang.addCaptionHook(Language::Captions::Grids, grid.get(), [&] { order << "grid2"; });
    lang.refresh_sgs();
    EXPECT_EQ(order, QStringList({"grid1", "grid2", "chart", "report"}));

    order.clear();
    // The object passed with a hook sets its lifetime: once it is destroyed, refresh_sgs skips
    // that hook and still runs the others.
    chart.reset();  // its hook goes with it
    lang.refresh_sgs();
    EXPECT_EQ(order, QStringList({"grid1", "grid2", "report"}));
    // The remaining hooks refer to the local order list, so their owners are destroyed while it
    // still exists.
    grid.reset();
    report.reset();
}

}  // namespace
}  // namespace corvane
