/*
 * Converts the driver list and the last known state of an object to cp1251 text and back. Both
 * formats go through the same two line helpers, so they share the line-end rules. The state text
 * has no labels: a value is known by its line number alone, so the writer's order and the reader's
 * numbers must change together.
 */
#include "data/object_blobs.h"

#include "shell/cp1251.h"
#include "shell/numtext.h"
#include "shell/strings.h"

#include <QStringList>

namespace corvane {

namespace {

// Text that ends in a line break splits into one empty piece too many, which is removed:
// "a\r\nb\r\n" gives a and b. Empty input gives no lines, but an empty line before the last break
// is kept.
QStringList textLines(const QByteArray& bytes)
{
    QStringList lines = fromCp1251(bytes).split(QLatin1Char('\n'));
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// replace_cr keeps a value on one line; a line break inside one would shift the numbers of the
// lines after it.
QByteArray joinLines(const QStringList& lines)
{
    QString text;
    for (const QString& l : lines)
        text += replace_cr(l) + QStringLiteral("\r\n");
    return toCp1251(text);
}


}  // namespace

QVector<driv> readDriversBlob(const QByteArray& bytes)
{
    QVector<driv> out;
    for (const QString& line : textLines(bytes)) {
        driv d;
        d.selected = true;
        d.name = line;
        // {0} is looked for first, and the text from the marker on is dropped: "Ann{0}" becomes
        // Ann, not selected.
        qsizetype at = line.indexOf(QLatin1String("{0}"));
        if (at >= 0) {
            d.selected = false;
            d.name = line.left(at);
        } else if ((at = line.indexOf(QLatin1String("{1}"))) >= 0) {
            d.name = line.left(at);
        }
        out.append(d);
    }
    return out;
}

QByteArray writeDriversBlob(const QVector<driv>& drivers)
{
    QStringList lines;
    for (const driv& d : drivers)
        lines << replace_cr(d.name) + (d.selected ? QStringLiteral("{1}") : QStringLiteral("{0}"));
    return joinLines(lines);
}

QByteArray writeStatusBlob(const all_obj& o)
{
    const gpsPoint& p = o.last;
    QStringList l;
    l << NumText(o.fuel_time) << QString::number(o.fuel_now1) << QString::number(o.fuel_now2)
      << QString::number(o.obj.id_obj) << p.contr.left(gpsPoint::kContrLength) << BoolText(p.contrFlag)
      << NumText(p.lcontr) << NumText(p.date) << NumText(p.time) << NumText(p.lat) << NumText(p.lon)
      << QString::number(p.height) << QString::number(p.speed) << QString::number(p.id)
      << QString::number(p.satellite) << QString::number(p.online) << QString::number(p.message)
      << QString::number(p.starter) << QString::number(o.event_state) << QString::number(p.angle)
      << QString::number(p.system);
    return joinLines(l);
}

bool readStatusBlob(const QByteArray& bytes, all_obj& out, QString* error)
{
    const QStringList l = textLines(bytes);
    int bad = 0;  // 1-based number of the first bad line
    auto fail = [&](int line) {
        if (!bad)
            bad = line;
    };
    auto real = [&](int line) {
        bool ok = false;
        const double v = parseDouble(l.value(line - 1), &ok);
        if (!ok)
            fail(line);
        return v;
    };
    auto integer = [&](int line) {
        bool ok = false;
        const qint64 v = parseInt(l.value(line - 1), &ok);
        if (!ok)
            fail(line);
        return v;
    };
    auto optional = [&](int line) -> qint64 { return line <= l.size() ? integer(line) : 0; };

    if (l.size() < 18) {
        if (error)
            *error = QStringLiteral("the status text has %1 lines, 18 are needed").arg(l.size());
        return false;
    }
    // Working on a copy keeps `out` untouched on failure and carries over the fields that the text
    // does not hold.
    all_obj o = out;
    o.fuel_time = real(1);
    o.fuel_now1 = qint32(integer(2));
    o.fuel_now2 = qint32(integer(3));
    // line 4, the id_obj, is not read back: the row's own column counts
    gpsPoint& p = o.last;
    p.contr = l[4].left(gpsPoint::kContrLength);
    const QString flag = l[5].trimmed();
    if (flag.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        p.contrFlag = true;
    else if (flag.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        p.contrFlag = false;
    else
        p.contrFlag = integer(6) != 0;
    p.lcontr = real(7);
    p.date = real(8);
    p.time = real(9);
    p.lat = real(10);
    p.lon = real(11);
    p.height = integer(12);
    p.speed = integer(13);
    p.id = integer(14);
    p.satellite = integer(15);
    p.online = qint32(integer(16));
    p.message = qint32(integer(17));
    p.starter = qint32(integer(18));
    o.event_state = quint8(optional(19));
    p.angle = qint32(optional(20));
    p.system = qint32(optional(21));
    if (bad) {
        if (error)
            *error = QStringLiteral("line %1 of the status text does not parse: \"%2\"")
                         .arg(bad)
                         .arg(l.value(bad - 1).left(40));
        return false;
    }
    out = o;
    return true;
}

}  // namespace corvane
