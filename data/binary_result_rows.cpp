/*
 * Runs a query as a prepared statement and hands out its rows one at a time as text. run() binds a
 * buffer to each column by its form, next() fetches into those buffers and turns numbers and times
 * into text, and data() and size() then read the current row. All of this lives in State, which a
 * new run() replaces, so the pointers given out earlier die with it. Call data() and size() only
 * after next() has returned true.
 */
#include "data/binary_result_rows.h"

#include <mysql.h>

#include <charconv>
#include <cstring>
#include <vector>

namespace corvane {

namespace {

// How a column is bound and written. Types that formOf does not list, decimals among them, become
// Bytes and pass through unchanged.
enum class FieldForm { Integer, Float, Double, Date, Time, DateTime, Bytes };

// Room a text or blob field starts with; a longer value widens it.
constexpr unsigned long kFirstRoom = 256;

FieldForm formOf(enum_field_types type)
{
    switch (type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_YEAR:
        return FieldForm::Integer;
    case MYSQL_TYPE_FLOAT:
        return FieldForm::Float;
    case MYSQL_TYPE_DOUBLE:
        return FieldForm::Double;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
        return FieldForm::Date;
    case MYSQL_TYPE_TIME:
        return FieldForm::Time;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        return FieldForm::DateTime;
    default:
        return FieldForm::Bytes;
    }
}

// Writes v padded with zeros to at least `width` digits and returns the place after the last one.
// 7 at width 2 gives "07"; a wider number is never cut, so 123 at width 2 stays "123". No
// terminating zero is written.
char* putDigits(char* w, unsigned long long v, int width)
{
    char digits[24];
    char* end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    for (int pad = width - int(end - digits); pad > 0; --pad)
        *w++ = '0';
    std::memcpy(w, digits, size_t(end - digits));
    return w + (end - digits);
}

char* putDate(char* w, const MYSQL_TIME& t)
{
    w = putDigits(w, t.year, 4);
    *w++ = '-';
    w = putDigits(w, t.month, 2);
    *w++ = '-';
    return putDigits(w, t.day, 2);
}

// Hours past 24 stay in the hours, as the server writes a long time.
char* putTime(char* w, const MYSQL_TIME& t, unsigned decimals, bool withDays)
{
    // Only a TIME value has a sign and carries days: minus 1 day 2 hours is written as
    // "-26:00:00". In a date and time the day was already written by putDate.
    if (withDays && t.neg)
        *w++ = '-';
    w = putDigits(w, t.hour + (withDays ? 24ULL * t.day : 0), 2);
    *w++ = ':';
    w = putDigits(w, t.minute, 2);
    *w++ = ':';
    w = putDigits(w, t.second, 2);
    // A count outside 1 to 6 writes no fraction at all.
    if (decimals > 0 && decimals <= 6) {
        char micro[8];
        // The fraction is padded to six digits first and then cut, not rounded: 5000 microseconds
        // become "005000", which with 3 decimals gives ".005". The remainder keeps it within the
        // buffer.
        putDigits(micro, t.second_part % 1000000, 6);
        *w++ = '.';
        std::memcpy(w, micro, decimals);
        w += decimals;
    }
    return w;
}

}  // namespace

// Owns the statement and every buffer the client library writes into. The bindings hold addresses
// inside `fields`, so that vector must not be resized or copied once they are set.
struct BinaryResultRows::State {
    struct Field {
        FieldForm form = FieldForm::Bytes;
        bool isUnsigned = false;
        int zeroFillWidth = 0;  // ZEROFILL integers keep their width
        unsigned decimals = 0;
        // One buffer serves the three numeric bindings; `form` and `isUnsigned` tell which member
        // is valid.
        union {
            long long i;
            unsigned long long u;
            float f;
            double d;
        } number{};
        MYSQL_TIME time{};
        std::vector<char> bytes;
        unsigned long length = 0;
        my_bool isNull = 0;
        my_bool truncated = 0;
        // Room for the longest text of the field: a number, a date and time,
        // or a ZEROFILL integer of its whole display width (up to 255).
        std::vector<char> text;
        qsizetype textSize = 0;
    };

    ~State()
    {
        // Closing also discards rows not yet fetched, so a reader may stop before the end of the
        // result.
        if (stmt)
            mysql_stmt_close(stmt);
    }

    // The text of a number or a time of the row just fetched.
    void makeText(Field& f)
    {
        char* const begin = f.text.data();
        char* const end = begin + f.text.size();
        char* w = begin;
        switch (f.form) {
        case FieldForm::Integer:
            if (f.isUnsigned)
                w = putDigits(w, f.number.u, f.zeroFillWidth);
            else if (f.number.i < 0)
                w = std::to_chars(w, end, f.number.i).ptr;
            else
                w = putDigits(w, static_cast<unsigned long long>(f.number.i), f.zeroFillWidth);
            break;
        case FieldForm::Float:
            // Widening comes first, so the digits are those of the double: a stored 0.1 reads as
            // 0.10000000149011612.
            w = std::to_chars(w, end, double(f.number.f)).ptr;
            break;
        case FieldForm::Double:
            w = std::to_chars(w, end, f.number.d).ptr;
            break;
        case FieldForm::Date:
            w = putDate(w, f.time);
            break;
        case FieldForm::Time:
            w = putTime(w, f.time, f.decimals, true);
            break;
        case FieldForm::DateTime:
            w = putDate(w, f.time);
            *w++ = ' ';
            w = putTime(w, f.time, f.decimals, false);
            break;
        case FieldForm::Bytes:
            break;
        }
        f.textSize = w - begin;
    }

    // Why the statement failed: a lost link is told on the connection,
    // not on the statement.
    QString failure() const
    {
        if (mysql_stmt_errno(stmt) != 0)
            return QString::fromUtf8(mysql_stmt_error(stmt));
        if (mysql_errno(mysql) != 0)
            return QString::fromUtf8(mysql_error(mysql));
        return QStringLiteral("чтение строк прервано");
    }

    MYSQL* mysql = nullptr;
    MYSQL_STMT* stmt = nullptr;
    std::vector<Field> fields;
    std::vector<MYSQL_BIND> binds;
};

BinaryResultRows::BinaryResultRows() = default;
BinaryResultRows::~BinaryResultRows() = default;

int BinaryResultRows::columns() const
{
    return state_ ? int(state_->fields.size()) : 0;
}

bool BinaryResultRows::run(st_mysql* mysql, const QByteArray& sql, QString* error)
{
    // Replacing the state closes the statement of an earlier run before a new one is made on the
    // connection.
    state_ = std::make_unique<State>();
    error_.clear();
    MYSQL_STMT* stmt = mysql_stmt_init(mysql);
    if (!stmt) {
        *error = QString::fromUtf8(mysql_error(mysql));
        return false;
    }
    // Both pointers are set before the first call to failure(), which reads them.
    state_->stmt = stmt;
    state_->mysql = mysql;
    if (mysql_stmt_prepare(stmt, sql.constData(), static_cast<unsigned long>(sql.size())) != 0
        || mysql_stmt_execute(stmt) != 0) {
        *error = state_->failure();
        return false;
    }
    // Null for a statement that yields no result set, such as an UPDATE; it has been executed by
    // then all the same.
    MYSQL_RES* meta = mysql_stmt_result_metadata(stmt);
    if (!meta) {
        *error = QStringLiteral("запрос не вернул строк");
        return false;
    }
    const unsigned count = mysql_num_fields(meta);
    const MYSQL_FIELD* described = mysql_fetch_fields(meta);
    // The bindings point into the fields: both are sized once, here.
    state_->fields.resize(count);
    state_->binds.assign(count, MYSQL_BIND{});
    for (unsigned i = 0; i < count; ++i) {
        State::Field& f = state_->fields[i];
        MYSQL_BIND& b = state_->binds[i];
        f.form = formOf(described[i].type);
        f.isUnsigned = (described[i].flags & UNSIGNED_FLAG) != 0;
        if (described[i].flags & ZEROFILL_FLAG)
            f.zeroFillWidth = int(described[i].length);
        // 64 characters hold any number or date and time written here; a ZEROFILL width of 100
        // makes the room 164.
        f.text.resize(size_t(64 + f.zeroFillWidth));
        f.decimals = described[i].decimals;
        b.is_null = &f.isNull;
        b.length = &f.length;
        b.error = &f.truncated;
        switch (f.form) {
        case FieldForm::Integer:
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.buffer = &f.number;
            b.is_unsigned = f.isUnsigned;
            break;
        case FieldForm::Float:
            b.buffer_type = MYSQL_TYPE_FLOAT;
            b.buffer = &f.number;
            break;
        case FieldForm::Double:
            b.buffer_type = MYSQL_TYPE_DOUBLE;
            b.buffer = &f.number;
            break;
        case FieldForm::Date:
        case FieldForm::Time:
        case FieldForm::DateTime:
            // NEWDATE is internal to the server, so such a column is bound as a plain DATE.
            b.buffer_type = described[i].type == MYSQL_TYPE_NEWDATE ? MYSQL_TYPE_DATE : described[i].type;
            b.buffer = &f.time;
            b.buffer_length = sizeof f.time;
            break;
        case FieldForm::Bytes:
            f.bytes.resize(kFirstRoom);
            b.buffer_type = MYSQL_TYPE_BLOB;
            b.buffer = f.bytes.data();
            b.buffer_length = kFirstRoom;
            break;
        }
    }
    // `described` points into this metadata, so it is freed only after the last column is set up.
    mysql_free_result(meta);
    if (mysql_stmt_bind_result(stmt, state_->binds.data()) != 0) {
        *error = state_->failure();
        return false;
    }
    return true;
}

bool BinaryResultRows::next()
{
    if (!state_ || !state_->stmt)
        return false;
    MYSQL_STMT* stmt = state_->stmt;
    // The result is not stored on the client first, so each call takes the next row off the
    // connection, which stays occupied until the rows are read or the statement is closed.
    const int fetched = mysql_stmt_fetch(stmt);
    if (fetched == MYSQL_NO_DATA)
        return false;
    if (fetched == 1) {
        error_ = state_->failure();
        return false;
    }
    if (fetched == MYSQL_DATA_TRUNCATED) {
        // A text longer than its room: the room grows to it, the value is
        // fetched again whole, and later rows use the wider room.
        bool widened = false;
        for (size_t i = 0; i < state_->fields.size(); ++i) {
            State::Field& f = state_->fields[i];
            // `length` is the value's full size even when only part of it fitted: 300 bytes in a
            // room of 256 are fetched again, while exactly 256 are already whole. Truncation
            // reported for a number or a time is passed over.
            if (f.form != FieldForm::Bytes || f.isNull || f.length <= f.bytes.size())
                continue;
            f.bytes.resize(f.length);
            MYSQL_BIND& b = state_->binds[i];
            b.buffer = f.bytes.data();
            b.buffer_length = f.length;
            // Offset 0 reads the column again from its first byte, into the room just enlarged.
            if (mysql_stmt_fetch_column(stmt, &b, unsigned(i), 0) != 0) {
                error_ = state_->failure();
                return false;
            }
            widened = true;
        }
        // The resize may have moved the buffers, so the statement needs the new addresses before
        // the next fetch writes to them.
        if (widened && mysql_stmt_bind_result(stmt, state_->binds.data()) != 0) {
            error_ = state_->failure();
            return false;
        }
    }
    for (State::Field& f : state_->fields)
        if (!f.isNull && f.form != FieldForm::Bytes)
            state_->makeText(f);
    return true;
}

const char* BinaryResultRows::data(int column) const
{
    const State::Field& f = state_->fields[size_t(column)];
    if (f.isNull)
        return nullptr;
    return f.form == FieldForm::Bytes ? f.bytes.data() : f.text.data();
}

qsizetype BinaryResultRows::size(int column) const
{
    // For a NULL the size means nothing, since makeText skipped the field and textSize is left
    // from an earlier row. Test data() for nullptr first.
    const State::Field& f = state_->fields[size_t(column)];
    // The room may be wider than the value and hold the tail of an earlier row, so the length
    // comes from the fetch and not from the vector.
    return f.form == FieldForm::Bytes ? qsizetype(f.length) : f.textSize;
}

}  // namespace corvane
