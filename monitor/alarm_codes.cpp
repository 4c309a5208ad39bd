/*
 * Ties each alarm code to its text by position: entry i of kAlarmCodes takes language string 942 +
 * i, so code 91 at index 2 gives restr(944).
 */
#include "monitor/alarm_codes.h"

#include "shell/language.h"

#include <QStringList>

namespace corvane {

QString alarmText(int code)
{
    for (std::size_t i = 0; i < kAlarmCodes.size(); ++i)
        if (kAlarmCodes[i] == code)
            return restr(942 + int(i));
    return QString();
}

bool isAlarmCode(int code)
{
    for (int c : kAlarmCodes)
        if (c == code)
            return true;
    return false;
}

QString alarmCodeList()
{
    QStringList out;
    for (int c : kAlarmCodes)
        out << QString::number(c);
    return out.join(QLatin1Char(','));
}

}  // namespace corvane
