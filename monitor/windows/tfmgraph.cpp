#include "monitor/windows/tfmgraph.h"

namespace corvane {

TfmGraph::TfmGraph(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmGraph"));
    setWindowTitle(QStringLiteral("Движение объектов по расписанию в графическом виде"));
}

}  // namespace corvane
