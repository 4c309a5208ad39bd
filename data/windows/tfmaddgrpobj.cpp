#include "data/windows/tfmaddgrpobj.h"

namespace corvane {

TfmAddGrpObj::TfmAddGrpObj(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAddGrpObj"));
    setWindowTitle(QStringLiteral("Группа объектов"));
}

}  // namespace corvane
