#pragma once
// Hook members listed for the whole-program check. A struct of hook members
// that the program fills when it is wired together lists each member once:
//
//   template <class Visit>
//   void forEachHook(Visit&& visit) const
//   {
//       visit("ping", bool(ping), HookUse::HasDefault);
//       visit("refresh_all", bool(refresh_all), HookUse::Needed);
//   }
//
// Needed: the program calls it and an unset one loses a step the user
// would see. HasDefault: an unset one does what the member's comment says
// (tests put in a fake). The wired program reports every unset Needed
// member as a gap, so a hook added without its wiring fails the check.
#include <QString>
#include <QStringList>

namespace corvane {

enum class HookUse { Needed, HasDefault };

// The Needed members of `hooks` that are unset, as "<owner>.<member>".
template <class Hooks>
QStringList unsetHooks(const Hooks& hooks, const QString& owner)
{
    QStringList out;
    hooks.forEachHook([&](const char* name, bool set, HookUse use) {
        if (!set && use == HookUse::Needed)
            out << owner + QLatin1Char('.') + QLatin1String(name);
    });
    return out;
}

}  // namespace corvane
