#include "geo/windows/tfmaddgroupr.h"

namespace corvane {

TfmAddGroupR::TfmAddGroupR(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAddGroupR"));
    setWindowTitle(QStringLiteral("Группа маршрутов"));
}

}  // namespace corvane
