#pragma once
// The text splitters of the device text packets.
#include <QString>
#include <QStringList>

namespace corvane {

// Splits at every ",": one element per comma plus one for the rest, so a
// text ending in "," has an empty last element and an empty text gives one
// empty element. `fields` is replaced.
void ParseTR(const QString& text, QStringList& fields);

// The same split at every CR LF pair; the pair belongs to no element.
void ParseSTR(const QString& text, QStringList& lines);

}  // namespace corvane
