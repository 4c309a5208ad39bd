#include "shell/windows/tfmadmin.h"

namespace corvane {

TfmAdmin::TfmAdmin(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAdmin"));
    setWindowTitle(QStringLiteral("Администрирование"));
}

}  // namespace corvane
