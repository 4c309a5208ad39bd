#include "data/sql_table_file.h"

#include "data/sql_names.h"
#include "shell/cp1251.h"
#include "shell/strings.h"

#include "data/line_maker.h"
#include "data/raw_result_page.h"

#include <QAtomicInt>
#include <QFileDevice>
#include <QIODevice>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace corvane {
namespace {

// Rows read per query: the driver holds a whole result in memory.
constexpr int kPageRows = 50000;

// The byte cp1251 leaves without a character: a text holding it goes in hex.
constexpr unsigned char kCp1251Unassigned = 0x98;

// How the stored bytes of a text value can go into the file as quoted text.
enum class TextCode : quint8 {
    None,    // no character set: the server's text of the value
    Cp1251,  // the file's own code: as they are
    Utf8,    // each character by its cp1251 byte, when it has one
    Ascii,   // a code whose bytes below 0x80 are ASCII: those alone
    Wide,    // two bytes or more per character: never as text
};

// How the values of one column are written.
struct ValueForm {
    SqlColumnKind kind = SqlColumnKind::Other;
    TextCode code = TextCode::None;
    QByteArray introducer;  // "_utf8mb4 " before a hex text
};

ValueForm valueForm(const SqlColumn& column)
{
    ValueForm form;
    form.kind = column.kind;
    const QByteArray set = column.charset.toLower();
    if (set.isEmpty() || set == "binary")
        return form;
    form.introducer = '_' + set + ' ';
    if (set == "cp1251")
        form.code = TextCode::Cp1251;
    else if (set.startsWith("utf8"))
        form.code = TextCode::Utf8;
    else if (set == "ucs2" || set.startsWith("utf16") || set == "utf32")
        form.code = TextCode::Wide;
    else
        form.code = TextCode::Ascii;
    return form;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A run of digits at p; false when there is none.
bool readNumber(const char*& p, const char* end, long long* value)
{
    if (p == end || !isDigit(*p))
        return false;
    long long v = 0;
    while (p != end && isDigit(*p)) {
        if (v < 100000000)
            v = v * 10 + (*p - '0');
        ++p;
    }
    *value = v;
    return true;
}

// The value writers below write into room the caller has made: at most
// valueRoom() bytes for a value, and they return where they stopped.

// The most bytes a value of `size` bytes takes in a line.
qsizetype valueRoom(qsizetype size)
{
    // Text and binary double at most, plus the quotes; a date's parts
    // take at most 29 bytes; a double 24.
    return 2 * size + 48;
}

// "2012-03-05" -> "2012-3-5"; nullptr when the text is not a date.
char* writeCompactDate(char* w, const char* p, const char* end)
{
    long long y = 0, m = 0, d = 0;
    if (!readNumber(p, end, &y) || p == end || *p++ != '-' || !readNumber(p, end, &m) || p == end
        || *p++ != '-' || !readNumber(p, end, &d) || p != end)
        return nullptr;
    // The year keeps four digits: a shorter one would read as 20xx. Each
    // part has at most 9 digits (readNumber stops counting there).
    char year[24];
    const char* yearEnd = std::to_chars(year, year + sizeof year, y).ptr;
    for (qsizetype pad = 4 - (yearEnd - year); pad > 0; --pad)
        *w++ = '0';
    w = std::copy(static_cast<const char*>(year), yearEnd, w);
    *w++ = '-';
    w = std::to_chars(w, w + 16, m).ptr;
    *w++ = '-';
    return std::to_chars(w, w + 16, d).ptr;
}

bool isTimeText(const char* p, const char* end)
{
    if (p == end)
        return false;
    for (; p != end; ++p)
        if (!(isDigit(*p) || *p == ':' || *p == '.' || *p == '-'))
            return false;
    return true;
}

char* writeNull(char* w)
{
    std::memcpy(w, "NULL", 4);
    return w + 4;
}

char* writeTemporal(char* w, const char* p, qsizetype n, SqlColumnKind kind)
{
    const char* end = p + n;
    *w++ = '\'';
    if (kind == SqlColumnKind::Date) {
        w = writeCompactDate(w, p, end);
    } else if (kind == SqlColumnKind::Time) {
        if (isTimeText(p, end)) {
            std::memcpy(w, p, size_t(n));
            w += n;
        } else {
            w = nullptr;
        }
    } else {
        const char* blank = static_cast<const char*>(std::memchr(p, ' ', size_t(n)));
        w = blank && isTimeText(blank + 1, end) ? writeCompactDate(w, p, blank) : nullptr;
        if (w) {
            std::memcpy(w, blank, size_t(end - blank));
            w += end - blank;
        }
    }
    if (!w)
        return nullptr;
    *w++ = '\'';
    return w;
}

char* writeInteger(char* w, const char* p, qsizetype n)
{
    const char* q = p;
    const char* end = p + n;
    if (q != end && *q == '-')
        ++q;
    if (q == end)
        return nullptr;
    for (; q != end; ++q)
        if (!isDigit(*q))
            return nullptr;
    std::memcpy(w, p, size_t(n));
    return w + n;
}

char* writeFloat(char* w, const char* p, qsizetype n)
{
    double d = 0;
    const auto read = std::from_chars(p, p + n, d);
    if (read.ec != std::errc() || read.ptr != p + n || !std::isfinite(d))
        return nullptr;
    return std::to_chars(w, w + 32, d).ptr;
}

// What a byte of text becomes: 0 as it is, else the letter after a
// backslash, or '\'' for a doubled quote.
constexpr std::array<char, 256> kEscapes = [] {
    std::array<char, 256> t{};
    t['\''] = '\'';
    t['\\'] = '\\';
    t['\0'] = '0';
    t['\r'] = 'r';
    t['\n'] = 'n';
    return t;
}();

char* writeEscaped(char* w, unsigned char c)
{
    const char e = kEscapes[c];
    if (!e) {
        *w++ = char(c);
    } else {
        *w++ = e == '\'' ? '\'' : '\\';
        *w++ = e;
    }
    return w;
}

// The bytes of `p` as a hex literal, after `introducer` ("_utf8mb4 ")
// when they are text of that character set.
char* writeHex(char* w, const char* p, qsizetype n, const QByteArray& introducer)
{
    static const char digits[] = "0123456789ABCDEF";
    std::memcpy(w, introducer.constData(), size_t(introducer.size()));
    w += introducer.size();
    *w++ = '0';
    *w++ = 'x';
    for (qsizetype i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(p[i]);
        *w++ = digits[b >> 4];
        *w++ = digits[b & 15];
    }
    return w;
}

// The code point of the UTF-8 sequence at s (moved past it); -1 when it is
// not well formed or not the shortest form.
char32_t readUtf8(const unsigned char*& s, const unsigned char* end)
{
    const unsigned char c = *s++;
    int extra = 0;
    char32_t code = 0;
    char32_t least = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        extra = 1, code = c & 0x1F, least = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        extra = 2, code = c & 0x0F, least = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        extra = 3, code = c & 0x07, least = 0x10000;
    } else {
        return char32_t(-1);
    }
    for (; extra > 0; --extra, ++s) {
        if (s == end || (*s & 0xC0) != 0x80)
            return char32_t(-1);
        code = (code << 6) | (*s & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return char32_t(-1);
    return code;
}

// A text value between quotes in the file's code (cp1251), its bytes given
// in the column's character set; nullptr when it has a character the file's
// code cannot hold exactly, so that the caller writes it in hex.
char* writeQuotedText(char* w, const char* p, qsizetype n, TextCode code)
{
    *w++ = '\'';
    const auto* s = reinterpret_cast<const unsigned char*>(p);
    const auto* end = s + n;
    while (s != end) {
        // A run of bytes that go in as they are, in one copy.
        const auto* run = s;
        if (code == TextCode::Cp1251)
            while (run != end && !kEscapes[*run] && *run != kCp1251Unassigned)
                ++run;
        else
            while (run != end && !kEscapes[*run] && *run < 0x80)
                ++run;
        if (run != s) {
            std::memcpy(w, s, size_t(run - s));
            w += run - s;
            s = run;
            continue;
        }
        const unsigned char c = *s;
        if (c < 0x80 || (code == TextCode::Cp1251 && c != kCp1251Unassigned)) {
            w = writeEscaped(w, c);
            ++s;
            continue;
        }
        if (code != TextCode::Utf8)
            return nullptr;
        const char32_t u = readUtf8(s, end);
        const int b = u < 0x10000 ? cp1251Byte(QChar(char16_t(u))) : -1;
        if (b < 0)
            return nullptr;
        w = writeEscaped(w, static_cast<unsigned char>(b));
    }
    *w++ = '\'';
    return w;
}

// A value of a column with a character set (its stored bytes) or of a kind
// the writer has no form for (the server's text): quoted text where the
// file's code holds it exactly, else the bytes in hex, with the character
// set named so that they load as the same text.
char* writeTextValue(char* w, const char* p, qsizetype n, const ValueForm& form)
{
    if (form.code != TextCode::Wide || n == 0)
        if (char* end = writeQuotedText(w, p, n, form.code))
            return end;
    return writeHex(w, p, n, form.introducer);
}

char* writeBinary(char* w, const char* data, qsizetype size)
{
    if (size == 0) {
        *w++ = '\'';
        *w++ = '\'';
        return w;
    }
    return writeHex(w, data, size, QByteArray());
}

// The value written; nullptr when it cannot be written exactly (nothing
// of it is kept then).
char* writeExactValue(char* w, const char* data, qsizetype size, const ValueForm& form)
{
    if (!data)
        return writeNull(w);
    switch (form.kind) {
    case SqlColumnKind::Text:
    case SqlColumnKind::Other:
        return writeTextValue(w, data, size, form);
    case SqlColumnKind::Integer:
        return writeInteger(w, data, size);
    case SqlColumnKind::Boolean:
        if (size == 1 && *data == '0') {
            std::memcpy(w, "False", 5);
            return w + 5;
        }
        if (size == 1 && *data == '1') {
            std::memcpy(w, "True", 4);
            return w + 4;
        }
        return writeInteger(w, data, size);
    case SqlColumnKind::Float:
        return writeFloat(w, data, size);
    case SqlColumnKind::Date:
    case SqlColumnKind::Time:
    case SqlColumnKind::DateTime:
        return writeTemporal(w, data, size, form.kind);
    case SqlColumnKind::Binary:
        return writeBinary(w, data, size);
    }
    return nullptr;
}

// The value, or NULL with *exact false when it cannot be written exactly.
char* writeSqlValue(char* w, const char* data, qsizetype size, const ValueForm& form, bool* exact)
{
    if (char* end = writeExactValue(w, data, size, form))
        return end;
    *exact = false;
    return writeNull(w);
}

// A connection of its own, in the database and with the session (time zone,
// sql_mode) that `db` has, so that a page can be read while the server sends
// it; `db` itself when none opens.
class ReadingConnection {
public:
    explicit ReadingConnection(QSqlDatabase& db)
        : main_(db)
    {
        open();
    }
    ~ReadingConnection() { close(); }
    bool streamed() const { return own_.isOpen(); }
    QSqlDatabase& db() { return own_.isOpen() ? own_ : main_; }
    // The server stops sending the rows of `page`, read on this connection
    // and let go before its end, so that letting it go does not read them
    // all first.
    void stopSending(const RawResultPage& page)
    {
        QSqlQuery(main_).exec(QStringLiteral("KILL QUERY %1").arg(page.connectionId()));
    }
    // A new connection in place of this one (whose statement was stopped).
    void renew()
    {
        close();
        open();
    }

private:
    void open()
    {
        static QAtomicInt serial;
        QSqlQuery q(main_);
        if (!q.exec(QStringLiteral("SELECT DATABASE(), @@session.time_zone, @@session.sql_mode")) || !q.next())
            return;
        name_ = QStringLiteral("corvane-table-reading-%1").arg(serial.fetchAndAddRelaxed(1));
        QSqlDatabase own = QSqlDatabase::cloneDatabase(main_, name_);
        own.setDatabaseName(q.value(0).toString());
        if (!own.open())
            return;
        QSqlQuery session(own);
        session.prepare(QStringLiteral("SET SESSION time_zone = ?, SESSION sql_mode = ?"));
        session.addBindValue(q.value(1).toString());
        session.addBindValue(q.value(2).toString());
        if (session.exec())
            own_ = own;
        else
            own.close();
    }
    void close()
    {
        if (name_.isEmpty())
            return;
        own_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
        name_.clear();
    }

    QSqlDatabase& main_;
    QSqlDatabase own_;
    QString name_;
};

}  // namespace

SqlColumnKind sqlColumnKind(const QString& dataType, const QString& columnType)
{
    const QString t = dataType.toLower();
    if (t == u"char" || t == u"varchar" || t == u"tinytext" || t == u"text" || t == u"mediumtext"
        || t == u"longtext")
        return SqlColumnKind::Text;
    if (t == u"tinyint" && columnType.toLower().startsWith(QLatin1String("tinyint(1)")))
        return SqlColumnKind::Boolean;
    if (t == u"tinyint" || t == u"smallint" || t == u"mediumint" || t == u"int" || t == u"integer"
        || t == u"bigint")
        return SqlColumnKind::Integer;
    if (t == u"float" || t == u"double" || t == u"real" || t == u"double precision")
        return SqlColumnKind::Float;
    if (t == u"date")
        return SqlColumnKind::Date;
    if (t == u"time")
        return SqlColumnKind::Time;
    if (t == u"datetime" || t == u"timestamp")
        return SqlColumnKind::DateTime;
    if (t == u"tinyblob" || t == u"blob" || t == u"mediumblob" || t == u"longblob" || t == u"binary"
        || t == u"varbinary")
        return SqlColumnKind::Binary;
    return SqlColumnKind::Other;
}

bool readTableColumns(QSqlDatabase& db, const QString& table, QVector<SqlColumn>* columns, QString* error)
{
    columns->clear();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, COLUMN_TYPE, CHARACTER_SET_NAME "
                             "FROM INFORMATION_SCHEMA.COLUMNS "
                             "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? ORDER BY ORDINAL_POSITION"));
    q.addBindValue(table);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    while (q.next())
        columns->append({q.value(0).toString(), sqlColumnKind(q.value(1).toString(), q.value(2).toString()),
                         q.value(1).toString().compare(QLatin1String("float"), Qt::CaseInsensitive) == 0,
                         q.value(3).toString().toLatin1()});
    if (columns->isEmpty()) {
        if (error)
            *error = QStringLiteral("таблица %1 не найдена").arg(table);
        return false;
    }
    return true;
}

bool appendSqlValue(QByteArray& out, const char* data, qsizetype size, const SqlColumn& column)
{
    const qsizetype at = out.size();
    out.resize(at + valueRoom(data ? size : 0));
    char* const begin = out.data();
    bool exact = true;
    out.truncate(writeSqlValue(begin + at, data, size, valueForm(column), &exact) - begin);
    return exact;
}

QByteArray sqlNameText(const QString& name)
{
    return toCp1251(isPlainIdentifier(name) ? name : quoteIdentifier(name));
}

QString withSqlExtension(const QString& path)
{
    if (path.toLower().endsWith(QLatin1String(".sql")))
        return path;
    return path + QStringLiteral(".sql");
}

qint64 countTableRows(QSqlDatabase& db, const QString& table, QString* error)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + quoteIdentifier(table)) || !q.next()) {
        if (error)
            *error = q.lastError().text();
        return -1;
    }
    return q.value(0).toLongLong();
}

TableExportResult writeTableLines(QSqlDatabase& db, const QString& table, bool withId, QIODevice& out,
                                  const RowProgress& progress)
{
    TableLineOptions options;
    options.withId = withId;
    return writeTableLines(db, table, options, out, progress);
}

namespace {

// What the lines of one table are made of: the columns written, the
// INSERT head, the SELECT and the page order.
struct LinePlan {
    QVector<SqlColumn> columns;
    QVector<ValueForm> forms;  // of the columns
    bool hasId = false;
    bool integerId = false;
    int idColumn = 0;  // where the SELECT puts the id (when hasId)
    QByteArray head;
    QString select;
    QString order;
    bool ordered = false;
    QVector<int> keyColumns;  // the order columns among `columns`
    bool keyset = false;      // later pages start after the last row written
    int pageRows = 0;
};

// Where the next page starts.
struct PageCursor {
    QStringList lastKey;
    qint64 lastId = std::numeric_limits<qint64>::min();
    qint64 offset = 0;
    bool first = true;
    bool keyset = false;
};

bool planTableLines(QSqlDatabase& db, const QString& table, const TableLineOptions& options, LinePlan& plan,
                    QString* error)
{
    plan.pageRows = options.pageRows > 0 ? options.pageRows : kPageRows;
    plan.ordered = !options.orderBy.isEmpty();
    QVector<SqlColumn> all;
    if (!readTableColumns(db, table, &all, error))
        return false;
    QVector<SqlColumn>& columns = plan.columns;
    for (const SqlColumn& c : all) {
        if (c.name == u"id") {
            plan.hasId = true;
            plan.integerId = c.kind == SqlColumnKind::Integer;
            if (!options.withId)
                continue;
            plan.idColumn = int(columns.size());
        }
        columns.append(c);
    }
    if (columns.isEmpty())
        return true;

    plan.head = "INSERT INTO " + sqlNameText(options.lineTable.isEmpty() ? table : options.lineTable) + " (";
    plan.select = QStringLiteral("SELECT ");
    for (int i = 0; i < columns.size(); ++i) {
        if (i > 0) {
            plan.head += ", ";
            plan.select += QStringLiteral(", ");
        }
        plan.head += sqlNameText(columns[i].name);
        plan.forms << valueForm(columns[i]);
        const QString quoted = quoteIdentifier(columns[i].name);
        // Every value comes as the server's text (zero dates included); a
        // single-precision float is widened so that its text is exact; a
        // text comes as its stored bytes, in its own character set.
        if (columns[i].single)
            plan.select += QStringLiteral("CAST(%1 AS DOUBLE)").arg(quoted);
        else if (plan.forms.back().code != TextCode::None)
            plan.select += QStringLiteral("CAST(%1 AS BINARY)").arg(quoted);
        else
            plan.select += quoted;
    }
    plan.head += ") VALUES (";
    // A line without the id still needs it for the order: it is read after
    // the columns written.
    if (plan.hasId && !options.withId) {
        plan.idColumn = int(columns.size());
        plan.select += QStringLiteral(", `id`");
    }
    plan.select += QStringLiteral(" FROM ") + quoteIdentifier(table);

    if (plan.ordered) {
        for (const QString& c : options.orderBy)
            plan.order += (plan.order.isEmpty() ? QString() : QStringLiteral(", ")) + quoteIdentifier(c);
        if (plan.hasId)
            plan.order += QStringLiteral(", `id`");
    }
    // Later pages of an ordered write start after the last row written (its
    // order values, then its id), so that no page scans the rows before it;
    // a NULL among the order values falls back to counting rows.
    plan.keyset = plan.ordered && plan.hasId;
    for (const QString& c : options.orderBy) {
        int at = -1;
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].name == c)
                at = i;
        plan.keyColumns << at;
        if (at < 0)
            plan.keyset = false;
    }
    return true;
}

// streamed: the page is read while the server sends it (see below).
QString pageSql(const LinePlan& plan, const TableLineOptions& options, const PageCursor& cursor, bool streamed)
{
    QString sql = plan.select;
    if (plan.ordered) {
        // Pages in the asked order, the id last so that rows of equal
        // values keep one place across pages.
        if (cursor.keyset && !cursor.first) {
            QString after = QStringLiteral("`id` > %1").arg(cursor.lastId);
            for (qsizetype k = plan.keyColumns.size() - 1; k >= 0; --k) {
                const QString name = quoteIdentifier(options.orderBy[k]);
                const QString value = sqlQuote(cursor.lastKey[k]);
                after = QStringLiteral("%1 > %2 OR (%1 = %2 AND (%3))").arg(name, value, after);
            }
            sql += QStringLiteral(" WHERE ") + after;
            sql += QStringLiteral(" ORDER BY %1 LIMIT %2").arg(plan.order).arg(plan.pageRows);
        } else {
            sql += QStringLiteral(" ORDER BY %1 LIMIT %2, %3").arg(plan.order).arg(cursor.offset).arg(plan.pageRows);
        }
    } else if (plan.hasId && streamed) {
        // Streamed, the whole table is one query: the server reads it
        // once and sorts it once. A page "WHERE id > n ORDER BY id
        // LIMIT k" costs it a scan and a sort of the whole table
        // whenever it judges the range too wide for the index (20 pages
        // of a million rows: 10 s where one query takes 1 s), and a
        // read in id order through the index fetches row by row.
        sql += QStringLiteral(" ORDER BY `id`");
    } else if (plan.hasId) {
        // Only our own integer goes into the text.
        if (!cursor.first)
            sql += QStringLiteral(" WHERE `id` > %1").arg(cursor.lastId);
        sql += QStringLiteral(" ORDER BY `id` LIMIT %1").arg(plan.pageRows);
    }
    return sql;
}

// The id and order values of the row just written, where the next page starts.
void advanceCursor(const LinePlan& plan, const RawResultPage& page, PageCursor& cursor)
{
    if (plan.hasId) {
        const char* id = page.data(plan.idColumn);
        std::from_chars(id, id + page.size(plan.idColumn), cursor.lastId);
    }
    if (cursor.keyset) {
        cursor.lastKey.clear();
        for (int at : plan.keyColumns) {
            const char* v = page.data(at);
            if (!v) {
                cursor.keyset = false;
                break;
            }
            // A text key goes back into the statement as text: only from
            // a code that reads back as the same characters.
            const qsizetype n = page.size(at);
            const TextCode code = plan.forms[at].code;
            if (code == TextCode::Utf8 || (code == TextCode::None && page.utf8())) {
                cursor.lastKey << QString::fromUtf8(v, n);
            } else if ((code == TextCode::Cp1251 || code == TextCode::None)
                       && !std::memchr(v, kCp1251Unassigned, size_t(n))) {
                cursor.lastKey << fromCp1251(v, n);
            } else {
                cursor.keyset = false;
                break;
            }
        }
    }
}

// Appends the line of the page's current row: room for the longest line
// the row can make, the line written into it, the rest given back. False
// with *error (the column and the row's id) when a value cannot be written
// exactly; the line is not kept then.
bool appendLine(QByteArray& out, const LinePlan& plan, const RawResultPage& page, QString* error)
{
    const qsizetype columns = plan.columns.size();
    qsizetype room = plan.head.size() + 4;
    for (qsizetype i = 0; i < columns; ++i)
        room += 2 + valueRoom(page.data(int(i)) ? page.size(int(i)) : 0);
    const qsizetype at = out.size();
    if (out.capacity() < at + room)
        out.reserve(std::max(2 * out.capacity(), at + room));
    out.resize(at + room);
    char* const begin = out.data();
    char* w = begin + at;
    std::memcpy(w, plan.head.constData(), size_t(plan.head.size()));
    w += plan.head.size();
    for (qsizetype i = 0; i < columns; ++i) {
        if (i > 0) {
            *w++ = ',';
            *w++ = ' ';
        }
        bool exact = true;
        w = writeSqlValue(w, page.data(int(i)), page.size(int(i)), plan.forms[i], &exact);
        if (!exact) {
            out.truncate(at);
            const char* id = plan.hasId ? page.data(plan.idColumn) : nullptr;
            *error = QStringLiteral("значение столбца %1%2 не записывается точно")
                         .arg(plan.columns[i].name,
                              id ? QStringLiteral(" в записи id=%1").arg(QString::fromLatin1(id, page.size(plan.idColumn)))
                                 : QString());
            return false;
        }
    }
    std::memcpy(w, ");\r\n", 4);
    w += 4;
    out.truncate(w - begin);
    return true;
}

// Reads the pages of the plan (a page at a time, or, with `streamed`, the
// whole table at once on that connection of its own) and writes their
// lines; true when every row is written, else false with r.error.
bool writePagedLines(QSqlDatabase& db, const LinePlan& plan, const TableLineOptions& options, QIODevice& out,
                     const RowProgress& progress, TableExportResult& r, ReadingConnection* streamed = nullptr)
{
    PageCursor cursor;
    cursor.keyset = plan.keyset;
    const bool oneQuery = !plan.ordered && (!plan.hasId || streamed != nullptr);
    // Lines are gathered and written a chunk at a time: one write call
    // and no buffer of its own per line.
    constexpr qsizetype kChunkBytes = 1 << 20;
    QByteArray chunk;
    chunk.reserve(kChunkBytes + 64 * 1024);
    const auto writeChunk = [&] {
        if (chunk.isEmpty())
            return true;
        if (out.write(chunk) != chunk.size()) {
            r.error = out.errorString();
            return false;
        }
        chunk.resize(0);  // keeps its room
        return true;
    };
    for (;;) {
        RawResultPage page(streamed != nullptr);
        if (!page.run(db, pageSql(plan, options, cursor, streamed != nullptr), &r.error))
            return false;
        cursor.first = false;
        const auto endEarly = [&] {
            if (streamed)
                streamed->stopSending(page);
            return false;
        };
        int pageRowsRead = 0;
        while (page.next()) {
            ++pageRowsRead;
            if (!appendLine(chunk, plan, page, &r.error))
                return endEarly();
            if (chunk.size() >= kChunkBytes && !writeChunk())
                return endEarly();
            ++r.rows;
            advanceCursor(plan, page, cursor);
            if (r.rows % kProgressRows == 0 && progress && !progress(r.rows)) {
                r.stopped = true;
                r.error = QStringLiteral("прервано");
                return endEarly();
            }
        }
        if (!page.error().isEmpty()) {
            r.error = page.error();
            return false;
        }
        if (!writeChunk())
            return false;
        cursor.offset += pageRowsRead;
        if (oneQuery || pageRowsRead < plan.pageRows)
            return true;
    }
}

enum class StreamEnd { Whole, Failed, OutOfOrder };

// The binary protocol gives the texts the plain one would for these kinds
// (ENUM, SET, BIT, DECIMAL and the like keep the plain protocol).
RawResultPage::Protocol streamProtocol(const LinePlan& plan)
{
    for (const SqlColumn& c : plan.columns)
        if (c.kind == SqlColumnKind::Other)
            return RawResultPage::Protocol::Text;
    return RawResultPage::Protocol::Binary;
}

// The lines of `sql`, read whole in one streamed query: a LineMaker makes
// them while this thread writes them and tells the progress.
StreamEnd streamLines(ReadingConnection& reading, const LinePlan& plan, const QString& sql, bool checkIdOrder,
                      QIODevice& out, const RowProgress& progress, TableExportResult& r)
{
    RawResultPage page(true, streamProtocol(plan));
    if (!page.run(reading.db(), sql, &r.error))
        return StreamEnd::Failed;
    // The rest of the rows is not wanted (stopped, a failed write, a row
    // out of order).
    const auto endEarly = [&](StreamEnd end) {
        reading.stopSending(page);
        return end;
    };
    LineMaker maker(
        page,
        [&plan](QByteArray& out, const RawResultPage& row, QString* error) { return appendLine(out, plan, row, error); },
        checkIdOrder ? plan.idColumn : -1);
    maker.start();
    LineMaker::Batch batch;
    while (maker.next(&batch)) {
        if (out.write(batch.bytes) != batch.bytes.size()) {
            r.error = out.errorString();
            return endEarly(StreamEnd::Failed);
        }
        r.rows += batch.rows;
        maker.recycle(std::move(batch.bytes));
        if (r.rows % kProgressRows == 0 && progress && !progress(r.rows)) {
            r.stopped = true;
            r.error = QStringLiteral("прервано");
            return endEarly(StreamEnd::Failed);
        }
    }
    if (maker.outOfOrder())
        return endEarly(StreamEnd::OutOfOrder);
    r.error = maker.error();
    return r.error.isEmpty() ? StreamEnd::Whole : StreamEnd::Failed;
}

// The same on a connection of its own. A table with an integer id is
// first read as it lies, without the server's sort by id, and its lines
// written as they come while each id is above the one before; most tables
// keep their rows in id order, and then this is the whole table in id
// order. The first row out of order ends that read: the lines written go
// and the table is read again sorted by id, the progress standing still
// until it passes where it was.
bool writeStreamedLines(ReadingConnection& reading, const LinePlan& plan, const TableLineOptions& options,
                        QIODevice& out, const RowProgress& progress, TableExportResult& r)
{
    if (plan.ordered)
        return writePagedLines(reading.db(), plan, options, out, progress, r, &reading);
    auto* file = qobject_cast<QFileDevice*>(&out);
    RowProgress told = progress;
    if (plan.hasId && plan.integerId && file && !file->isSequential()) {
        const qint64 start = file->pos();
        switch (streamLines(reading, plan, plan.select, true, out, progress, r)) {
        case StreamEnd::Whole:
            return true;
        case StreamEnd::Failed:
            return false;
        case StreamEnd::OutOfOrder:
            break;
        }
        if (!file->seek(start) || !file->resize(start)) {
            r.error = file->errorString();
            return false;
        }
        if (progress)
            told = [&progress, reached = r.rows](qint64 done) { return progress(std::max(done, reached)); };
        r.rows = 0;
        reading.renew();
        if (!reading.streamed())
            return writePagedLines(reading.db(), plan, options, out, told, r);
    }
    return streamLines(reading, plan, pageSql(plan, options, PageCursor(), true), false, out, told, r)
        == StreamEnd::Whole;
}

}  // namespace

TableExportResult writeTableLines(QSqlDatabase& db, const QString& table, const TableLineOptions& options,
                                  QIODevice& out, const RowProgress& progress)
{
    TableExportResult r;
    LinePlan plan;
    if (!planTableLines(db, table, options, plan, &r.error))
        return r;
    if (plan.columns.isEmpty()) {
        r.ok = true;  // nothing but an id: no line to write
        return r;
    }
    ReadingConnection reading(db);
    const bool whole = reading.streamed()
        ? writeStreamedLines(reading, plan, options, out, progress, r)
        : writePagedLines(reading.db(), plan, options, out, progress, r);
    if (!whole)
        return r;
    if (progress && !progress(r.rows)) {
        r.stopped = true;
        r.error = QStringLiteral("прервано");
        return r;
    }
    r.ok = true;
    return r;
}

}  // namespace corvane
