#include "data/windows/tfmcalendar.h"

namespace corvane {

TfmCalendar::TfmCalendar(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmCalendar"));
    setWindowTitle(QStringLiteral("Календарь событий"));
}

}  // namespace corvane
