#pragma once
// The data root: the program's own folder. Everything the program writes at
// run time lives under it.
#include <QString>
#include <QStringList>

namespace corvane {

// The data root with a trailing '/', created on first use. Chosen, in order:
// the folder set by setAppDir() (from "--home DIR"), $CORVANE_HOME,
// $XDG_DATA_HOME/corvane, ~/.local/share/corvane.
QString appDir();

// Overrides the data root for the rest of the run (tests, "--home").
void setAppDir(const QString& dir);

// Removes "--home DIR" (or "--home=DIR") from args and applies it.
// Returns false when "--home" has no folder after it.
bool takeHomeArgument(QStringList& args);

}  // namespace corvane
