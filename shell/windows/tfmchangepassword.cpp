#include "shell/windows/tfmchangepassword.h"

namespace corvane {

TfmChangePassword::TfmChangePassword(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmChangePassword"));
    setWindowTitle(QStringLiteral("Смена логина и пароля"));
}

}  // namespace corvane
