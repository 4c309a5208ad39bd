#include "geo/kml_reader.h"

#include "shell/language.h"
#include "shell/numtext.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <functional>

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

struct Builder {
    QXmlStreamReader& x;
    std::function<int(int, KmlTree::Kind, const QString&)> add;
    std::function<void(int, const QString&)> rename;
    int* points;

    // The children of the element just opened, up to its end.
    void children(int parent)
    {
        QString text;
        const auto flush = [&] {
            if (parent >= 0 && !text.trimmed().isEmpty())
                add(parent, KmlTree::Kind::DescriptionText, del_html(text));
            text.clear();
        };
        while (!x.atEnd()) {
            x.readNext();
            if (x.isCharacters()) {
                text += x.text();
                continue;
            }
            if (x.isEndElement())
                break;
            if (x.isStartElement()) {
                flush();
                element(parent);
            }
        }
        flush();
    }

    void element(int parent)
    {
        const QString name = x.name().toString().toLower();
        if (name == u"name") {
            const QString text = x.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            if (parent >= 0)
                rename(parent, text);
        } else if (name == u"coordinates") {
            const QString text = x.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            const QString tuple = text.section(QRegularExpression(QStringLiteral("\\s+")), 0, 0);
            const QStringList parts = tuple.split(QLatin1Char(','));
            if (parent >= 0 && parts.size() >= 2) {
                const QString lat = hemisphereCaption(parts[1], true);
                const QString lon = hemisphereCaption(parts[0], false);
                if (!lat.isEmpty() && !lon.isEmpty()) {
                    add(parent, KmlTree::Kind::CoordValue, lat);
                    add(parent, KmlTree::Kind::CoordValue, lon);
                }
            }
        } else if (name == u"document" || name == u"folder") {
            children(add(parent, KmlTree::Kind::Folder, name));
        } else if (name == u"placemark") {
            children(add(parent, KmlTree::Kind::Placemark, name));
        } else if (name == u"point") {
            ++*points;
            children(add(parent, KmlTree::Kind::Point, restr(kPointCaption)));
        } else if (name == u"description") {
            children(add(parent, KmlTree::Kind::Description, restr(kDescriptionCaption)));
        } else {
            x.skipCurrentElement();
        }
    }
};

}  // namespace

bool KmlTree::read(const QByteArray& bytes)
{
    nodes_.clear();
    top_.clear();
    points_ = 0;
    error_.clear();
    QXmlStreamReader x(bytes);
    while (!x.atEnd() && !x.isStartElement())
        x.readNext();
    if (!x.hasError() && x.isStartElement() && x.name().toString().toLower() == u"kml") {
        Builder b{x, [this](int p, Kind k, const QString& c) { return add(p, k, c); },
                  [this](int n, const QString& c) { nodes_[size_t(n)].caption = c; }, &points_};
        b.children(-1);
        while (!x.atEnd())
            x.readNext();
    } else if (!x.hasError()) {
        error_ = QStringLiteral("файл не является KML-файлом (нет элемента kml)");
    }
    if (x.hasError())
        error_ = QStringLiteral("строка %1, позиция %2: %3").arg(x.lineNumber()).arg(x.columnNumber()).arg(x.errorString());
    if (!error_.isEmpty()) {
        nodes_.clear();
        top_.clear();
        points_ = 0;
        return false;
    }
    return true;
}

std::vector<int> KmlTree::order() const
{
    std::vector<int> out;
    out.reserve(nodes_.size());
    const auto walk = [&](auto&& self, const std::vector<int>& list) -> void {
        for (int n : list) {
            out.push_back(n);
            self(self, nodes_[size_t(n)].children);
        }
    };
    walk(walk, top_);
    return out;
}

}  // namespace corvane
