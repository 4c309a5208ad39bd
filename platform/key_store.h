#pragma once
// Stand-in for the registry: keys such as "HKEY_LOCAL_MACHINE\SOFTWARE\Corvane"
// holding named string values, kept in a small text file (appDir() +
// "registry.ini" unless another file is given):
//
//   ; comment
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Corvane]
//   "host"="192.168.0.10"
//   port=3306
//
// A section is one key named by its full path; a parent key exists while any
// key below it does. Names and values may be written bare (trimmed) or in
// double quotes, where \\, \" and \n are escapes. Key paths accept '\' or '/'
// and, like the registry, key and value names compare without regard to case.
// The file is read on every call, so changes by other processes show at once;
// writes keep the lines they do not change (comments included) and replace
// the file in one step.
#include <QString>

namespace corvane {

class KeyStore {
public:
    static QString defaultFilePath();  // appDir() + "registry.ini"

    explicit KeyStore(QString filePath = defaultFilePath());

    QString filePath() const { return m_path; }

    bool keyExists(const QString& path) const;

    // The value `name` of key `path`; *ok tells whether it exists.
    QString readString(const QString& path, const QString& name, bool* ok = nullptr) const;

    // Removes the key with its subkeys and values. False (with *error) when the
    // key does not exist or the file cannot be written.
    bool deleteKey(const QString& path, QString* error = nullptr);

    // Sets (creates) a value; used by tests and set-up, the program only reads.
    bool writeString(const QString& path, const QString& name, const QString& value, QString* error = nullptr);

private:
    QString m_path;
};

}  // namespace corvane
