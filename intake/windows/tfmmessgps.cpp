/*
 * Gives an otherwise empty dialog its object name and its window title.
 */
#include "intake/windows/tfmmessgps.h"

namespace corvane {

TfmMessGps::TfmMessGps(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmMessGps"));
    setWindowTitle(QStringLiteral("Загрузчик сообщений"));
}

}  // namespace corvane
