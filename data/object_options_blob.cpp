/*
 * Converts an ObjectOptions to and from its text of one value per line. The lines carry no names,
 * so position alone gives them meaning: writeObjectOptions and the kItems table must keep the same
 * order and the same number of lines per item. Writing goes through LineWriter, which collects the
 * text and encodes it at the end. Reading goes through LineReader, whose position all item readers
 * share; they throw ReadFailure on a bad line, and readObjectOptions catches it and reports it in
 * the result.
 */
#include "data/object_options_blob.h"

#include "shell/cp1251.h"
#include "shell/numtext.h"
#include "shell/strings.h"

#include <QStringList>

#include <cmath>
#include <stdexcept>

namespace corvane {

QString optionsRealText(double x)
{
    // The special values skip the split below, which relies on finding an E followed by a sign and
    // digits. The blank before NAN and INF fills the sign column.
    if (std::isnan(x))
        return QStringLiteral(" NAN");
    if (std::isinf(x))
        return x < 0 ? QStringLiteral("-INF") : QStringLiteral(" INF");
    // "d.ddddddddddddddE+xx" from the locale-free formatter, then the
    // exponent widened to four digits.
    const QString s = QString::number(std::fabs(x), 'E', 14);
    const qsizetype e = s.indexOf(QLatin1Char('E'));
    const QString mantissa = s.left(e);
    const QChar expSign = s.at(e + 1);
    const int exponent = s.mid(e + 2).toInt();
    // The sign is put in front separately because the digits were made from the absolute value.
    // 12.5 gives " 1.25000000000000E+0001" and -0.05 gives "-5.00000000000000E-0002".
    return (x < 0 ? QStringLiteral("-") : QStringLiteral(" "))
        + mantissa + QLatin1Char('E') + expSign
        + QStringLiteral("%1").arg(exponent, 4, 10, QLatin1Char('0'));
}

namespace {


class LineWriter {
public:
    // The value is cleaned before the CR LF is added; the other way round the line's own end would
    // be replaced too.
    void line(const QString& text) { m_text += replace_cr(text) + QStringLiteral("\r\n"); }
    void number(qint64 n) { line(QString::number(n)); }
    void flag(bool b) { line(BoolText(b)); }
    // The count goes first because the reader has no other way to find the end of the table: two
    // points take five lines.
    void calibration(const QVector<CalibrationPoint>& points)
    {
        number(points.size());
        for (const CalibrationPoint& p : points) {
            number(p.raw);
            number(p.litres);
        }
    }
    QByteArray bytes() const { return toCp1251(m_text); }

private:
    QString m_text;
};

// A refused text: the item and the reason.
struct ReadFailure : std::runtime_error {
    // The message is kept as UTF-8 here, and readObjectOptions decodes it as UTF-8; the two must
    // match for non-Latin text quoted from a line.
    explicit ReadFailure(const QString& m) : std::runtime_error(m.toStdString()) {}
};

// Splits the whole text up front and hands the lines out in order. Every typed read takes its line
// through text(), so a text that ends too early raises the same failure everywhere.
class LineReader {
public:
    explicit LineReader(const QByteArray& bytes)
    {
        const QString text = fromCp1251(bytes);
        m_lines = text.split(QLatin1Char('\n'));
        for (QString& l : m_lines)
            if (l.endsWith(QLatin1Char('\r')))
                l.chop(1);
        // A final line end leaves an empty piece that is no line.
        if (!m_lines.isEmpty() && m_lines.last().isEmpty())
            m_lines.removeLast();
    }

    bool atEnd() const { return m_pos >= m_lines.size(); }
    void setItem(int item) { m_item = item; }

    QString text()
    {
        if (atEnd())
            throw ReadFailure(QStringLiteral("item %1: the text ends inside the item").arg(m_item));
        // The position moves on before the caller looks at the text, so in the messages below
        // m_pos is the number of the offending line counted from 1.
        return m_lines[m_pos++];
    }
    void skip(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            text();
    }
    qint32 integer()
    {
        const QString t = text();
        bool ok = false;
        const qint64 v = parseInt(t, &ok);
        // Compared in 64 bits before narrowing, so a number too large for qint32 refuses the text
        // instead of wrapping.
        if (!ok || v < INT32_MIN || v > INT32_MAX)
            throw ReadFailure(QStringLiteral("item %1, line %2: \"%3\" is not a whole number")
                                  .arg(m_item)
                                  .arg(m_pos)
                                  .arg(t.left(40)));
        return qint32(v);
    }
    // Forgives a value that does not parse or does not fit, but still uses up its line, so the
    // following items stay aligned. A missing line throws even here.
    qint32 integerOr(qint32 fallback)
    {
        bool ok = false;
        const qint64 v = parseInt(text(), &ok);
        return ok && v >= INT32_MIN && v <= INT32_MAX ? qint32(v) : fallback;
    }
    double real()
    {
        const QString t = text();
        bool ok = false;
        const double v = parseDouble(t, &ok);
        if (!ok)
            throw ReadFailure(QStringLiteral("item %1, line %2: \"%3\" is not a number")
                                  .arg(m_item)
                                  .arg(m_pos)
                                  .arg(t.left(40)));
        return v;
    }
    bool flag()
    {
        const QString t = text().trimmed();
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        bool ok = false;
        const qint64 v = parseInt(t, &ok);
        if (!ok)
            throw ReadFailure(QStringLiteral("item %1, line %2: \"%3\" is not True or False")
                                  .arg(m_item)
                                  .arg(m_pos)
                                  .arg(t.left(40)));
        // Numbers count as flags too, any but 0 being true; the no-satellite alarm needs this, as
        // it is written as -1 or 0.
        return v != 0;
    }
    quint16 word()
    {
        const qint32 v = integer();
        if (v < 0 || v > 65535)
            throw ReadFailure(QStringLiteral("item %1, line %2: %3 is outside 0..65535")
                                  .arg(m_item)
                                  .arg(m_pos)
                                  .arg(v));
        return quint16(v);
    }
    QVector<CalibrationPoint> calibration()
    {
        const qint32 n = integer();
        QVector<CalibrationPoint> points;
        // A count of 0 or below gives an empty table. One larger than the lines left ends in a
        // ReadFailure from word(), so the loop cannot run past the text.
        for (qint32 i = 0; i < n; ++i) {
            CalibrationPoint p;
            p.raw = word();
            p.litres = word();
            points.append(p);
        }
        return points;
    }

private:
    QStringList m_lines;
    qsizetype m_pos = 0;
    int m_item = 1;
};

// Forwarding in the old layout kept a port number where the protocol is
// now: above 10 the number is a port.
void convertOldForwarding(ObjectOptions& o)
{
    // Values up to 10 are taken as protocols already, which also keeps a converted text from being
    // converted again after it is saved.
    if (o.fedProtocol <= 10)
        return;
    // With forwarding on, address "host" and number 8080 become "host:8080" and protocol 2, or 1
    // when the address contains the former server. With it off, the port is dropped and the
    // address stays as it was.
    if (o.fedEnabled) {
        o.fedAddress += QLatin1Char(':') + QString::number(o.fedProtocol);
        o.fedProtocol = o.fedAddress.contains(QLatin1String(kFormerForwardingServer)) ? 1 : 2;
    } else {
        o.fedProtocol = 0;
    }
}

}  // namespace

QByteArray writeObjectOptions(const ObjectOptions& o)
{
    LineWriter w;
    w.calibration(o.calibration1);
    for (const QString& name : o.inputNames)
        w.line(name);
    // Idle consumption has the fixed-width form of optionsRealText, while the fuel coefficient
    // further down goes through NumText; the two are not interchangeable in the bytes written.
    w.line(optionsRealText(o.idleFuel));
    w.number(o.fuelJump1);
    w.number(o.icon);
    w.number(o.minFuel2);
    w.number(o.maxFuel2);
    w.number(o.capacity2);
    w.number(o.fuelJump2);
    w.calibration(o.calibration2);
    w.flag(o.twoTanks);
    w.line(o.imei);
    w.number(o.filterPreset);
    w.number(o.groupId);
    // The group list carries its own length like the calibration tables, and each group takes two
    // lines, id then name.
    w.number(o.groups.size());
    for (const GroupRow& g : o.groups) {
        w.number(g.id);
        w.line(g.name);
    }
    w.line(o.pass);
    w.number(o.recCounter);
    w.line(NumText(o.fuelCoef));
    for (int i = 0; i < 10; ++i) {
        w.flag(o.sms.enabled[i]);
        w.line(o.sms.names[i]);
    }
    w.flag(o.sms.translit);
    w.line(o.sms.text);
    w.line(o.sms.login);
    w.line(o.sms.password);
    w.line(o.sms.phone);
    w.flag(o.fedEnabled);
    w.line(o.fedAddress);
    w.number(o.fedProtocol);
    w.number(o.idObj);
    w.line(o.noSatAlarm ? QStringLiteral("-1") : QStringLiteral("0"));
    w.number(o.noSatSeconds);
    return w.bytes();
}

namespace {

using ItemReader = void (*)(LineReader& r, ObjectOptions& o, OptionsReadResult& result);

// The items of the text in their order; item n is read by kItems[n - 1].
const ItemReader kItems[] = {
    // 1
    [](LineReader& r, ObjectOptions& o, OptionsReadResult&) { o.calibration1 = r.calibration(); },
    // 2
    [](LineReader& r, ObjectOptions& o, OptionsReadResult&) {
        for (QString& name : o.inputNames)
            name = r.text();
    },
    // 3
    [](LineReader& r, ObjectOptions& o, OptionsReadResult&) {
        bool ok = false;
        // Parsed here rather than with r.real(), which would refuse the whole text over a bad
        // value.
        const double v = parseDouble(r.text(), &ok);
        o.idleFuel = ok ? v : 1.0;
    },
    // 4
    [](LineReader& r, ObjectOptions& o, OptionsReadResult&) { o.fuelJump1 = r.integerOr(5); },
    // 5
    [](LineReader& r, ObjectOptions& o, OptionsReadResult&) { o.icon = r.integerOr(0); },
    // 6
    [](LineReader& r, ObjectOptions& o, OptionsReadResult&) {
        // These lines form one item, so a text that ends between them is refused, not kept in
        // part.
        o.minFuel2 = r.integer();
        o.maxFuel2 = r.integer();
        o.capacity2 = r.integer();
        o.fuelJump2 = r.integer();
        o.calibration2 = r.calibration();
    },
    // 7
    [](LineReader& r, ObjectOptions& o, OptionsReadResult&) { o.twoTanks = r.flag(); },
    // 8: the IMEI: the loader takes it from its column
    [](LineReader& r, ObjectOptions&, OptionsReadResult& result) { result.imeiLine = r.text(); },
    // 9
    [](LineReader& r, ObjectOptions& o, OptionsReadResult&) { o.filterPreset = r.integer(); },
    // 10: the group id and the group list; the loader takes the group from
    // its column, a download keeps both.
    [](LineReader& r, ObjectOptions& o, OptionsReadResult&) {
        o.groupId = r.integerOr(0);
        // The group id may fall back to 0, but the count must parse: it decides how many lines
        // belong to the list, and a guess would shift every later item.
        const qint32 groups = r.integer();
        // `o` starts as a copy of the caller's options, so the old groups have to go before the
        // new ones are appended.
        o.groups.clear();
        for (qint32 i = 0; i < groups; ++i) {
            GroupRow g;
            g.id = r.integerOr(0);
            g.name = r.text();
            o.groups.append(g);
        }
    },
    // 11: the password: the loader takes it from its column
    [](LineReader& r, ObjectOptions&, OptionsReadResult&) { r.skip(); },
    // 12
    [](LineReader& r, ObjectOptions& o, OptionsReadResult&) { o.recCounter = r.integer(); },
    // 13
    [](LineReader& r, ObjectOptions& o, OptionsReadResult&) { o.fuelCoef = r.real(); },
    // 14
    [](LineReader& r, ObjectOptions& o, OptionsReadResult&) {
        for (int i = 0; i < 10; ++i) {
            o.sms.enabled[i] = r.flag();
            o.sms.names[i] = r.text();
        }
        o.sms.translit = r.flag();
        o.sms.text = r.text();
        o.sms.login = r.text();
        o.sms.password = r.text();
    },
    // 15
    [](LineReader& r, ObjectOptions& o, OptionsReadResult&) { o.sms.phone = r.text(); },
    // 16
    [](LineReader& r, ObjectOptions& o, OptionsReadResult&) { o.fedEnabled = r.flag(); },
    // 17
    [](LineReader& r, ObjectOptions& o, OptionsReadResult&) {
        o.fedAddress = r.text();
        o.fedProtocol = r.integer();
        // Needs fedEnabled from item 16, which the table's order has already read by now.
        convertOldForwarding(o);
    },
    // 18: the object's number
    [](LineReader& r, ObjectOptions&, OptionsReadResult& result) { result.idObjLine = r.text(); },
    // 19
    [](LineReader& r, ObjectOptions& o, OptionsReadResult&) { o.noSatAlarm = r.flag(); },
    // 20
    [](LineReader& r, ObjectOptions& o, OptionsReadResult&) { o.noSatSeconds = r.integer(); },
};

// The text of the old layout ends after item 9.
constexpr int kOldLayoutItems = 9;

}  // namespace

OptionsReadResult readObjectOptions(const QByteArray& bytes, ObjectOptions& out)
{
    OptionsReadResult result;
    LineReader r(bytes);
    if (r.atEnd())
        return result;
    // The items are read into a copy that replaces `out` only after the loop, which is what leaves
    // the caller's options untouched on a failure. Starting from `out` rather than defaults lets
    // missing items keep their values.
    ObjectOptions o = out;
    int item = 0;  // the items read whole
    try {
        for (const ItemReader read : kItems) {
            if (r.atEnd()) {
                // Only a text that stops exactly after item 9 counts as the old layout; one that
                // stops after any other whole item is accepted as merely shorter. Lines after item
                // 20 are not looked at.
                result.oldLayout = item == kOldLayoutItems;
                break;
            }
            r.setItem(item + 1);
            read(r, o, result);
            // Counted after the read returns, so when item 6 fails `items` is 5 while the error
            // text names item 6.
            ++item;
        }
    } catch (const ReadFailure& e) {
        // Only the options are rolled back: imeiLine or idObjLine may already be filled when a
        // later item fails, so check ok before using them.
        result.ok = false;
        result.oldLayout = false;
        result.items = item;
        result.error = QString::fromUtf8(e.what());
        return result;
    }
    result.items = item;
    out = o;
    return result;
}

}  // namespace corvane
