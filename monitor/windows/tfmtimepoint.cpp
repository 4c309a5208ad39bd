#include "monitor/windows/tfmtimepoint.h"

namespace corvane {

TfmTimePoint::TfmTimePoint(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmTimePoint"));
    setWindowTitle(QStringLiteral("Время прохождения точки"));
}

}  // namespace corvane
