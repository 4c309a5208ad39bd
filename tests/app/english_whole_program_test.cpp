// The English translation over the whole program as its entry wires it:
// after the switch no window shows a Russian text, including the controls
// and pages the wiring places. The texts not translated yet are listed in
// english_known_gaps.txt (one a line, a line break inside a text written as
// \n): the test fails on a Russian text not on the list and on a listed text
// that is English now, so the list only ever shrinks to what is really left.
// A line starting "? " is a text whose English is on its way from another
// branch: it may show in either language until that lands (then drop the line).
#include "tests/app/russian_texts_shown.h"
#include "tests/app/wired_program_fixture.h"

#include "shell/language.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace corvane {
namespace CORVANE_TU {

class EnglishWholeProgram : public test::WiredProgramTest {
protected:
    EnglishWholeProgram() : WiredProgramTest(QStringLiteral("eng")) {}
};

QString knownGapsPath()
{
    QString root = qEnvironmentVariable("CORVANE_SOURCE_DIR");
    if (!root.isEmpty())
        return root + QStringLiteral("/tests/app/english_known_gaps.txt");
    return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/english_known_gaps.txt");
}

struct KnownGaps {
    QStringList sure;     // must still be Russian
    QStringList landing;  // may be Russian or English
};

KnownGaps knownGaps()
{
    QFile f(knownGapsPath());
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    KnownGaps out;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1String("? ")))
            out.landing.append(line.mid(2));
        else
            out.sure.append(line);
    }
    return out;
}

// What is in `a` and not in `b`, counting repeats (a text shown twice and
// listed once is one text not on the list).
QStringList minus(QStringList a, const QStringList& b)
{
    for (const QString& s : b) {
        const qsizetype i = a.indexOf(s);
        if (i >= 0)
            a.removeAt(i);
    }
    return a;
}

TEST_F(EnglishWholeProgram, NoWindowShowsRussianAfterTheSwitchBeyondTheKnownGaps)
{
    Language& lang = Language::instance();
    lang.start(home.path());
    ASSERT_EQ(lang.setlanguage(1), 1);
    lang.refresh_sgs();
    QStringList left;
    for (QWidget* w : lang.windows())
        for (const QString& t : test::russianTextsShown(w))
            left.append(QString(t).replace(u'\n', QStringLiteral("\\n")));
    const KnownGaps known = knownGaps();
    ASSERT_FALSE(known.sure.isEmpty() && known.landing.isEmpty() && !left.isEmpty())
        << "cannot read " << knownGapsPath().toStdString();
    const QStringList unlisted = minus(minus(left, known.sure), known.landing);
    const QStringList translated = minus(known.sure, left);
    EXPECT_TRUE(unlisted.isEmpty()) << unlisted.size() << " Russian texts in English not on the known gaps list:\n"
                                    << unlisted.join(u'\n').toStdString();
    EXPECT_TRUE(translated.isEmpty()) << translated.size()
                                      << " texts on the known gaps list are English now; take them off:\n"
                                      << translated.join(u'\n').toStdString();
}

}  // namespace
}  // namespace corvane
