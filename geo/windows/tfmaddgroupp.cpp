/*
 * Hands its captions and object names to GroupNameDialog and exposes the base's two buttons under
 * its own member names.
 */
#include "geo/windows/tfmaddgroupp.h"

namespace corvane {

TfmAddGroupP::TfmAddGroupP(QWidget* parent)
    : GroupNameDialog({"fmAddGroupP", QStringLiteral("Группа"), QStringLiteral("Введите имя группы/подгруппы:"),
                       "lbName", "btOk", "btCancel"},
                      parent)
{
    btOk = ok_;
    btCancel = cancel_;
}

}  // namespace corvane
