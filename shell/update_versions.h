#pragma once
// The versions the update check compares: a version text such as
// "1.0.31.10.2013" is two version numbers and the date of the version, and
// versions are compared by that date alone. The update server's version file
// holds the release's version text on its first line and the beta's on its
// second.
#include <QByteArray>
#include <QDate>
#include <QString>

namespace corvane {

// The host the update check asks and the updater downloads from; tests put
// their own server in its place.
inline constexpr char kUpdateBaseUrl[] = "https://update.corvane.ru";
// The files on it.
inline constexpr char kUpdateVersionPath[] = "/sf/version.txt";
inline constexpr char kUpdateReleasePath[] = "/sf/exe.zip";
inline constexpr char kUpdateBetaPath[] = "/sf/exe_beta.zip";
// The updater's swap journal, under the data root. The updater finishes or
// undoes a swap it finds there; the program refuses to start beside one.
inline constexpr char kUpdateSwapJournal[] = "update/swap.journal";

// The date of a version text: its last ten characters as "dd.mm.yyyy"
// (the version numbers before it may have one digit or more); an invalid
// date when they are not one.
QDate versionDate(const QString& versionText);

struct VersionFile {
    QString release;
    QString beta;
};

// The two lines of the version file (CR LF or LF, blanks around them
// dropped). False with *why when the answer is not a version file: not two
// lines that end in a date.
bool parseVersionFile(const QByteArray& body, VersionFile* out, QString* why);

// What the check says, in the program's own words.
QString noUpdatesText(const VersionFile& file);
QString releaseQuestion(const VersionFile& file, const QString& releaseUrl, const QString& ownVersion);
QString betaQuestion(const VersionFile& file, const QString& betaUrl, const QString& ownVersion);

}  // namespace corvane
