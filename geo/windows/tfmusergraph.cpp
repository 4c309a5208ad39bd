#include "geo/windows/tfmusergraph.h"

namespace corvane {

TfmUserGraph::TfmUserGraph(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmUserGraph"));
    setWindowTitle(QStringLiteral("Пользовательский профиль"));
}

}  // namespace corvane
