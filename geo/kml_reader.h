#pragma once
// A KML file read as the import dialog shows it (XML2Tree): only the
// elements document, folder, placemark, name, description, point and
// coordinates are taken (names compared without regard to case); every
// other element is skipped with its whole subtree. A folder or document
// becomes a folder node, a placemark a placemark node (named by its name
// element, "placemark" without one), a description a description node
// with its cleaned text below it, a point a point node with the latitude
// and the longitude below it, each captioned with its hemisphere letter.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <vector>

class QIODevice;
class QXmlStreamReader;

namespace corvane {

// The deepest nesting of elements below kml that a file may have (kml's
// own children are level 1). Real files nest folders a dozen levels at
// most; the limit keeps the tree shown, the bookmark paths and every walk
// of the tree bounded, and a deeper file is refused with its line.
inline constexpr int kKmlMaxDepth = 256;

// The longest KML text the reader takes: 32 MiB. Measured with the import
// window: 10,000 placemarks (a folder, name, description and point each)
// are 1.7 MB of text and about 40 MB once read and shown; 100,000 are
// 17 MB and about 600 MB. Real exports, whose descriptions are long HTML
// shown cut to a short text, cost less for their size. The bound lets in
// files many times larger than any real bookmark export while what a file
// can make the window hold stays near a gigabyte. A longer file is refused
// as soon as the read passes the bound (at once when its size is known),
// never read whole.
inline constexpr qint64 kKmlMaxBytes = qint64(32) << 20;

// del_html: characters below 32 become blanks, the first "Подробное
// описание>>>" goes, every "<...>" tag is removed and the text trimmed.
QString del_html(const QString& text);

// The caption of a coordinate value: "N"/"E" before a positive number,
// "S"/"W" before a negative one, no letter for zero, then the number as
// written. Empty when the text is not a number.
QString hemisphereCaption(const QString& number, bool latitude);

class KmlTree {
public:
    enum class Kind { Folder, Placemark, Description, DescriptionText, Point, CoordValue };
    struct Node {
        Kind kind = Kind::Folder;
        QString caption;
        int parent = -1;
        std::vector<int> children;
    };

    // Reads a whole file. False with error() when it is not well-formed
    // XML, its root element is not kml, its elements nest deeper than
    // kKmlMaxDepth below kml (the error names the line), or it is longer
    // than `maxBytes`; the tree is then empty. The device (open for
    // reading) is read as the reader goes, never more than `maxBytes` and
    // one chunk of it. A read on a worker may be given `stop`: once it
    // holds the read ends soon, false with an empty tree (its error says
    // it stopped).
    bool read(QIODevice& in, const std::atomic_bool* stop = nullptr, qint64 maxBytes = kKmlMaxBytes);
    bool read(const QByteArray& bytes, const std::atomic_bool* stop = nullptr);

    bool isEmpty() const { return nodes_.empty(); }
    int size() const { return int(nodes_.size()); }
    const Node& node(int i) const { return nodes_[size_t(i)]; }
    const std::vector<int>& topLevel() const { return top_; }
    // Every node in tree order.
    std::vector<int> order() const;
    // The points found (the count the dialog shows).
    int points() const { return points_; }
    const QString& error() const { return error_; }

private:
    int add(int parent, Kind kind, const QString& caption);
    void readBelowKml(QXmlStreamReader& x, const std::atomic_bool* stop);
    // The end of a name (renames `parent`) or coordinates element (adds
    // the two coordinate captions below `parent`).
    void closeText(int parent, bool coordinates, const QString& text);

    std::vector<Node> nodes_;
    std::vector<int> top_;
    int points_ = 0;
    QString error_;
};

}  // namespace corvane
