#pragma once
// The updater travels inside the program as a zip archive among its
// resources. Handing over to it: the archive is unpacked into the data root
// (the updater replaces the program's files from there) and the updater is
// started there, without waiting for it, with "beta" for the beta version.
#include <QByteArray>
#include <QString>

#include <functional>

namespace corvane {

// The command line that starts the updater in `dataRoot` (which ends in a
// slash): the updater's path in double quotes, then " beta" for the beta.
QString updaterCommandLine(const QString& dataRoot, bool beta);

// Writes the entry "updater" of the zip archive `packed` into `dataRoot`,
// replacing one that is there, and marks it executable. False with *error
// when the archive is empty (the program carries none), damaged or lacks
// the entry, or the file cannot be written.
bool unpackUpdater(const QByteArray& packed, const QString& dataRoot, QString* error);

// Unpacks the updater and runs `launch` on its command line (by default the
// program is started detached). False with *error when either step fails.
bool startUpdater(const QByteArray& packed, const QString& dataRoot, bool beta,
                  const std::function<bool(const QString&)>& launch, QString* error);

}  // namespace corvane
