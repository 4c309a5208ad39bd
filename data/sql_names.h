#pragma once
// Names that go into SQL text as identifiers (databases, tables, columns).
// Values never do: they are bound or pass through sqlQuote.
#include <QString>
#include <QtGlobal>

namespace corvane {

// `name` in backquotes with every backquote doubled: safe for any name.
QString quoteIdentifier(const QString& name);

// True for names of letters, digits and '_' only, which the program's own
// table and column names are.
bool isPlainIdentifier(const QString& name);

// "sgps_coords" + the object's id in decimal: the message table of one object
// in data-source mode 6. Built from the integer only.
QString perObjectTable(qint32 idObj);

}  // namespace corvane
