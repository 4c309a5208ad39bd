/*
 * Tells the kind of a bookmark row from its name and position values. isRoadSign looks only at the
 * fixed letters, while roadSign also needs both numbers to read, so a name can pass the first and
 * fail the second.
 */
#include "geo/bookmark_node.h"

#include "shell/language.h"

namespace corvane {

bool isGroupRow(const QString& name, double lon, double lat, int level)
{
    return name.isEmpty() || level == kGroupMark || lon == kGroupMark || lat == kGroupMark;
}

bool no_bookmark(const ArtIdPoint& node)
{
    return isGroupRow(node.name, node.lon, node.lat, node.level);
}

bool isRoadSign(const QString& name)
{
    return name.size() >= 6 && name.mid(0, 2) == u"gr" && name.mid(4, 2) == u"sg";
}

bool roadSign(const QString& name, int* group, int* sign)
{
    // For example "gr03sg12" gives group 3 and sign 12; text after the eighth character is
    // ignored.
    if (!isRoadSign(name) || name.size() < 8)
        return false;
    bool ok1 = false;
    bool ok2 = false;
    const QString g = name.mid(2, 2);
    const QString n = name.mid(6, 2);
    const int gv = g.toInt(&ok1);
    const int nv = n.toInt(&ok2);
    // toInt accepts a sign, so "-1" would read as a number; negative values are refused here.
    if (!ok1 || !ok2 || g.size() != 2 || n.size() != 2 || gv < 0 || nv < 0)
        return false;
    if (group)
        *group = gv;
    if (sign)
        *sign = nv;
    return true;
}

bool isWebCamera(const QString& name)
{
    return name.startsWith(QStringLiteral("[cam]"));
}

QString cameraName(const QString& name)
{
    return isWebCamera(name) ? name.mid(kCameraPrefixLength) : name;
}

QString undefinedGroupName()
{
    return restr(130);
}

}  // namespace corvane
