/*
 * Cuts raw bytes into lines and picks tagged text out of one, by plain byte search with no
 * decoding.
 */
#include "geo/byte_lines.h"

namespace corvane {

QList<QByteArray> byteLines(const QByteArray& bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray& l : lines)
        if (l.endsWith('\r'))
            l.chop(1);
    return lines;
}

bool textBetween(const QByteArray& line, const char* open, const char* close, QByteArray& out)
{
    // Only the search uses the lowered copy; the result is cut from the original, so its case
    // survives. Both tags must be given in lower case.
    const QByteArray lower = line.toLower();
    const qsizetype a = lower.indexOf(open);
    if (a < 0)
        return false;
    const qsizetype from = a + qsizetype(qstrlen(open));
    const qsizetype b = lower.indexOf(close, from);
    if (b < 0)
        return false;
    out = line.mid(from, b - from);
    return true;
}

}  // namespace corvane
