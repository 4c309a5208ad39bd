/*
 * Reads the line and area style tables from built-in resources and fills the preset arrays with
 * them. refresh_color_primitives fetches the two texts and hands them to load, which has readTable
 * split each into rows and convert the fields through GetField and parseStyleNumber. The results
 * go into copies that replace the members only when both tables were read. An error text names the
 * table, and for a bad number also the row and field.
 */
#include "map/vector_styles.h"

#include <QFile>
#include <QStringList>

// Q_INIT_RESOURCE must not be used inside a namespace, so this function stands outside corvane.
static void initStylesResource()
{
    Q_INIT_RESOURCE(styles);
}

namespace corvane {

namespace {

QByteArray resource(const char* name)
{
    // The static initialiser registers the resources once, before the first file is opened.
    static const bool once = (initStylesResource(), true);
    Q_UNUSED(once);
    QFile f(QStringLiteral(":/map/styles/") + QLatin1String(name));
    // A resource that cannot be opened gives an empty text, which readTable then rejects for
    // having too few rows.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// Splits a table text into its rows (CR LF, LF or CR line ends); a last
// line end does not start another row.
QStringList tableRows(const QByteArray& table)
{
    QString text = QString::fromUtf8(table);
    // CR LF goes first; otherwise the next replacement would turn each pair into two line ends and
    // add empty rows.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList rows = text.split(QLatin1Char('\n'));
    if (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
    return rows;
}

// Holds a reference to the row, so the row list must outlive the reader.
struct RowReader {
    const QString& row;
    int rowNumber;
    QString table;
    QString* error;

    bool number(int field, qint64& value) const
    {
        const QString text = GetField(row, field, QLatin1Char(';'));
        if (parseStyleNumber(text, value))
            return true;
        if (error)
            *error = QStringLiteral("%1, строка %2, поле %3: \"%4\" не является числом")
                         .arg(table)
                         .arg(rowNumber)
                         .arg(field)
                         .arg(text);
        return false;
    }
};

// Red is the lowest byte: $00FF8040 gives r = 64, g = 128, b = 255.
void splitColour(qint64 colour, quint8& r, quint8& g, quint8& b)
{
    r = quint8(colour & 0xFF);
    g = quint8((colour >> 8) & 0xFF);
    b = quint8((colour >> 16) & 0xFF);
}

// Reads `count` rows of a table into presets[0..count-1]; `area` tables
// have the hatch field before the zoom level.
template <size_t N>
bool readTable(const QByteArray& table, const QString& name, int count, bool area,
               std::array<preset_primitiv, N>& presets, QString* error)
{
    const QStringList rows = tableRows(table);
    // Extra rows are accepted and ignored; only a shortage is an error.
    if (rows.size() < count) {
        if (error)
            *error = QStringLiteral("%1: %2 строк вместо %3").arg(name).arg(rows.size()).arg(count);
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const RowReader r{rows[i], i + 1, name, error};
        qint64 code, category, colour, transparency, colour2, transparency2, width, dash,
            hatch = 0, zoom;
        // The chain stops at the first field that fails, so the error describes that one.
        if (!r.number(1, code) || !r.number(2, category) || !r.number(5, colour)
            || !r.number(6, transparency) || !r.number(7, colour2)
            || !r.number(8, transparency2) || !r.number(9, width) || !r.number(10, dash))
            return false;
        // Field 11 is the hatch in area rows but the zoom level in line rows, where hatch keeps
        // its 0.
        if (area ? !(r.number(11, hatch) && r.number(12, zoom)) : !r.number(11, zoom))
            return false;
        preset_primitiv& p = presets[size_t(i)];
        // These casts keep only the low bits, so table values must fit their fields: a
        // transparency of 300 would be stored as 44.
        p.code = qint16(code);
        p.category = qint16(category);
        p.nameEn = GetField(rows[i], 3, QLatin1Char(';'));
        p.nameRu = GetField(rows[i], 4, QLatin1Char(';'));
        preset_style& s = p.style;
        splitColour(colour, s.ccolr, s.ccolg, s.ccolb);
        s.ccola = quint8(transparency);
        splitColour(colour2, s.pcolr, s.pcolg, s.pcolb);
        s.pcola = quint8(transparency2);
        s.contour_width = quint16(width);
        s.contour_dash = quint8(dash);
        s.paint_hatch = quint8(hatch);
        s.zoom = quint16(zoom);
    }
    return true;
}

}  // namespace

QString GetField(const QString& text, int n, QChar separator)
{
    if (n < 1)
        return QString();
    // For "a;b;c" and n = 2 the loop leaves start at 2 and the field ends at 3. Quotes do not
    // protect a separator.
    int start = 0;
    for (int field = 1; field < n; ++field) {
        const int at = text.indexOf(separator, start);
        if (at < 0)
            return QString();
        start = at + 1;
    }
    int end = text.indexOf(separator, start);
    if (end < 0)
        end = int(text.size());
    // Quotes and line ends become spaces before trimming, so those around a field vanish while
    // inner ones remain as spaces.
    QString field = text.mid(start, end - start);
    for (QChar& c : field)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('"'))
            c = QLatin1Char(' ');
    // Blanks are the control characters and the space.
    int a = 0;
    int b = int(field.size());
    while (a < b && field[a].unicode() <= ' ')
        ++a;
    while (b > a && field[b - 1].unicode() <= ' ')
        --b;
    return field.mid(a, b - a);
}

bool parseStyleNumber(const QString& text, qint64& value)
{
    // "$1F" gives 31 and "-$10" gives -16. On failure value is left untouched.
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.startsWith(QLatin1Char('-'));
        // Only one sign is removed, so "--5" fails the digit check; a lone sign leaves an empty
        // text, which fails to convert.
        t.remove(0, 1);
    }
    bool ok = false;
    qint64 v = 0;
    if (t.startsWith(QLatin1Char('$'))) {
        const QString digits = t.mid(1);
        // Eight hexadecimal digits cap the value at 0xFFFFFFFF, the same limit as for decimals:
        // 4294967295 passes, 4294967296 does not.
        if (digits.isEmpty() || digits.size() > 8)
            return false;
        for (QChar c : digits)
            if (!c.isDigit() && !(c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')))
                return false;
        v = digits.toLongLong(&ok, 16);
    } else {
        for (QChar c : t)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        v = t.toLongLong(&ok, 10);
        ok = ok && v <= 0xFFFFFFFFLL;
    }
    if (!ok)
        return false;
    value = negative ? -v : v;
    return true;
}

QByteArray lineStyleTable(bool translucent)
{
    return resource(translucent ? "polylines_trans.csv" : "polylines.csv");
}

QByteArray areaStyleTable(bool translucent)
{
    return resource(translucent ? "polygones_trans.csv" : "polygones.csv");
}

bool VectorStyles::load(const QByteArray& lineTable, const QByteArray& areaTable, QString* error)
{
    // Both tables are read into copies first, so a failure changes nothing.
    auto lines = linePresets;
    // Copying the current arrays also carries over the spare last entry, which readTable does not
    // fill.
    auto areas = areaPresets;
    // The file names only label error messages; the texts come from the caller.
    if (!readTable(lineTable, QStringLiteral("polylines.csv"), kLineStyleRows, false, lines, error)
        || !readTable(areaTable, QStringLiteral("polygones.csv"), kAreaStyleRows, true, areas,
                      error))
        return false;
    linePresets = std::move(lines);
    areaPresets = std::move(areas);
    return true;
}

bool VectorStyles::refresh_color_primitives(bool translucent, QString* error)
{
    return load(lineStyleTable(translucent), areaStyleTable(translucent), error);
}

}  // namespace corvane
