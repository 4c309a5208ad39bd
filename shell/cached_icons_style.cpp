#include "shell/cached_icons_style.h"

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
    const QIcon made = QProxyStyle::standardIcon(icon, nullptr, widget);
    icons_.insert(int(icon), made);
    return made;
}

}  // namespace corvane
