#pragma once
// The path field of the folder chooser (TfmSelectPath): the chosen folder,
// ended by a separator so that file names can be appended to it. A top
// folder that already ends with one ("/", "C:/") keeps it as it is.
#include <QString>

namespace corvane {

QString selectPathText(const QString& directory);

}  // namespace corvane
