/*
 * Sets up NameDialog through its constructor arguments and adds no behaviour.
 */
#include "geo/windows/tfmaddgrouppr.h"

namespace corvane {

TfmAddGroupPr::TfmAddGroupPr(QWidget* parent)
    : NameDialog("fmAddGroupPr", QStringLiteral("Имя группы примитивов"), QString(), parent)
{
}

}  // namespace corvane
