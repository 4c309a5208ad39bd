#include "monitor/windows/tfmexpimp.h"

namespace corvane {

TfmExpImp::TfmExpImp(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmExpImp"));
    setWindowTitle(QStringLiteral("Экспорт/импорт трека"));
}

}  // namespace corvane
