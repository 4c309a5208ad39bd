#include "map/windows/tfmlink.h"

namespace corvane {

TfmLink::TfmLink(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmLink"));
    setWindowTitle(QStringLiteral("Ссылки"));
}

}  // namespace corvane
