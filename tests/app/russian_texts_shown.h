#pragma once
// Reads every text a window shows straight from its widgets and lists those
// still in Russian: what a language switch has missed.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QStringList>
#include <QTabBar>
#include <QWidget>

namespace corvane::test {

// Every text a window shows that is still Russian: captions, hints, status
// tips, prompts, items, tabs and column headers of the window and of all its
// controls and actions, read straight from the widgets.
inline QStringList russianTextsShown(QWidget* window)
{
    static const QRegularExpression cyrillic(QStringLiteral("[\u0400-\u04FF]"));
    QStringList out;
    const QString section = window->objectName();
    auto check = [&](QObject* o, const QString& what, const QString& text) {
        if (text.contains(cyrillic))
            out.append(section + u'.' + o->objectName() + u'.' + what + u'=' + text);
    };
    QList<QObject*> all = window->findChildren<QObject*>();
    all.prepend(window);
    for (QObject* o : all) {
        if (auto* a = qobject_cast<QAction*>(o)) {
            check(o, QStringLiteral("text"), a->text());
            check(o, QStringLiteral("toolTip"), a->toolTip());
            check(o, QStringLiteral("statusTip"), a->statusTip());
            continue;
        }
        auto* w = qobject_cast<QWidget*>(o);
        if (!w)
            continue;
        // A dialog parented to this window is checked as a window of its own.
        if (w != window && w->isWindow() && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog))
            continue;
        if (w == window || w->isWindow() || qobject_cast<QDockWidget*>(w))
            check(o, QStringLiteral("windowTitle"), w->windowTitle());
        check(o, QStringLiteral("toolTip"), w->toolTip());
        check(o, QStringLiteral("statusTip"), w->statusTip());
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            check(o, QStringLiteral("text"), b->text());
        if (auto* l = qobject_cast<QLabel*>(w))
            check(o, QStringLiteral("text"), l->text());
        if (auto* g = qobject_cast<QGroupBox*>(w))
            check(o, QStringLiteral("title"), g->title());
        if (auto* m = qobject_cast<QMenu*>(w))
            check(o, QStringLiteral("title"), m->title());
        if (auto* e = qobject_cast<QLineEdit*>(w))
            check(o, QStringLiteral("placeholderText"), e->placeholderText());
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            check(o, QStringLiteral("placeholderText"), c->placeholderText());
            for (int i = 0; i < c->count(); ++i)
                check(o, QStringLiteral("item"), c->itemText(i));
        }
        if (auto* t = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < t->count(); ++i) {
                check(t->parent() ? t->parent() : o, QStringLiteral("tab"), t->tabText(i));
                check(t->parent() ? t->parent() : o, QStringLiteral("tabToolTip"), t->tabToolTip(i));
            }
        if (auto* v = qobject_cast<QAbstractItemView*>(w))
            if (QAbstractItemModel* m = v->model())
                for (int i = 0; i < m->columnCount(); ++i)
                    check(o, QStringLiteral("header"), m->headerData(i, Qt::Horizontal).toString());
    }
    return out;
}

}  // namespace corvane::test
