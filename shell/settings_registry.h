#pragma once
// Registry helpers of the settings store, over the key store that stands in
// for the registry (platform/key_store.h). Key paths are given as the
// registry writes them: a hive name ("HKEY_LOCAL_MACHINE") and a path below
// it ("SOFTWARE\Corvane").
#include <QChar>
#include <QString>

namespace corvane {

class KeyStore;

inline constexpr char kLocalMachineHive[] = "HKEY_LOCAL_MACHINE";

// The string value `name` of key `keyPath` under `hive`; empty text when the
// key or the value is missing.
QString RegQueryStr(const KeyStore& store, const QString& hive, const QString& keyPath,
                    const QString& name);

// Deletes the key named by the part of `path` after its last backslash from
// the key named by the part before it (with its values and subkeys). True
// when a key was deleted; false when the path holds no backslash, names no
// key after its last backslash, the key is missing or the store cannot be
// written. A database's key is deleted this way whenever that database is
// created, restored or replaced: "SOFTWARE\Corvane\" + the database name.
bool RegDelKey(KeyStore& store, const QString& hive, const QString& path);

// The 1-based position of the last `c` in `text`; 0 when there is none.
int LastPos(QChar c, const QString& text);

}  // namespace corvane
