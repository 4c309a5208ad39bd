// The archived message lines as a hostile file could hold them: splitting,
// parsing, the id taken out and the readable text, on any bytes.
#include <QByteArray>
#include <QStringList>
#include <cstdint>

#include "data/archive_lines.h"
#include "monitor/archive_line_text.h"
#include "shell/cp1251.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace corvane;
    const QString line = fromCp1251(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList parts;
    ParseSQL(line, QStringLiteral(","), parts);
    ParseSQL(line, QStringLiteral(", "), parts);
    const QString stripped = stripArchiveId(line);
    ArchiveLine parsed;
    if (parseArchiveLine(stripped, &parsed) && parsed.values.size() != parsed.columns.size())
        __builtin_trap();
    archiveLineTable(line);
    ArchiveTextContext ctx;
    ctx.infoOnlineStatus = size % 2 == 1;
    ctx.speedInKmh = size % 3 == 1;
    decode_sql(line, ctx);
    decode_sql(stripped, ctx);
    return 0;
}
