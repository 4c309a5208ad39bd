#include "shell/windows/tfmpassword.h"

namespace corvane {

TfmPassword::TfmPassword(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmPassword"));
    setWindowTitle(QStringLiteral("Пароль"));
}

}  // namespace corvane
