#include "intake/windows/tfmselect.h"

namespace corvane {

TfmSelect::TfmSelect(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSelect"));
    setWindowTitle(QStringLiteral("Выбор интервала"));
}

}  // namespace corvane
