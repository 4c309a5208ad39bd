#pragma once
// Map files (.kvq): a zip archive with one text entry named after the map
// file with "g" appended, holding groups of primitives as cp1251 lines
// ended by CR LF: the group count; per group its name and primitive count;
// per primitive its comment, 16 style values (ccolr, ccolg, ccolb, ccola,
// pcolr, pcolg, pcolb, pcola, contour_width, contour_dash, paint_hatch, m1,
// m2, object_type, font_size, code), its vertex count and per vertex the
// longitude and latitude. The reader works in memory: nothing is unpacked
// to disk, and the whole text is parsed and checked before anything is
// written anywhere.
#include <QByteArray>
#include <QString>

#include <vector>

#include "map/object_tool_data.h"

namespace corvane {

struct KvqGroup {
    QString name;
    std::vector<Primitive> primitives;
};

struct KvqMap {
    std::vector<KvqGroup> groups;
    int primitiveCount() const;
    int vertexCount() const;
};

// The text of a map (cp1251, CRLF; every count written, also 0;
// coordinates in the 15-digit general number text). Line breaks inside a
// name or comment become spaces.
QByteArray writeKvqText(const KvqMap& map);

// Parses and checks the whole text: counts are whole numbers not beyond
// what the text can hold, the 16 style values are integers in their
// columns' ranges, coordinates are finite numbers. False with *error naming
// the line (from 1) when anything is wrong; `out` is then empty.
bool parseKvqText(const QByteArray& text, KvqMap& out, QString* error);

// The entry name of a map file: its file name with "g" appended.
QString kvqEntryName(const QString& mapFilePath);

// A zip archive in memory holding `text` as the one entry `entryName`.
bool zipKvqText(const QString& entryName, const QByteArray& text, QByteArray& archive, QString* error);

// The text entry of a map file's bytes: the entry "<file name>g" when
// present, else the only entry. Refuses an archive that does not read, has
// no such entry, or whose entry has a folder in its name.
bool kvqEntryText(const QByteArray& archive, const QString& mapFilePath, QByteArray& text, QString* error);

// Writes the map into a file (through QSaveFile); reads and parses one.
bool writeKvqFile(const QString& path, const KvqMap& map, QString* error);
bool readKvqFile(const QString& path, KvqMap& map, QString* error);

}  // namespace corvane
