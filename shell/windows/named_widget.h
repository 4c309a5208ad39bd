#pragma once
// Windows build their controls in code; each control's objectName is its
// documented name, so tests and the window-state table find it.
#include <QLatin1String>

namespace corvane {

template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

}  // namespace corvane
