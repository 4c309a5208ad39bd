#include "analysis/windows/tfmpreview.h"

namespace corvane {

TfmPreview::TfmPreview(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmPreview"));
    setWindowTitle(QStringLiteral("Просмотр и печать документа"));
}

}  // namespace corvane
