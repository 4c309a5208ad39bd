#include "data/windows/tfmsprgroups.h"

namespace corvane {

TfmSprGroups::TfmSprGroups(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSprGroups"));
    setWindowTitle(QStringLiteral("Справочник групп объектов"));
}

}  // namespace corvane
