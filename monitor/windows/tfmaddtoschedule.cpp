#include "monitor/windows/tfmaddtoschedule.h"

namespace corvane {

TfmAddToSchedule::TfmAddToSchedule(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAddToSchedule"));
    setWindowTitle(QStringLiteral("Поставить объект на расписание"));
}

}  // namespace corvane
