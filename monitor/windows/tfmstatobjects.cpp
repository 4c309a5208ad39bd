#include "monitor/windows/tfmstatobjects.h"

namespace corvane {

TfmStatObjects::TfmStatObjects(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmStatObjects"));
    setWindowTitle(QStringLiteral("Объекты"));
}

}  // namespace corvane
