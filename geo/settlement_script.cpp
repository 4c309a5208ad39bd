#include "geo/settlement_script.h"

// Resources of a static library are registered explicitly.
static void initSettlementsResource()
{
    Q_INIT_RESOURCE(settlements);
}

namespace corvane {

QString shippedSettlementsScript()
{
    static const bool registered = [] {
        initSettlementsResource();
        return true;
    }();
    Q_UNUSED(registered);
    return QStringLiteral(":/geo/sql/dirsettlements.sql");
}

}  // namespace corvane
