/*
 * Keeps each list as a function-local static, built at the first call and returned by reference;
 * all three are empty.
 */
#include "app/pending.h"

namespace corvane {

const QStringList& pendingGaps()
{
    static const QStringList list = {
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
