#include "analysis/windows/tfmpointsfuel.h"

namespace corvane {

TfmPointsFuel::TfmPointsFuel(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmPointsFuel"));
    setWindowTitle(QStringLiteral("Сообщения с датчика уровня топлива"));
}

}  // namespace corvane
