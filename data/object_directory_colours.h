#pragma once
// The row colours of the objects directory: by the object's synchronisation
// flag and whether the row is the selected one.
#include <QColor>

namespace corvane {

struct RowColours {
    QColor background;
    QColor text;
};

inline RowColours directoryRowColours(bool active, bool selected)
{
    if (active)
        return selected ? RowColours{QColor(128, 128, 128), QColor(255, 255, 255)}
                        : RowColours{QColor(255, 255, 255), QColor(0, 0, 0)};
    return selected ? RowColours{QColor(192, 192, 192), QColor(255, 79, 0)}
                    : RowColours{QColor(255, 79, 0), QColor(255, 255, 255)};
}

}  // namespace corvane
