#include "app/pending.h"

namespace corvane {

const QStringList& pendingGaps()
{
    static const QStringList list = {
        // The hints' data of features not built: the player's reference
        // point, the selected object's header, the hint icons.
        QStringLiteral("part HintOwed"),
    };
    return list;
}

const QStringList& pendingTimers()
{
    static const QStringList list = {
    };
    return list;
}

const QStringList& pendingOperations()
{
    static const QStringList list;
    return list;
}

}  // namespace corvane
