/*
 * Carries the seven connection values between the program's settings, the params file and the
 * registry. parseParamsFile looks at the first line and hands the bytes to the line-by-line reader
 * or to the one that deciphers the file as a whole; readRegistryConnection is the third way in.
 * All three start from the caller's defaults, set values by index through assign, and list what
 * they could not read instead of failing. On the way out, writeParamsFile saves the bytes that
 * paramsFileBytes builds.
 */
#include "shell/params_file.h"

#include "platform/key_store.h"
#include "shell/cp1251.h"
#include "shell/legacy_cipher.h"
#include "shell/numtext.h"
#include "shell/settings.h"
#include "shell/settings_codec.h"
#include "shell/settings_values.h"

#include <QFile>
#include <QSaveFile>

#include <array>

namespace corvane {
namespace {

// Index 0..6 means the same value in the labels, textValue, the registry names and the written
// lines, so a change of order has to be made in all of them.
constexpr int kValueCount = 7;

// What each value is called in the lines of the status log.
const std::array<const char*, kValueCount> kValueLabels = {
    "сервер", "пользователь", "пароль", "порт", "база данных", "последний пользователь",
    "встроенный сервер"};

// The pointer leads into v itself. Index 6, the embedded flag, has no text field and gives null,
// which tells assign to parse a boolean.
QString* textValue(ConnectionValues& v, int i)
{
    switch (i) {
    case 0: return &v.host;
    case 1: return &v.user;
    case 2: return &v.password;
    case 3: return &v.port;
    case 4: return &v.name;
    case 5: return &v.lastUser;
    default: return nullptr;
    }
}


// Sets value i from its plain text; false when the boolean does not read.
bool assign(ConnectionValues& v, int i, const QString& text)
{
    if (QString* t = textValue(v, i)) {
        *t = text;
        return true;
    }
    bool ok = false;
    const bool b = parseSettingBool(text, &ok);
    // An unreadable flag leaves v.embedded alone, so the default already in it survives.
    if (ok)
        v.embedded = b;
    return ok;
}

QList<QByteArray> splitLines(const QByteArray& bytes)
{
    // Splitting gives at least one piece even for empty input, which is what lets parseParamsFile
    // call first() unchecked.
    QList<QByteArray> lines = bytes.split('\n');
    for (QByteArray& l : lines) {
        // The CR is optional, so lines ended by a bare LF read the same.
        if (l.endsWith('\r'))
            l.chop(1);
    }
    return lines;
}

QString problem(int i, const char* what)
{
    return QStringLiteral("params.cip: %1 (строка %2) %3")
        .arg(QString::fromUtf8(kValueLabels[i]))
        .arg(i + 2)
        .arg(QString::fromUtf8(what));
}

void readCurrent(const QList<QByteArray>& lines, ParamsRead& r)
{
    for (int i = 0; i < kValueCount; ++i) {
        // The empty piece after the last CR LF counts as a line here. A file that ends after the
        // host has three pieces, so index 1 gets the empty one to decode and indexes 2 to 6 are
        // reported missing.
        if (i + 1 >= lines.size()) {
            r.problems << problem(i, "отсутствует");
            continue;
        }
        const QString line = QString::fromLatin1(lines.at(i + 1)).trimmed();
        const std::optional<QString> value = decodeValue(line);
        if (!value || !assign(r.values, i, *value))
            r.problems << problem(i, "не читается");
    }
}

bool plainLine(const QByteArray& line)
{
    // A control character other than a tab is taken as a sign that the deciphering failed. The
    // cast matters where char is signed: Cyrillic cp1251 bytes would otherwise be negative and be
    // refused.
    for (char c : line) {
        if (quint8(c) < 0x20 && c != '\t')
            return false;
    }
    return true;
}

void readLegacy(const QByteArray& bytes, const ConnectionValues& defaults, ParamsRead& r)
{
    static const LegacyCipher cipher;  // keyed once with the file key
    const QByteArray plain = cipher.decipher(bytes);
    const QByteArray marker(kLegacyDefaultsMarker, 8);
    if (plain.startsWith(marker)) {
        r.source = ParamsRead::Source::LegacyDefaults;
        return;
    }
    r.source = ParamsRead::Source::LegacyFile;
    const QList<QByteArray> lines = splitLines(plain);
    // The lines go into a copy, so a failure at the fifth does not leave four stored values mixed
    // with three defaults. Lines after the seventh are ignored.
    ConnectionValues v = defaults;
    bool readable = lines.size() >= kValueCount;
    for (int i = 0; readable && i < kValueCount; ++i)
        readable = plainLine(lines.at(i)) && assign(v, i, fromCp1251(lines.at(i)));
    if (readable)
        r.values = v;
    else
        r.problems << QStringLiteral(
            "params.cip прежнего формата не расшифровывается; взяты параметры подключения по "
            "умолчанию");
}

}  // namespace

ConnectionValues defaultConnectionValues(bool mysqlServerRunning)
{
    ConnectionValues v = connectionValues(Settings{});
    v.embedded = !mysqlServerRunning;
    return v;
}

ConnectionValues connectionValues(const Settings& s)
{
    // The initialisers are positional and must follow the field order of ConnectionValues.
    return {s.dbHost, s.dbUser, s.dbPassword, QString::number(s.dbPort),
            s.dbName, s.lastUser, s.useEmbeddedServer};
}

void applyConnectionValues(Settings& s, const ConnectionValues& v, bool* portReplaced)
{
    s.dbHost = v.host;
    s.dbUser = v.user;
    s.dbPassword = v.password;
    bool ok = false;
    const qint64 port = parseInt(v.port, &ok);
    // The range is checked on the 64-bit number before it is narrowed to int. "70000", "0" and
    // "abc" all end as 3306 with *portReplaced true; an accepted port sets it to false.
    ok = ok && port >= 1 && port <= 65535;
    s.dbPort = ok ? int(port) : 3306;
    if (portReplaced)
        *portReplaced = !ok;
    s.dbName = v.name;
    s.lastUser = v.lastUser;
    s.useEmbeddedServer = v.embedded;
}

QByteArray paramsFileBytes(const ConnectionValues& v)
{
    QByteArray out = QByteArray(kParamsFileMarker) + "\r\n";
    for (const QString* t : {&v.host, &v.user, &v.password, &v.port, &v.name, &v.lastUser})
        out += encodeValue(*t).toLatin1() + "\r\n";
    out += encodeValue(BoolText(v.embedded)).toLatin1() + "\r\n";
    return out;
}

bool writeParamsFile(const QString& path, const ConnectionValues& values, QString* error)
{
    // The file holds the server password (scrambled, not encrypted): only
    // the owner may read it. QSaveFile keeps the mode of the file it replaces,
    // so an older file readable by all is narrowed here as well.
    QSaveFile f(path);
    const bool opened = f.open(QIODevice::WriteOnly);
    if (opened)
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The conditions run in order, so nothing is written after a failed open. Only commit puts the
    // new file in place; leaving without it discards the temporary one.
    if (!opened || f.write(paramsFileBytes(values)) < 0 || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

bool narrowParamsFileMode(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.exists())
        return true;
    constexpr QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                                | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                                | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions now = f.permissions();
    // With mode 0644 the group and other read bits are found and the mode becomes 0600; a file
    // already at 0600 is not touched. The owner's own bits stay as they were.
    if (!(now & others))
        return true;
    if (f.setPermissions(now & ~others))
        return true;
    if (error)
        *error = f.errorString();
    return false;
}

ParamsRead parseParamsFile(const QByteArray& bytes, const ConnectionValues& defaults)
{
    ParamsRead r;
    r.values = defaults;
    const QList<QByteArray> lines = splitLines(bytes);
    // The match is exact once the CR is cut, so anything else, even an empty file, goes to the
    // older reader. That one gets the raw bytes, because enciphered data may hold an LF anywhere.
    if (lines.first() == kParamsFileMarker) {
        r.source = ParamsRead::Source::File;
        readCurrent(lines, r);
    } else {
        readLegacy(bytes, defaults, r);
    }
    return r;
}

QStringList registryValueNames()
{
    return {QStringLiteral("host_name"), QStringLiteral("host_user"),
            QStringLiteral("host_password"), QStringLiteral("host_port"),
            QStringLiteral("base_name"), QStringLiteral("last_user"),
            QStringLiteral("EmbedMysql")};
}

ParamsRead readRegistryConnection(const KeyStore& store, const ConnectionValues& defaults)
{
    ParamsRead r;
    r.source = ParamsRead::Source::Registry;
    r.values = defaults;
    const QStringList names = registryValueNames();
    for (int i = 0; i < kValueCount; ++i) {
        bool present = false;
        const QString raw = store.readString(QString::fromLatin1(kParamsRegistryKey), names[i],
                                             &present);
        // An absent or empty value keeps its default silently; only one that is there and does not
        // decode is reported.
        if (!present || raw.isEmpty())
            continue;
        const std::optional<QByteArray> bytes = registryBytes(raw);
        const std::optional<QString> value = bytes ? unscrambleValue(*bytes) : std::nullopt;
        if (!value || !assign(r.values, i, *value))
            r.problems << QStringLiteral("Реестр: значение %1 не читается").arg(names[i]);
    }
    return r;
}

std::optional<QByteArray> registryBytes(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        // Scrambled data may hold the byte 0x98, which has no cp1251 character, so U+0098 stands
        // for it and is handled before the table is asked.
        const int b = c.unicode() == 0x98 ? 0x98 : cp1251Byte(c);
        if (b < 0)
            return std::nullopt;
        out.append(char(b));
    }
    return out;
}

QString registryText(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    // The cast is needed for the comparison: as a signed char the byte 0x98 is -104 and would
    // never match.
    for (char b : bytes)
        out += quint8(b) == 0x98 ? QChar(0x98) : cp1251Char(quint8(b));
    return out;
}

}  // namespace corvane
