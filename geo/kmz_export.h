#pragma once
// The KMZ export of the bookmarks (KMZ1): doc.kml, a KML 2.2 document in
// UTF-16LE after the byte-order mark FF FE, written on one line, one
// placemark per bookmark with a position (its id the row's place in the
// table, counting every row), and our placemark icon files/defnote.png,
// zipped in memory and written with QSaveFile. No work folder is made.
#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

#include <vector>

namespace corvane {

struct KmzRow {
    int position = 0;  // 1-based place among all rows, in table order
    QString name;
    QString comment;
    double lon = 0;
    double lat = 0;
};

// The rows of the table in table order (by id) whose b_lon and b_lat are
// not 255, each with its place among all rows.
bool readKmzRows(QSqlDatabase db, std::vector<KmzRow>& rows, QString* error = nullptr);

// A coordinate as doc.kml writes it: plain decimal notation, ".".
QString kmlNumber(double x);
// The text of doc.kml; `baseName` names the style (baseName + "_Style_00000000").
QString kmlDocumentText(const QString& baseName, const std::vector<KmzRow>& rows);
// The text as UTF-16LE after FF FE.
QByteArray utf16le(const QString& text);
// The placemark icon: a 24 x 24 PNG.
QByteArray defnotePng();

// The archive's entry names.
inline constexpr char kDocEntry[] = "doc.kml";
inline constexpr char kIconEntry[] = "files/defnote.png";

// The zip archive holding doc.kml and files/defnote.png.
QByteArray kmzArchive(const QByteArray& docKml, const QByteArray& icon, QString* error = nullptr);

// The whole export into `path`: rows read, archive built, file written
// (replaced only when complete). False with *error.
bool exportKmz(QSqlDatabase db, const QString& path, QString* error = nullptr);

}  // namespace corvane
