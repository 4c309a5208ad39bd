#pragma once
// Writing the bookmarks table from the editor: group rows, new bookmarks,
// edits, renames and deletes. Rows are chosen by id; group paths are
// compared byte for byte in the table's code page (the column's collation
// ignores case, and two groups a and A are two groups in the tree), and a
// prefix is compared with LEFT(), never LIKE, so "_" and "%" in a name
// are plain characters. Every value is bound; names are stored as typed.
#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QtGlobal>

class QSqlQuery;

namespace corvane {

// A photo may have at most this many bytes.
inline constexpr qint64 kMaxPhotoBytes = 500000;
// The text that refuses a larger photo file.
QString photoTooLargeText(const QString& fileName, qint64 size);

// A group name typed by the user: not empty, and without "|", which
// would split it into nested groups.
bool validGroupName(const QString& name);
// The name of a road sign: "gr" + group + "sg" + sign, two digits each.
QString signName(int group, int sign);
// The name of a web camera row: "[cam]" + its display name.
QString cameraRowName(const QString& name);
// The path of a group under `parentPath` (empty: the top level).
QString childPath(const QString& parentPath, const QString& name);
// The SQL condition that selects the rows of a group and of every group
// below it, compared exactly; bindBranch adds its three values.
QString branchCondition(const QString& column);
void bindBranch(QSqlQuery& q, const QString& path);
// The SQL condition (one placeholder) of a column equal to a text exactly.
QString exactCondition(const QString& column);

// True when some row has exactly this group path.
bool groupExists(QSqlDatabase db, const QString& path, QString* error = nullptr);

// A new row of the table.
struct BookmarkRecord {
    QString group;
    QString name;
    double lon = 255;
    double lat = 255;
    qint32 level = 255;
    QString comment;
    QByteArray photo;
    bool checked = false;
    qint32 radius = 100;
};
// A group row for `path`: empty name, lon, lat and level 255.
BookmarkRecord groupRecord(const QString& path, bool checked = false);
// Inserts the row and returns its id; -1 with *error on failure.
qint64 insertBookmarkRow(QSqlDatabase db, const BookmarkRecord& row, QString* error = nullptr);

// One bookmark's editable values, read by id.
struct BookmarkEditValues {
    QString name;
    QString comment;
    qint32 radius = 100;
    QByteArray photo;
};
bool readEditValues(QSqlDatabase db, qint64 id, BookmarkEditValues* out, QString* error = nullptr);
// Writes name, comment and radius of the row with that id, and the photo
// when one is given (a new photo chosen in the editor).
bool updateBookmarkRow(QSqlDatabase db, qint64 id, const QString& name, const QString& comment, qint32 radius,
                       const QByteArray* photo, QString* error = nullptr);

// Renames a group: every row whose path is `oldPath` or begins with
// `oldPath` + "|" gets that prefix replaced by `newPath`, in one
// statement. Returns the rows changed, -1 on failure.
int renameGroupRows(QSqlDatabase db, const QString& oldPath, const QString& newPath, QString* error = nullptr);
// Deletes one row by id.
bool deleteBookmarkRow(QSqlDatabase db, qint64 id, QString* error = nullptr);
// Deletes the rows of a group and of every group below it.
int deleteGroupRows(QSqlDatabase db, const QString& path, QString* error = nullptr);

}  // namespace corvane
