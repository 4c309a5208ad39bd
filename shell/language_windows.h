#pragma once
// The captions of one window, captured from its widgets so that a language
// switch can re-translate a window that is already open.
//
// Every text is known by a key made of the objectName of the object that
// shows it and the kind of text:
//   <name>.text  .title  .windowTitle  .toolTip  .statusTip  .placeholderText
//   <name>.item[i]   (combo box items)     <name>.tab[i]  <name>.tabToolTip[i]
//   <name>.header[i] (table / tree column headers)
// The window itself uses its own objectName. A label without an objectName
// that captions a field (its buddy, as a form row's label is) is known as
// <field>.label.text; an item added to a named menu without a name of its
// own is <menu>.action[i].text (i its place in the menu). Other objects
// without an objectName are not translated. Edits, spin boxes and other data fields are left alone.
// Dialogs parented to the window are windows of their own and are left to
// their own registration.
//
// A text is only replaced while it still shows the captured Russian text or
// the translation this class put there last, so texts the program has set
// since (object names, counters, messages) are never overwritten.
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <utility>

namespace corvane {

// Set to true on an item view whose model's column captions are window
// texts (the model takes the translated captions through setHeaderData).
inline constexpr char kModelHeaderProperty[] = "windowTextHeaders";

class WindowTexts {
public:
    explicit WindowTexts(QWidget* window);

    QWidget* window() const { return window_; }
    // The section name in .lng files: the window's objectName.
    QString section() const { return section_; }
    // Keys and Russian texts in capture order (widget tree order).
    QList<QPair<QString, QString>> texts() const;

    // Captures the texts of controls added to the window since (and texts
    // given to places that were empty), as they show now; places already
    // known keep their first text. Returns the number of places added.
    int captureNew();

    // Puts translate(key, russian) into every captured place.
    void apply(const std::function<QString(const QString& key, const QString& russian)>& translate);
    // Puts the captured Russian texts back.
    void restore();

private:
    enum class Kind { Property, ComboItem, Tab, TabToolTip, TableHeader, TreeHeader, ModelHeader };
    struct Slot {
        QPointer<QObject> object;
        Kind kind;
        QByteArray property;  // Kind::Property
        int index = -1;
        QString key;
        QString russian;
        QString shown;
    };

    void capture();
    // The object's address and the key: one place.
    using PlaceId = std::pair<quintptr, QString>;
    static PlaceId placeId(const QObject* o, const QString& key);
    bool add(const Slot& slot);
    void captureObject(QObject* o, const QString& name);
    void addProperty(QObject* o, const QString& name, const char* property);
    QString read(const Slot& s) const;
    void write(const Slot& s, const QString& text) const;

    QPointer<QWidget> window_;
    QString section_;
    QList<Slot> places_;
    QSet<PlaceId> known_;  // places seen during a capture
};

}  // namespace corvane
