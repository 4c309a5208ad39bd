/*
 * Small helpers shared by the database jobs: telling a failure in both log and balloon, removing a
 * database's settings key, and stamping a log line with the current date and time.
 */
#include "data/base_work.h"

#include "platform/key_store.h"
#include "shell/app.h"
#include "shell/daycount.h"
#include "shell/message_balloon.h"
#include "shell/settings_registry.h"

#include <QTime>

namespace corvane {

void showBaseError(App& app, const QString& text, const QStringList& details)
{
    app.Memo_Lines_Add(text);
    for (const QString& line : details)
        app.Memo_Lines_Add(line);
    // The log gets every detail, the balloon is kept short: with five details the log gains six
    // lines and the balloon shows four. Fewer than three are taken as they are.
    QStringList shown = details.mid(0, 3);
    shown.prepend(text);
    app.balloon.ask(QString::fromUtf8(kTitleErrorLower), shown.join(QLatin1Char('\n')), BalloonKind::Error,
                    BalloonButtons::Ok);
}

void forgetBaseKey(const QString& name)
{
    KeyStore keys;
    RegDelKey(keys, QString::fromLatin1(kLocalMachineHive), QStringLiteral("SOFTWARE\\Corvane\\") + name);
}

QString stampedLine(const QString& text)
{
    return dec_date(Now()) + QLatin1Char(' ') + QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))
           + QLatin1Char(' ') + text;
}

}  // namespace corvane
