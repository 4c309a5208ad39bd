// What the start-up says on the splash once the windows are made: a short
// line beside the version, a long one (the wait for a table another seat
// holds) whole above it, and never over the version or the bar.
#include "shell/windows/tfmsplash.h"

#include <QLabel>
#include <QProgressBar>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

TEST(SplashSay, ALineIsShownWholeAndClearOfTheVersionAndTheBar)
{
    struct Case {
        const char* name;
        QString text;
        bool whole;
    };
    const QString wait = QStringLiteral("Ожидание: таблица sgroups_objects занята другим рабочим местом…");
    const Case cases[] = {
        {"short", QStringLiteral("Загрузка объектов"), true},
        {"wait for a held table", wait, true},
        {"far too long", wait.repeated(12), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfmSplash splash;
        splash.say(c.text);
        EXPECT_EQ(splash.Label1->text() == c.text, c.whole) << splash.Label1->text().toStdString();
        EXPECT_EQ(splash.Label1->toolTip(), c.text);
        const QRect at = splash.Label1->geometry();
        EXPECT_TRUE(splash.rect().contains(at)) << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();
        EXPECT_FALSE(at.intersects(splash.Label2->geometry()));
        EXPECT_FALSE(at.intersects(splash.indPB->geometry()));
        // What is shown fits the label's room (nothing drawn past it).
        const QFontMetrics m = splash.Label1->fontMetrics();
        const int flags = splash.Label1->wordWrap() ? Qt::TextWordWrap : 0;
        const QRect needed = m.boundingRect(QRect(0, 0, at.width(), 10000), flags, splash.Label1->text());
        EXPECT_LE(needed.height(), at.height());
        if (!splash.Label1->wordWrap())
            EXPECT_LE(m.horizontalAdvance(splash.Label1->text()), at.width());
    }
}

}  // namespace CORVANE_TU
}  // namespace corvane
