#pragma once
// The SQL table file: the rows of a table as cp1251 text, one
// "INSERT INTO t (c1, c2) VALUES (v1, v2);" per line, lines ended by CR LF.
// A table export leaves the id column out (the rows get new ids where they
// are loaded); a database backup keeps it. Values are written by the kind of
// their column so that they come back unchanged:
//   text           'it''s', with \ as \\ and NUL, CR, LF as \0, \r, \n; a text
//                  with a character cp1251 cannot hold (or the one byte it
//                  leaves unassigned) as its stored bytes in hex with their
//                  character set: _utf8mb4 0xF09F9880
//   integer        -12
//   boolean        True / False (tinyint(1); any other number as it is)
//   float, double  the shortest text that reads back as the same value
//   date           '2012-3-5'; time '10:05:03'; date and time '2012-3-5 10:05:03'
//   binary         0x0A1B; '' when empty
//   other kinds    their text, quoted as text; in hex when it is not ASCII
// NULL is written NULL. A value that cannot be written so that it comes back
// unchanged ends the writing with an error.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <QtGlobal>

#include <functional>

class QIODevice;
class QSqlDatabase;

namespace corvane {

enum class SqlColumnKind { Text, Integer, Boolean, Float, Date, Time, DateTime, Binary, Other };

struct SqlColumn {
    QString name;
    SqlColumnKind kind = SqlColumnKind::Other;
    bool single = false;  // a single-precision FLOAT
    QByteArray charset;   // of a text column ("cp1251", "utf8mb4"); empty for others
};

// The kind of a column from its INFORMATION_SCHEMA DATA_TYPE and COLUMN_TYPE
// ("tinyint", "tinyint(1)").
SqlColumnKind sqlColumnKind(const QString& dataType, const QString& columnType);

// The columns of `table` in the default database of `db`, in table order.
// False with *error when the table has none or cannot be read.
bool readTableColumns(QSqlDatabase& db, const QString& table, QVector<SqlColumn>* columns,
                      QString* error = nullptr);

// Appends one value as it goes into a line (cp1251 bytes) to `out`: `data`
// is the value (nullptr for NULL): a text of a column with a character set
// is its stored bytes in that set; binary values are their bytes; dates and
// times are the server's text ("2012-03-05", "10:05:03", "2012-03-05
// 10:05:03"), floats the text of a double, other values the server's text.
// False when the value cannot be written so that it reads back the same
// (NULL is appended then).
bool appendSqlValue(QByteArray& out, const char* data, qsizetype size, const SqlColumn& column);

// A table or column name as it goes into a line: bare when it is a plain
// identifier, else in backquotes.
QByteArray sqlNameText(const QString& name);

// "bookmarks" -> "bookmarks.sql"; a name that ends in ".sql" in any case stays.
QString withSqlExtension(const QString& path);

// Texts of the file dialogs that choose such a file.
inline constexpr char kSaveSqlTitle[] = "Сохранение SQL-файла";
inline constexpr char kOpenSqlTitle[] = "Выберите SQL-файл";
inline constexpr char kSqlFilter[] = "SQL-файлы (*.sql)";

// Rows done so far; false stops the work (the program is closing).
using RowProgress = std::function<bool(qint64 rowsDone)>;

// How often the progress is told.
inline constexpr int kProgressRows = 500;

struct TableExportResult {
    bool ok = false;
    bool stopped = false;  // the progress asked to stop
    qint64 rows = 0;
    QString error;
};

// Rows of `table` (in the default database of `db`), read in pages by id so
// that no more than one page is held in memory. Used for the progress total.
qint64 countTableRows(QSqlDatabase& db, const QString& table, QString* error = nullptr);

// Writes one line per row of `table` to `out`, the column `id` left out
// unless `withId`. The lines follow the ids; when `out` is a file, a table
// may first be read as it lies and its lines written while the ids rise,
// and on a row out of order the file is cut back to where the table began
// and the table read again in id order.
TableExportResult writeTableLines(QSqlDatabase& db, const QString& table, bool withId, QIODevice& out,
                                  const RowProgress& progress = {});

// How writeTableLines writes: with the id column or not, the table name the
// lines carry (default: the table read), the columns the rows go in order of
// (then id; default: by id) and the rows per page read.
struct TableLineOptions {
    bool withId = false;
    QString lineTable;
    QStringList orderBy;
    int pageRows = 0;
};

TableExportResult writeTableLines(QSqlDatabase& db, const QString& table, const TableLineOptions& options,
                                  QIODevice& out, const RowProgress& progress = {});

}  // namespace corvane
