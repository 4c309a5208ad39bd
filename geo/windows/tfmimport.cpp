#include "geo/windows/tfmimport.h"

namespace corvane {

TfmImport::TfmImport(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmImport"));
    setWindowTitle(QStringLiteral("Режим импорта карт"));
}

}  // namespace corvane
