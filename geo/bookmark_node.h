#pragma once
// What a bookmark is: the data every node of the bookmark tree carries
// (ArtIdPoint), the point cache's entry (recc) and the row kinds told by the
// name: group rows, road signs ("grNNsgNN"), web cameras ("[cam]...") and
// plain bookmarks, a photo bookmark when its photo is not empty. The
// settlements directory and the clipboard use the same node record.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace corvane {

// The value of lon, lat and level in a group row.
inline constexpr int kGroupMark = 255;

// The data of one tree node. A group node: id -1, level 255, lon and lat
// 255, empty name.
struct ArtIdPoint {
    qint32 id = -1;
    qint32 level = kGroupMark;
    bool checked = false;
    double lon = kGroupMark;
    double lat = kGroupMark;
    QString name;
    bool hasPhoto = false;
    QByteArray photo;  // empty in the tree; the clipboard fills it
    QString comment;   // web cameras' link in the tree; the clipboard fills it for all
};

// no_bookmark: level, lon or lat is 255 or the name is empty (a group).
bool no_bookmark(const ArtIdPoint& node);
// The same test on a row's values.
bool isGroupRow(const QString& name, double lon, double lat, int level);

// "gr" + two-digit group + "sg" + two-digit sign; any name with "gr" at
// positions 1-2 and "sg" at 5-6 counts, as the drawing tests it.
bool isRoadSign(const QString& name);
// Group 0..7 and sign number of a road-sign name; false when the digits do
// not read.
bool roadSign(const QString& name, int* group, int* sign);
// Web cameras' names begin with "[cam]"; the display name is the rest.
inline constexpr int kCameraPrefixLength = 5;
bool isWebCamera(const QString& name);
QString cameraName(const QString& name);

// Signs per road-sign group 0..7.
inline constexpr int kSignGroups = 8;
inline constexpr int kSignsInGroup[kSignGroups] = {40, 40, 18, 9, 18, 43, 58, 9};

// One entry of the point cache: every bookmark that has a position.
struct recc {
    double lon = 0;
    double lat = 0;
    QString name;  // at most 64 characters
    qint32 id = -1;
    bool hasPhoto = false;
    bool checked = false;
    QString comment;  // web cameras only
    qint32 radius = 100;  // metres
};
inline constexpr int kCacheNameLength = 64;

// The group a row with an empty path belongs to.
QString undefinedGroupName();  // "Неопределенная группа!"

}  // namespace corvane
