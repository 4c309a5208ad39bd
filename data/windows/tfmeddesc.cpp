#include "data/windows/tfmeddesc.h"

namespace corvane {

TfmEdDesc::TfmEdDesc(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmEdDesc"));
    setWindowTitle(QStringLiteral("Описание объекта"));
}

}  // namespace corvane
