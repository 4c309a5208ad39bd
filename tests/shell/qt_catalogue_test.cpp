// Qt's own texts (here the standard buttons' captions, which the file,
// print and colour dialogs share) follow the interface's language: Russian
// from Qt's catalogue in the Russian interface, Qt's English in the English
// one, and back.
#include "shell/language.h"
#include "shell/qt_catalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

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

// A tab's close button keeps the tooltip it was made with; the switch sets
// it again, so the English interface shows no "Закрыть вкладку".
TEST(QtCatalogue, OpenTabsCloseButtonsFollowTheLanguage)
{
    if (!QFileInfo::exists(QDir(QtCatalogue::folder()).filePath(QStringLiteral("qtbase_ru.qm"))))
        GTEST_SKIP() << "no Qt catalogue in " << QtCatalogue::folder().toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Language& lang = Language::instance();
    lang.start(dir.path());
    ASSERT_EQ(lang.setlanguage(0), 0);
    QTabWidget tabs;
    tabs.setTabsClosable(true);
    tabs.addTab(new QWidget, QStringLiteral("a"));
    tabs.addTab(new QWidget, QStringLiteral("b"));
    QTabBar* bar = tabs.tabBar();
    const auto side = QTabBar::ButtonPosition(bar->style()->styleHint(QStyle::SH_TabBar_CloseButtonPosition, nullptr, bar));
    const auto tips = [&] {
        QStringList out;
        for (int i = 0; i < bar->count(); ++i)
            out << (bar->tabButton(i, side) ? bar->tabButton(i, side)->toolTip() : QStringLiteral("(none)"));
        return out;
    };
    ASSERT_EQ(tips(), (QStringList{QStringLiteral("Закрыть вкладку"), QStringLiteral("Закрыть вкладку")}));
    ASSERT_EQ(lang.setlanguage(1), 1);
    EXPECT_EQ(tips(), (QStringList{QStringLiteral("Close Tab"), QStringLiteral("Close Tab")}));
    ASSERT_EQ(lang.setlanguage(0), 0);
    EXPECT_EQ(tips(), (QStringList{QStringLiteral("Закрыть вкладку"), QStringLiteral("Закрыть вкладку")}));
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
