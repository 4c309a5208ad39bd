/*
 * Converts single settings to and from text by visiting the member pointer held in the catalogue
 * entry, so the field's C++ type picks the conversion. Parsing goes into a local first and the
 * field is assigned only on success, which is why a refused text leaves the old value.
 */
#include "shell/settings_values.h"

#include "shell/numtext.h"

#include <limits>

namespace corvane {
namespace {

// Merges the lambdas into one visitor. An exact pointer type beats the generic lambda, so only the
// remaining member types are handled as integers.
template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

// Always returns false, so a caller can report and fail in one expression; success never clears
// *error.
bool fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

template <class T>
bool readInteger(const QString& text, T* out, QString* error)
{
    bool ok = false;
    const qint64 v = parseInt(text, &ok);
    if (!ok)
        return fail(error, QStringLiteral("\"%1\" не целое число").arg(text));
    // For a 32-bit int, 3000000000 parses as qint64 but exceeds 2147483647, so it is refused here
    // instead of being changed by the cast.
    if (v < qint64(std::numeric_limits<T>::min()) || v > qint64(std::numeric_limits<T>::max()))
        return fail(error, QStringLiteral("%1 вне допустимого диапазона").arg(v));
    *out = T(v);
    return true;
}

}  // namespace

bool parseSettingBool(const QString& text, bool* ok)
{
    *ok = true;
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    // parseInt overwrites *ok: "2" gives true, "0" gives a valid false, and "yes" gives false with
    // *ok false.
    const qint64 n = parseInt(t, ok);
    return *ok && n != 0;
}

QString settingText(const Settings& settings, const SettingEntry& entry)
{
    return std::visit(
        Overloaded{
            [&](QString Settings::*m) { return settings.*m; },
            [&](bool Settings::*m) {
                return BoolText(settings.*m);
            },
            [&](double Settings::*m) { return NumText(settings.*m); },
            [&](auto m) { return QString::number(settings.*m); },
        },
        entry.member);
}

bool setSettingText(Settings& settings, const SettingEntry& entry, const QString& text,
                    QString* error)
{
    return std::visit(
        Overloaded{
            [&](QString Settings::*m) {
                // Every text fits, an empty one included.
                settings.*m = text;
                return true;
            },
            [&](bool Settings::*m) {
                bool ok = false;
                const bool v = parseSettingBool(text, &ok);
                if (!ok)
                    return fail(error, QStringLiteral("\"%1\" не логическое значение").arg(text));
                settings.*m = v;
                return true;
            },
            [&](double Settings::*m) {
                bool ok = false;
                const double v = parseDouble(text, &ok);
                if (!ok)
                    return fail(error, QStringLiteral("\"%1\" не число").arg(text));
                settings.*m = v;
                return true;
            },
            [&](auto m) { return readInteger(text, &(settings.*m), error); },
        },
        entry.member);
}

}  // namespace corvane
