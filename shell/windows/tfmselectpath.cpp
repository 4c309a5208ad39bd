#include "shell/windows/tfmselectpath.h"

namespace corvane {

TfmSelectPath::TfmSelectPath(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSelectPath"));
    setWindowTitle(QStringLiteral("Выберите путь к папке..."));
}

}  // namespace corvane
