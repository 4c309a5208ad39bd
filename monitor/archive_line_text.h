#pragma once
// decode_sql: the readable line of one archived message ("Просмотреть
// файл" without "Показать как SQL-файл"). The values are taken by the
// names of the line's own column list, so archives of the shared table
// (date and time) and of per-object tables (mtime), old and current column
// orders, all read alike.
#include <QString>

namespace corvane {

class IntakeObjects;

struct ArchiveTextContext {
    double tzOffset = 0;  // days
    bool seasonalTime = false;
    bool speedInKmh = false;
    bool infoOnlineStatus = false;
    int coordFormat = 1;
    // The fuel conversions and input names of the device texts (none: raw values).
    const IntakeObjects* objects = nullptr;
};

// "" for a line without "VALUES (" or one that does not parse.
QString decode_sql(const QString& line, const ArchiveTextContext& context);

}  // namespace corvane
