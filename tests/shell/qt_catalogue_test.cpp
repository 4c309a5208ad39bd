// Qt's own texts (here the standard buttons' captions, which the file,
// print and colour dialogs share) follow the interface's language: Russian
// from Qt's catalogue in the Russian interface, Qt's English in the English
// one, and back.
#include "shell/language.h"
#include "shell/qt_catalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvane {
namespace {

QString qtCancel()
{
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}

TEST(QtCatalogue, QtsOwnTextsFollowTheLanguage)
{
    if (!QFileInfo::exists(QDir(QtCatalogue::folder()).filePath(QStringLiteral("qtbase_ru.qm"))))
        GTEST_SKIP() << "no Qt catalogue in " << QtCatalogue::folder().toStdString()
                     << " (qt6-translations-l10n)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Language& lang = Language::instance();
    lang.start(dir.path());
    ASSERT_EQ(lang.setlanguage(0), 0);
    EXPECT_EQ(QtCatalogue::current(), QStringLiteral("ru"));
    EXPECT_EQ(qtCancel(), QStringLiteral("Отмена"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Save As"), QStringLiteral("Сохранить как"));

    ASSERT_EQ(lang.setlanguage(1), 1);
    EXPECT_TRUE(QtCatalogue::current().isEmpty());
    EXPECT_EQ(qtCancel(), QStringLiteral("Cancel"));

    ASSERT_EQ(lang.setlanguage(0), 0);
    EXPECT_EQ(qtCancel(), QStringLiteral("Отмена"));
}

TEST(QtCatalogue, AMissingCatalogueLeavesQtsEnglishAndSaysWhy)
{
    QString why;
    EXPECT_FALSE(QtCatalogue::use(QStringLiteral("xx"), &why));
    EXPECT_TRUE(why.contains(QStringLiteral("xx"))) << why.toStdString();
    EXPECT_TRUE(QtCatalogue::current().isEmpty());
    EXPECT_EQ(qtCancel(), QStringLiteral("Cancel"));
    QtCatalogue::use(QString());
}

}  // namespace
}  // namespace corvane
