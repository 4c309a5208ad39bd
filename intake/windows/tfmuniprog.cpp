#include "intake/windows/tfmuniprog.h"

namespace corvane {

TfmUniprog::TfmUniprog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmUniprog"));
    setWindowTitle(QStringLiteral("Программатор прибора"));
}

}  // namespace corvane
