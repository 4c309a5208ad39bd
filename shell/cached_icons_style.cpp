#include "shell/cached_icons_style.h"

#include "shell/deferred_icon_engine.h"

#include <QPointer>

namespace corvane {

CachedIconsStyle::CachedIconsStyle(QStyle* base) : QProxyStyle(base) {}

QIcon CachedIconsStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    // An option can carry a direction or a state that changes the icon:
    // those calls are not kept.
    if (option)
        return QProxyStyle::standardIcon(icon, option, widget);
    const auto it = icons_.constFind(int(icon));
    if (it != icons_.constEnd())
        return *it;
    // Made when first drawn: most of the icons of the windows made at
    // start-up are on pages no one has opened yet.
    const QPointer<const CachedIconsStyle> self(this);
    const QIcon deferred(new DeferredIconEngine([self, icon] {
        return self ? self->QProxyStyle::standardIcon(icon, nullptr, nullptr) : QIcon();
    }));
    icons_.insert(int(icon), deferred);
    return deferred;
}

}  // namespace corvane
