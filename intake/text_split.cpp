/*
 * Empty parts are kept so that later fields hold their index: "a,,b" leaves b at 2.
 */
#include "intake/text_split.h"

namespace corvane {

void ParseTR(const QString& text, QStringList& fields)
{
    fields = text.split(QLatin1Char(','), Qt::KeepEmptyParts);
}

void ParseSTR(const QString& text, QStringList& lines)
{
    lines = text.split(QStringLiteral("\r\n"), Qt::KeepEmptyParts);
}

}  // namespace corvane
