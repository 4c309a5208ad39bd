/*
 * Captures the visible texts of a window as a list of places and rewrites them in another
 * language. A capture walks the window's object tree and stores, for each non-empty text it
 * handles, the object, a key such as "name.text", the Russian text and the text last shown.
 * apply() reads the text back, leaves it alone if the program has changed it, and otherwise writes
 * the translation found by key. Both captureNew() and restore() build on these same steps. The
 * Russian text stays as first captured, so the first capture has to run while the window still
 * shows Russian.
 */
#include "shell/language_windows.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include <cstring>

namespace corvane {
namespace {

// The tool tip Qt derives from an action's text when none was set.
QString derivedToolTip(const QAction* a)
{
    // Follows Qt's own rule so that the two can be compared: "&Open..." gives "Open".
    QString t = a->text();
    t.remove(QLatin1Char('&'));
    if (t.endsWith(QLatin1String("...")))
        t.chop(3);
    return t;
}

// The text of one of the properties this capture reads. The typed getters
// give what QObject::property gives, without looking the property up by
// name, which the start of the program did some tens of thousands of times.
QString propertyText(const QObject* o, const char* property)
{
    // Compares the characters, not the pointers, as equal literals need not share an address.
    const auto is = [property](const char* name) { return std::strcmp(property, name) == 0; };
    if (auto* w = qobject_cast<const QWidget*>(o)) {
        if (is("toolTip"))
            return w->toolTip();
        if (is("statusTip"))
            return w->statusTip();
        if (is("windowTitle"))
            return w->windowTitle();
        if (is("text")) {
            if (auto* b = qobject_cast<const QAbstractButton*>(w))
                return b->text();
            if (auto* l = qobject_cast<const QLabel*>(w))
                return l->text();
        } else if (is("title")) {
            if (auto* g = qobject_cast<const QGroupBox*>(w))
                return g->title();
            if (auto* m = qobject_cast<const QMenu*>(w))
                return m->title();
        } else if (is("placeholderText")) {
            if (auto* e = qobject_cast<const QLineEdit*>(w))
                return e->placeholderText();
            if (auto* c = qobject_cast<const QComboBox*>(w))
                return c->placeholderText();
        }
    } else if (auto* a = qobject_cast<const QAction*>(o)) {
        if (is("text"))
            return a->text();
        if (is("toolTip"))
            return a->toolTip();
        if (is("statusTip"))
            return a->statusTip();
    }
    // Reached by other objects and by widget types without a typed branch above; an unknown
    // property gives an empty text.
    return o->property(property).toString();
}

// Whether o sits inside another window (a dialog parented to this one):
// such texts belong to that window's own registration. Menus and floating
// tool panels are windows of their own kind but part of this one.
bool inOtherWindow(QObject* o, QWidget* window)
{
    // Climbs from the object to the captured window, which is itself not tested. A button in a
    // dialog parented to this window meets the dialog on the way and is left out, while a menu has
    // the type Qt::Popup and is passed over.
    for (QObject* p = o; p && p != window; p = p->parent()) {
        auto* w = qobject_cast<QWidget*>(p);
        if (!w || !w->isWindow())
            continue;
        const Qt::WindowType type = w->windowType();
        if (type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet)
            return true;
    }
    return false;
}

}  // namespace

WindowTexts::WindowTexts(QWidget* window) : window_(window)
{
    // Without a window the section name stays empty and no places are captured.
    if (!window)
        return;
    section_ = window->objectName();
    capture();
}

int WindowTexts::captureNew()
{
    if (!window_)
        return 0;
    const qsizetype before = places_.size();
    capture();
    return int(places_.size() - before);
}

void WindowTexts::capture()
{
    QWidget* window = window_;
    // A place already known (the same object and key) is never captured
    // twice: its Russian text stays the one first seen.
    known_.clear();
    // Rebuilt from living objects for each capture, because a place is identified by the object's
    // address. A new object may get the address of a deleted one, and with a stale entry its texts
    // would be taken as already known.
    for (const Slot& s : places_)
        if (s.object)
            known_.insert(placeId(s.object, s.key));
    // findChildren() does not return the window itself, so it is captured separately, under the
    // section name.
    captureObject(window, section_);
    const QList<QObject*> all = window->findChildren<QObject*>();
    for (QObject* o : all) {
        const QString name = o->objectName();
        // Names beginning with "qt_" belong to the inner parts of Qt's own widgets.
        if (name.startsWith(QLatin1String("qt_")) || inOtherWindow(o, window))
            continue;
        // The name becomes the first part of the key. Nameless objects get a key below if they are
        // a field's label or a menu's action; others are skipped.
        if (!name.isEmpty()) {
            captureObject(o, name);
            continue;
        }
        // A caption made for a field (a form row's label) is known by its field.
        if (auto* label = qobject_cast<QLabel*>(o))
            if (QWidget* buddy = label->buddy(); buddy && !buddy->objectName().isEmpty())
                addProperty(o, buddy->objectName() + QStringLiteral(".label"), "text");
        // An item added to a named menu is known by its place in that menu.
        if (auto* action = qobject_cast<QAction*>(o))
            if (auto* menu = qobject_cast<QWidget*>(action->parent()); menu && !menu->objectName().isEmpty())
                if (const qsizetype i = menu->actions().indexOf(action); i >= 0)
                    captureObject(o, QStringLiteral("%1.action[%2]").arg(menu->objectName()).arg(i));
    }
    // The set serves a single capture; its addresses may be out of date by the next one.
    known_.clear();
}

WindowTexts::PlaceId WindowTexts::placeId(const QObject* o, const QString& key)
{
    // The key is part of the identity since one object can hold many places, such as a combo box
    // with one per item.
    return {quintptr(o), key};
}

bool WindowTexts::add(const Slot& slot)
{
    const PlaceId id = placeId(slot.object, slot.key);
    if (known_.contains(id))
        return false;
    known_.insert(id);
    places_.append(slot);
    return true;
}

void WindowTexts::addProperty(QObject* o, const QString& name, const char* property)
{
    const QString text = propertyText(o, property);
    // An empty text makes no place. If the control has a text by a later capture, that text is
    // then taken as its Russian one.
    if (text.isEmpty())
        return;
    // The text goes in twice, as the Russian original and as the text now shown. An object named
    // btnOk gets the key "btnOk.text".
    add(Slot{o, Kind::Property, property, -1, name + u'.' + QLatin1String(property), text, text});
}

void WindowTexts::captureObject(QObject* o, const QString& name)
{
    // For texts held by position: item 2 of a combo box named cbMode gets the key
    // "cbMode.item[2]".
    auto addIndexed = [&](Kind kind, int index, const QString& keyPart, const QString& text) {
        if (text.isEmpty())
            return;
        add(Slot{o, kind, {}, index, QStringLiteral("%1.%2[%3]").arg(name, keyPart).arg(index), text, text});
    };

    if (auto* a = qobject_cast<QAction*>(o)) {
        addProperty(o, name, "text");
        // A derived tool tip follows the action's text by itself. Capturing it would turn it into
        // an explicit one that no longer does.
        if (a->toolTip() != derivedToolTip(a))
            addProperty(o, name, "toolTip");
        addProperty(o, name, "statusTip");
        return;
    }
    auto* w = qobject_cast<QWidget*>(o);
    if (!w)
        return;
    // Other child widgets do not display their window title, so it is not collected from them.
    if (w == window_ || qobject_cast<QDockWidget*>(w))
        addProperty(o, name, "windowTitle");
    if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w))
        addProperty(o, name, "text");
    if (qobject_cast<QGroupBox*>(w) || qobject_cast<QMenu*>(w))
        addProperty(o, name, "title");
    if (qobject_cast<QLineEdit*>(w))
        addProperty(o, name, "placeholderText");
    if (auto* cb = qobject_cast<QComboBox*>(w)) {
        // What a picker shows while nothing is chosen.
        addProperty(o, name, "placeholderText");
        for (int i = 0; i < cb->count(); ++i)
            addIndexed(Kind::ComboItem, i, QStringLiteral("item"), cb->itemText(i));
    }
    if (auto* tw = qobject_cast<QTabWidget*>(w)) {
        for (int i = 0; i < tw->count(); ++i) {
            addIndexed(Kind::Tab, i, QStringLiteral("tab"), tw->tabText(i));
            addIndexed(Kind::TabToolTip, i, QStringLiteral("tabToolTip"), tw->tabToolTip(i));
        }
    }
    if (auto* table = qobject_cast<QTableWidget*>(w)) {
        // Columns without a header item have no text to capture; a later capture picks them up
        // once they have one.
        for (int i = 0; i < table->columnCount(); ++i)
            if (QTableWidgetItem* item = table->horizontalHeaderItem(i))
                addIndexed(Kind::TableHeader, i, QStringLiteral("header"), item->text());
    }
    // A view over a model of its own takes part when it says so (its model
    // keeps the captions it is given through setHeaderData).
    if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->property(kModelHeaderProperty).toBool()) {
        if (QAbstractItemModel* m = view->model())
            for (int i = 0; i < m->columnCount(); ++i)
                addIndexed(Kind::ModelHeader, i, QStringLiteral("header"), m->headerData(i, Qt::Horizontal).toString());
    }
    if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
        if (QTreeWidgetItem* header = tree->headerItem())
            for (int i = 0; i < header->columnCount(); ++i)
                addIndexed(Kind::TreeHeader, i, QStringLiteral("header"), header->text(i));
    }
    addProperty(o, name, "toolTip");
    addProperty(o, name, "statusTip");
}

QList<QPair<QString, QString>> WindowTexts::texts() const
{
    QList<QPair<QString, QString>> out;
    QSet<QString> seen;
    for (const Slot& s : places_) {
        // Two objects with the same name share a key. Both keep their own place and are translated
        // alike, but the list gives the key once, with the Russian text captured first.
        if (seen.contains(s.key))
            continue;
        seen.insert(s.key);
        out.append({s.key, s.russian});
    }
    return out;
}

QString WindowTexts::read(const Slot& s) const
{
    QObject* o = s.object.data();
    if (!o)
        return {};
    // The casts below rest on the kind, which captureObject() sets after checking the object's
    // type. Indexes are checked again because items, tabs or columns may have been removed since;
    // a missing one reads as empty.
    switch (s.kind) {
    case Kind::Property:
        return o->property(s.property.constData()).toString();
    case Kind::ComboItem: {
        auto* cb = static_cast<QComboBox*>(o);
        return s.index < cb->count() ? cb->itemText(s.index) : QString();
    }
    case Kind::Tab: {
        auto* tw = static_cast<QTabWidget*>(o);
        return s.index < tw->count() ? tw->tabText(s.index) : QString();
    }
    case Kind::TabToolTip: {
        auto* tw = static_cast<QTabWidget*>(o);
        return s.index < tw->count() ? tw->tabToolTip(s.index) : QString();
    }
    case Kind::TableHeader: {
        auto* table = static_cast<QTableWidget*>(o);
        QTableWidgetItem* item =
            s.index < table->columnCount() ? table->horizontalHeaderItem(s.index) : nullptr;
        return item ? item->text() : QString();
    }
    case Kind::TreeHeader: {
        auto* tree = static_cast<QTreeWidget*>(o);
        QTreeWidgetItem* header = tree->headerItem();
        return header && s.index < header->columnCount() ? header->text(s.index) : QString();
    }
    case Kind::ModelHeader: {
        QAbstractItemModel* m = static_cast<QAbstractItemView*>(o)->model();
        return m && s.index < m->columnCount() ? m->headerData(s.index, Qt::Horizontal).toString() : QString();
    }
    }
    return {};
}

void WindowTexts::write(const Slot& s, const QString& text) const
{
    QObject* o = s.object.data();
    if (!o)
        return;
    // Relies on apply() having read the place just before. Captured texts are never empty, so a
    // removed item, which reads as empty, matches neither stored text and does not get here; hence
    // no index checks.
    switch (s.kind) {
    case Kind::Property:
        o->setProperty(s.property.constData(), text);
        break;
    case Kind::ComboItem:
        static_cast<QComboBox*>(o)->setItemText(s.index, text);
        break;
    case Kind::Tab:
        static_cast<QTabWidget*>(o)->setTabText(s.index, text);
        break;
    case Kind::TabToolTip:
        static_cast<QTabWidget*>(o)->setTabToolTip(s.index, text);
        break;
    case Kind::TableHeader:
        static_cast<QTableWidget*>(o)->horizontalHeaderItem(s.index)->setText(text);
        break;
    case Kind::TreeHeader:
        static_cast<QTreeWidget*>(o)->headerItem()->setText(s.index, text);
        break;
    case Kind::ModelHeader:
        if (QAbstractItemModel* m = static_cast<QAbstractItemView*>(o)->model())
            m->setHeaderData(s.index, Qt::Horizontal, text);
        break;
    }
}

void WindowTexts::apply(
    const std::function<QString(const QString& key, const QString& russian)>& translate)
{
    for (Slot& s : places_) {
        if (!s.object)
            continue;
        const QString now = read(s);
        // Gone (a removed item) or changed by the program since: leave it.
        if (now != s.shown && now != s.russian)
            continue;
        QString text = translate(s.key, s.russian);
        // An empty translation counts as missing, which also keeps the stored text from becoming
        // empty.
        if (text.isEmpty())
            text = s.russian;
        if (now != text)
            write(s, text);
        // Recorded even when nothing was written: the program may already have put back the
        // Russian text that is wanted now, and the old translation must not remain as the last one
        // shown.
        s.shown = text;
    }
}

void WindowTexts::restore()
{
    // Goes through apply(), so texts the program has changed are left alone here too.
    apply([](const QString&, const QString& russian) { return russian; });
}

}  // namespace corvane
