#include "data/windows/tfmviewtext.h"

namespace corvane {

TfmViewText::TfmViewText(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmViewText"));
    setWindowTitle(QStringLiteral("Просмотр файла..."));
}

}  // namespace corvane
