#include "monitor/windows/tfmallobj.h"

namespace corvane {

TfmAllObj::TfmAllObj(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAllObj"));
    setWindowTitle(QStringLiteral("Выбор объектов для одновременного наблюдения"));
}

}  // namespace corvane
