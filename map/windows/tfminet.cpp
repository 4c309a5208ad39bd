#include "map/windows/tfminet.h"

namespace corvane {

TfmInet::TfmInet(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmInet"));
    setWindowTitle(QStringLiteral("Internet"));
}

}  // namespace corvane
