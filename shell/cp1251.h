#pragma once
// The one Windows-1251 codec of the program. Files, blobs, wire packets and
// SQL scripts that other programs share are single-byte cp1251; inside the
// program all text is QString.
#include <QByteArray>
#include <QString>

namespace corvane {

// Characters with no cp1251 byte become '?'.
QByteArray toCp1251(const QString& text);
QString fromCp1251(const QByteArray& bytes);
QString fromCp1251(const char* data, qsizetype size);

// The cp1251 byte of one character, or -1 when it has none.
int cp1251Byte(QChar c);
QChar cp1251Char(unsigned char b);

}  // namespace corvane
