#include "geo/windows/tfmaddgrouppr.h"

namespace corvane {

TfmAddGroupPr::TfmAddGroupPr(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAddGroupPr"));
    setWindowTitle(QStringLiteral("Имя группы примитивов"));
}

}  // namespace corvane
