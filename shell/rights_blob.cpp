/*
 * Converts one user's rights and object list between the stored cp1251 text and the form the
 * program checks. readRightsFile tells the two file forms apart by the first line, then moves a
 * single line position through the rights, the object count and the ids, noting unreadable parts
 * instead of failing. It keeps the text of each right as stored, and rightAllows decides what that
 * text means.
 */
#include "shell/rights_blob.h"

#include "shell/cp1251.h"

#include <QStringList>

namespace corvane {
namespace {

constexpr char kVer2Marker[] = "ver2";

// The lines of the file; a last line without its line end counts, a final
// empty piece after the last line end does not.
QStringList fileLines(const QByteArray& blob)
{
    QStringList lines = fromCp1251(blob).split(QLatin1Char('\n'));
    // An empty blob splits into one empty piece; removing it gives the empty list that
    // readRightsFile tests for.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

}  // namespace

Rights allRights()
{
    Rights r;
    r.fill(QStringLiteral("1"));
    return r;
}

RightsFile readRightsFile(const QByteArray& blob)
{
    RightsFile out;
    const QStringList lines = fileLines(blob);
    if (lines.isEmpty()) {
        // Counted as ver2 because the older form would turn every missing right into "1".
        out.ver2 = true;
        out.rights.fill(QStringLiteral("0"));
        out.notes << QStringLiteral("файл прав пуст: права не даны");
        return out;
    }

    qsizetype at = 0;
    int rightLines = kRightsCount;
    out.ver2 = lines[0].trimmed() == QLatin1String(kVer2Marker);
    if (out.ver2) {
        at = 1;
        bool ok = false;
        const int count = at < lines.size() ? lines[at].trimmed().toInt(&ok) : 0;
        if (at < lines.size())
            ++at;
        // With no usable count no right line is read, and the loop further down sets all 14 to
        // "0".
        if (!ok || count < 0) {
            out.notes << QStringLiteral("число прав не прочитано");
            rightLines = 0;
        } else {
            rightLines = count;
        }
    }

    const QString missing = out.ver2 ? QStringLiteral("0") : QStringLiteral("1");
    std::array<bool, kRightsCount> read{};
    for (int k = 0; k < rightLines; ++k, ++at) {
        if (at >= lines.size())
            break;
        if (k < kRightsCount) {
            out.rights[k] = lines[at].left(kRightTextLength);
            read[k] = true;
        }
    }
    for (int k = 0; k < kRightsCount; ++k) {
        if (!read[k]) {
            out.rights[k] = missing;
            if (out.ver2)
                out.notes << QStringLiteral("право %1 не записано: не дано").arg(k + 1);
        }
    }
    if (!out.ver2)
        return out;

    if (at >= lines.size())
        return out;  // no object list
    bool ok = false;
    const qint64 objectCount = lines[at].trimmed().toLongLong(&ok);
    ++at;
    if (!ok || objectCount < 0) {
        out.notes << QStringLiteral("число объектов не прочитано");
        return out;
    }
    for (qint64 i = 0; i < objectCount; ++i, ++at) {
        // The loop stops at the real end of the file, however large the declared count. With 5
        // declared and 3 present, the note says 3 of 5 and the three ids are kept.
        if (at >= lines.size()) {
            out.notes << QStringLiteral("список объектов короче заявленного (%1 из %2)")
                             .arg(i)
                             .arg(objectCount);
            break;
        }
        bool idOk = false;
        const qint32 id = lines[at].trimmed().toInt(&idOk);
        if (idOk)
            out.objects << id;
        else
            out.notes << QStringLiteral("номер объекта \"%1\" не прочитан").arg(lines[at]);
    }
    return out;
}

QByteArray writeRightsFile(const Rights& rights, const QVector<qint32>& objects)
{
    QByteArray out;
    const auto line = [&out](const QByteArray& text) { out += text + "\r\n"; };
    line(kVer2Marker);
    line(QByteArray::number(kRightsCount));
    // A text such as "2", which rightAllows grants for any right but 12, is written as "0" and so
    // is refused once the file is read back.
    for (const QString& r : rights)
        line(r == QLatin1String("1") ? "1" : "0");
    line(QByteArray::number(objects.size()));
    for (qint32 id : objects)
        line(QByteArray::number(id));
    return out;
}

bool rightAllows(const Rights& rights, Right right)
{
    // Checked before indexing, since rights count from 1 and the array from 0: right 14 is element
    // 13.
    if (right < 1 || right > kRightsCount)
        return false;
    const QString& r = rights[right - 1];
    // An empty text shows the difference: it refuses right 12 but grants right 10.
    if (right == RightScheduleTimes)
        return r == QLatin1String("1");
    return r != QLatin1String("0");
}

}  // namespace corvane
