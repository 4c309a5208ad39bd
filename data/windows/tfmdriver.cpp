#include "data/windows/tfmdriver.h"

namespace corvane {

TfmDriver::TfmDriver(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmDriver"));
    setWindowTitle(QStringLiteral("Водитель..."));
}

}  // namespace corvane
