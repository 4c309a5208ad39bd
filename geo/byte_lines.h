#pragma once
// The lines of a downloaded text (a photo list, a place search's answer)
// and the text between two tags in one of them.
#include <QByteArray>
#include <QList>

namespace corvane {

// The lines of the bytes without their CR and LF ends; the empty piece
// after a final LF is no line.
QList<QByteArray> byteLines(const QByteArray& bytes);
// The text of `line` between the first `open` and the first `close` after
// it (the tags compared in lower case); false when either is missing.
bool textBetween(const QByteArray& line, const char* open, const char* close, QByteArray& out);

}  // namespace corvane
