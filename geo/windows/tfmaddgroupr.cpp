/*
 * Hands its captions and object names to GroupNameDialog and exposes the base's two buttons as
 * TeButton1 and TeButton2.
 */
#include "geo/windows/tfmaddgroupr.h"

namespace corvane {

TfmAddGroupR::TfmAddGroupR(QWidget* parent)
    : GroupNameDialog({"fmAddGroupR", QStringLiteral("Группа маршрутов"),
                       QStringLiteral("Введите имя группы/подгруппы маршрутов:"), "Label1", "TeButton1", "TeButton2"},
                      parent)
{
    TeButton1 = ok_;
    TeButton2 = cancel_;
}

}  // namespace corvane
