#pragma once
// The connection file params.cip and its two fallbacks.
//
// params.cip, lines ended by CR LF:
//   v 2.0
//   host, user, password, port, database, last user, embedded server
//   ("True"/"False"), each scrambled and hexadecimal (settings_codec.h).
// An earlier format, enciphered as a whole (legacy_cipher.h), is read but
// never written; without params.cip the same seven values come from the
// registry key HKEY_LOCAL_MACHINE\SOFTWARE\Corvane, scrambled without the
// hexadecimal layer.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane {

class KeyStore;
struct Settings;

inline constexpr char kParamsFileName[] = "params.cip";
inline constexpr char kParamsFileMarker[] = "v 2.0";
inline constexpr char kParamsRegistryKey[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane";

// A params.cip larger than this is not read.
inline constexpr qint64 kMaxParamsFileSize = 64 * 1024;

// The seven connection values in their stored text form.
struct ConnectionValues {
    QString host;
    QString user;
    QString password;
    QString port;      // decimal text
    QString name;      // database name
    QString lastUser;  // index of the last logged-in user
    bool embedded = true;

    bool operator==(const ConnectionValues&) const = default;
};

// The values used when nothing is stored: "localhost", "root", the built-in
// password, "3306", "corvane", "0", and the embedded server unless a MySQL
// server process of the machine runs already.
ConnectionValues defaultConnectionValues(bool mysqlServerRunning);

ConnectionValues connectionValues(const Settings& settings);
// Copies the values into settings. A port that is not a decimal number in
// 1..65535 becomes 3306 (and *portReplaced is set).
void applyConnectionValues(Settings& settings, const ConnectionValues& values,
                           bool* portReplaced = nullptr);

// The bytes of a current params.cip: every value freshly scrambled.
QByteArray paramsFileBytes(const ConnectionValues& values);

// Writes params.cip through a temporary file renamed over the old one, so a
// failed write leaves the old file as it was.
bool writeParamsFile(const QString& path, const ConnectionValues& values, QString* error = nullptr);

// An existing params file that others may read or write (as older versions
// left it) becomes the owner's only. True when it is so now (or there is no
// file); false with *error when its mode could not be changed.
bool narrowParamsFileMode(const QString& path, QString* error = nullptr);

struct ParamsRead {
    enum class Source {
        File,            // a current params.cip
        LegacyFile,      // the earlier enciphered format
        LegacyDefaults,  // the earlier format asking for the defaults
        Registry,        // no params.cip: the registry values
    };
    Source source = Source::File;
    ConnectionValues values;
    // One text per value that could not be read; that value kept its default.
    QStringList problems;
};

// Reads the contents of a params.cip. Every value starts from `defaults`;
// a line that is missing or does not decode keeps its default and is named
// in problems. An earlier-format file that does not decipher into seven
// readable lines gives all seven defaults and one problem.
ParamsRead parseParamsFile(const QByteArray& bytes, const ConnectionValues& defaults);

// The registry fallback: each value present and not empty replaces its
// default; one that does not decode keeps it and is named in problems.
ParamsRead readRegistryConnection(const KeyStore& store, const ConnectionValues& defaults);

// Registry values are strings of the scrambled bytes read as cp1251 (0x98,
// which cp1251 leaves out, as U+0098). Empty optional for a character that
// has no byte.
std::optional<QByteArray> registryBytes(const QString& text);
QString registryText(const QByteArray& bytes);

// The registry value names, in the order of ConnectionValues.
QStringList registryValueNames();

}  // namespace corvane
