#include "geo/windows/tfmaddgroupp.h"

namespace corvane {

TfmAddGroupP::TfmAddGroupP(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAddGroupP"));
    setWindowTitle(QStringLiteral("Группа"));
}

}  // namespace corvane
