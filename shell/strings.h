#pragma once
// Small text helpers and the one quoting helper for SQL string values.
#include <QString>

namespace corvane {

// Removes character entities ("&amp;", "&#160;"...): while the text holds an
// "&", the first "&" through the first ";" is deleted. When there is no ";"
// or the first "&" does not come before the first ";", the input is
// returned unchanged as a whole.
QString cut(const QString& s);
// Every apostrophe becomes a double quote; the length stays.
QString replace_quot(const QString& s);
// Every CR and LF becomes a blank; the length stays.
QString replace_cr(const QString& s);

// The value as a MySQL string literal in double quotes, every character
// that could end or bend the literal escaped: backslash, both quotes, NUL,
// LF, CR and Ctrl-Z (\\ \' \" \0 \n \r \Z). The server's backslash escapes
// are on (sql_mode without NO_BACKSLASH_ESCAPES). The only way text values
// enter an SQL text that is not bound.
QString sqlQuote(const QString& value);

}  // namespace corvane
