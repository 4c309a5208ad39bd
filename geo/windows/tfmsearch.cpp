#include "geo/windows/tfmsearch.h"

namespace corvane {

TfmSearch::TfmSearch(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSearch"));
    setWindowTitle(QStringLiteral("Поиск в интернет"));
}

}  // namespace corvane
