#pragma once
// The lines of a downloaded text (a photo list, a place search's answer).
#include <QByteArray>
#include <QList>

namespace corvane {

// The lines of the bytes without their CR and LF ends; the empty piece
// after a final LF is no line.
QList<QByteArray> byteLines(const QByteArray& bytes);

}  // namespace corvane
