#include "geo/windows/tfmsearchds.h"

namespace corvane {

TfmSearchDS::TfmSearchDS(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSearchDS"));
    setWindowTitle(QStringLiteral("Населенные пункты"));
}

}  // namespace corvane
