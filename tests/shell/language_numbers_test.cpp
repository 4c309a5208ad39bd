// Each window's property numbers are unique in the property table and in the
// built-in English: two texts under one number would show one text's
// translation in the other's place.
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

QStringList numbersUsedTwice(const QString& resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("cannot read ") + resource};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    static const QRegularExpression section(QStringLiteral("^\\[(.+)\\]\\s*$"));
    static const QRegularExpression entry(QStringLiteral("^(\\d{8})="));
    QString current;
    QHash<QString, int> seen;
    QStringList twice;
    for (const QString& line : lines) {
        if (const auto m = section.match(line); m.hasMatch()) {
            current = m.captured(1);
            continue;
        }
        if (const auto m = entry.match(line); m.hasMatch() && !current.isEmpty())
            if (++seen[current + QLatin1Char('/') + m.captured(1)] == 2)
                twice << current + QLatin1Char('/') + m.captured(1);
    }
    return twice;
}

TEST(LanguageNumbers, NoWindowUsesAPropertyNumberTwice)
{
    for (const char* resource : {":/shell/texts/window_props.txt", ":/shell/texts/english.txt"}) {
        const QStringList twice = numbersUsedTwice(QString::fromLatin1(resource));
        EXPECT_TRUE(twice.isEmpty()) << resource << ": " << twice.join(QStringLiteral(", ")).toStdString();
    }
}

}  // namespace
}  // namespace corvane
