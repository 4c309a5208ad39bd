/*
 * Reads string values and deletes keys in the key store, joining hive and path into one full path
 * for each call.
 */
#include "shell/settings_registry.h"

#include "platform/key_store.h"

namespace corvane {
namespace {

QString fullPath(const QString& hive, const QString& path)
{
    return hive + QLatin1Char('\\') + path;
}

}  // namespace

QString RegQueryStr(const KeyStore& store, const QString& hive, const QString& keyPath,
                    const QString& name)
{
    bool present = false;
    const QString value = store.readString(fullPath(hive, keyPath), name, &present);
    return present ? value : QString();
}

bool RegDelKey(KeyStore& store, const QString& hive, const QString& path)
{
    const int at = LastPos(QLatin1Char('\\'), path);
    if (at == 0)
        return false;
    // For "SOFTWARE\Corvane\shop" LastPos gives 17, so the parent is the first 16 characters,
    // "SOFTWARE\Corvane", and the subkey starts at index 17, "shop".
    const QString parent = path.left(at - 1);
    const QString subkey = path.mid(at);
    // An empty name would take the parent itself with it.
    if (subkey.isEmpty() || parent.isEmpty())
        return false;
    return store.deleteKey(fullPath(hive, parent + QLatin1Char('\\') + subkey));
}

int LastPos(QChar c, const QString& text)
{
    return int(text.lastIndexOf(c)) + 1;
}

}  // namespace corvane
