#pragma once
// The save dialog the program asks a file's name with: a title, the kinds
// of file offered and the ending a name without one gets.
#include <QStringList>

class QWidget;

namespace corvane {

// The file chosen; empty when cancelled.
QString askSaveFileName(QWidget* parent, const QString& title, const QStringList& filters, const QString& suffix);

}  // namespace corvane
