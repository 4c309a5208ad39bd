#include "intake/windows/tfmsms.h"

namespace corvane {

TfmSMS::TfmSMS(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSMS"));
    setWindowTitle(QStringLiteral("Настройка шаблона SMS-уведомлений"));
}

}  // namespace corvane
