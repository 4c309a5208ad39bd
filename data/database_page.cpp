/*
 * Toggles the progress panel; pending slots may run before it returns.
 */
#include "data/database_page.h"

#include <QCoreApplication>

namespace corvane {

void showPanelNow(DatabasePage& page, bool shown)
{
    page.showPanel(shown);
    QCoreApplication::processEvents();
}

}  // namespace corvane
