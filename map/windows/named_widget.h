#pragma once
// A widget made with its object name, which the window state, the
// translation and the tests find it by.
#include <QString>
#include <QWidget>

#include <utility>

namespace corvane {

template <typename W, typename... Args>
W* named(QWidget* parent, const char* name, Args&&... args)
{
    auto* w = new W(std::forward<Args>(args)..., parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

}  // namespace corvane
