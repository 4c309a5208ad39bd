#include "geo/kml_reader.h"

#include "geo/tree_order.h"
#include "platform/capped_device.h"
#include "shell/language.h"
#include "shell/numtext.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <utility>

namespace corvane {

namespace {

constexpr int kPointCaption = 1085;        // "координаты"
constexpr int kDescriptionCaption = 1086;  // "описание"
constexpr int kMoreText = 1089;            // "Подробное описание>>>"

}  // namespace

QString del_html(const QString& text)
{
    QString s = text;
    for (QChar& c : s)
        if (c.unicode() < 32)
            c = QLatin1Char(' ');
    const QString more = restr(kMoreText);
    const int at = s.indexOf(more);
    if (at >= 0)
        s.remove(at, more.size());
    for (;;) {
        const int close = s.indexOf(QLatin1Char('>'));
        const int open = s.indexOf(QLatin1Char('<'));
        if (open < 0 || close < 0 || open > close)
            break;
        s.remove(open, close - open + 1);
        s = s.trimmed();
    }
    return s.trimmed();
}

QString hemisphereCaption(const QString& number, bool latitude)
{
    bool ok = false;
    const double v = parseDouble(number, &ok);
    if (!ok)
        return QString();
    const QString n = number.trimmed();
    if (v > 0)
        return (latitude ? QStringLiteral("N") : QStringLiteral("E")) + n;
    if (v < 0)
        return (latitude ? QStringLiteral("S") : QStringLiteral("W")) + n;
    return n;
}

int KmlTree::add(int parent, Kind kind, const QString& caption)
{
    const int index = int(nodes_.size());
    Node n;
    n.kind = kind;
    n.caption = caption;
    n.parent = parent;
    nodes_.push_back(std::move(n));
    (parent < 0 ? top_ : nodes_[size_t(parent)].children).push_back(index);
    return index;
}

namespace {

// How the reader treats an element it has opened.
enum class Role {
    Node,     // document, folder, placemark, point, description: a node
    Text,     // name, coordinates: its whole text, child elements' text included
    InText,   // an element inside a Text element: its text goes to that one
    Skipped,  // anything else, with everything inside it
};

struct Open {
    Role role = Role::Skipped;
    int node = -1;     // Node: the node it made; Text: the node it belongs to
    int textOf = -1;   // InText: the index of its Text element on the stack
    bool coordinates = false;  // Text: coordinates (else name)
    QString text;      // Node: its own characters since the last child; Text: all of it
};

}  // namespace

bool KmlTree::read(const QByteArray& bytes, const std::atomic_bool* stop)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return read(buffer, stop);
}

bool KmlTree::read(QIODevice& in, const std::atomic_bool* stop, qint64 maxBytes)
{
    nodes_.clear();
    top_.clear();
    points_ = 0;
    error_.clear();
    const QString tooLong = QStringLiteral("файл больше %1 МБ").arg(maxBytes >> 20);
    if (!in.isSequential() && in.size() - in.pos() > maxBytes) {
        error_ = tooLong;
        return false;
    }
    CappedDevice capped(in, maxBytes);
    QXmlStreamReader x(&capped);
    while (!x.atEnd() && !x.isStartElement())
        x.readNext();
    if (!x.hasError() && x.isStartElement() && x.name().toString().toLower() == u"kml") {
        readBelowKml(x, stop);
        while (error_.isEmpty() && !x.atEnd())
            x.readNext();
    } else if (!x.hasError()) {
        error_ = QStringLiteral("файл не является KML-файлом (нет элемента kml)");
    }
    // The cut at the bound ends the XML early: the bound is the reason.
    if (error_.isEmpty() && capped.over())
        error_ = tooLong;
    if (error_.isEmpty() && x.hasError())
        error_ = QStringLiteral("строка %1, позиция %2: %3").arg(x.lineNumber()).arg(x.columnNumber()).arg(x.errorString());
    if (!error_.isEmpty()) {
        nodes_.clear();
        top_.clear();
        points_ = 0;
        return false;
    }
    return true;
}

void KmlTree::readBelowKml(QXmlStreamReader& x, const std::atomic_bool* stop)
{
    // The elements open below kml, innermost last: the reader keeps its
    // place here rather than on the call stack, so no file can exhaust
    // the stack, and refuses a file nested deeper than kKmlMaxDepth.
    std::vector<Open> open;
    const QString pointCaption = restr(kPointCaption);
    const QString descriptionCaption = restr(kDescriptionCaption);
    // The text of a node's element between its children becomes a
    // description text node below it (below kml itself it is dropped).
    const auto flush = [&](Open& o) {
        if (o.role == Role::Node && !o.text.trimmed().isEmpty())
            add(o.node, Kind::DescriptionText, del_html(o.text));
        o.text.clear();
    };
    // How many tokens pass between two looks at `stop`.
    constexpr int kStopCheck = 4096;
    int untilStopCheck = kStopCheck;
    while (!x.atEnd()) {
        if (stop && --untilStopCheck == 0) {
            untilStopCheck = kStopCheck;
            if (stop->load(std::memory_order_relaxed)) {
                error_ = QStringLiteral("чтение прервано");
                return;
            }
        }
        x.readNext();
        if (x.isCharacters()) {
            if (open.empty())
                continue;
            Open& o = open.back();
            if (o.role == Role::Node || o.role == Role::Text)
                o.text += x.text();
            else if (o.role == Role::InText)
                open[size_t(o.textOf)].text += x.text();
            continue;
        }
        if (x.isEndElement()) {
            if (open.empty())
                return;  // the end of kml
            Open o = std::move(open.back());
            open.pop_back();
            if (o.role == Role::Node)
                flush(o);
            else if (o.role == Role::Text)
                closeText(o.node, o.coordinates, o.text.trimmed());
            continue;
        }
        if (!x.isStartElement())
            continue;
        if (int(open.size()) >= kKmlMaxDepth) {
            error_ = QStringLiteral("строка %1: элементы вложены глубже %2 уровней").arg(x.lineNumber()).arg(kKmlMaxDepth);
            return;
        }
        const int parent = open.empty() ? -1 : open.back().node;
        Open o;
        if (!open.empty() && open.back().role != Role::Node) {
            // Inside a name or coordinates, or inside a skipped element.
            const Open& outer = open.back();
            if (outer.role == Role::Skipped) {
                o.role = Role::Skipped;
            } else {
                o.role = Role::InText;
                o.textOf = outer.role == Role::Text ? int(open.size()) - 1 : outer.textOf;
            }
            open.push_back(std::move(o));
            continue;
        }
        if (!open.empty())
            flush(open.back());
        const QStringView name = x.name();
        const auto is = [&name](QLatin1StringView what) { return name.compare(what, Qt::CaseInsensitive) == 0; };
        if (is(QLatin1StringView("name")) || is(QLatin1StringView("coordinates"))) {
            o.role = Role::Text;
            o.node = parent;
            o.coordinates = is(QLatin1StringView("coordinates"));
        } else if (is(QLatin1StringView("document")) || is(QLatin1StringView("folder"))) {
            o.role = Role::Node;
            o.node = add(parent, Kind::Folder, name.toString().toLower());
        } else if (is(QLatin1StringView("placemark"))) {
            o.role = Role::Node;
            o.node = add(parent, Kind::Placemark, QStringLiteral("placemark"));
        } else if (is(QLatin1StringView("point"))) {
            ++points_;
            o.role = Role::Node;
            o.node = add(parent, Kind::Point, pointCaption);
        } else if (is(QLatin1StringView("description"))) {
            o.role = Role::Node;
            o.node = add(parent, Kind::Description, descriptionCaption);
        }
        open.push_back(std::move(o));
    }
}

void KmlTree::closeText(int parent, bool coordinates, const QString& text)
{
    if (parent < 0)
        return;
    if (!coordinates) {
        nodes_[size_t(parent)].caption = text;
        return;
    }
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QString tuple = text.section(blanks, 0, 0);
    const QStringList parts = tuple.split(QLatin1Char(','));
    if (parts.size() < 2)
        return;
    const QString lat = hemisphereCaption(parts[1], true);
    const QString lon = hemisphereCaption(parts[0], false);
    if (!lat.isEmpty() && !lon.isEmpty()) {
        add(parent, Kind::CoordValue, lat);
        add(parent, Kind::CoordValue, lon);
    }
}

std::vector<int> KmlTree::order() const
{
    std::vector<int> out;
    depth_first_order(top_, nodes_, out);
    return out;
}

}  // namespace corvane
