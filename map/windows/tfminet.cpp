#include "map/windows/tfminet.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace corvane {

TfmInet::TfmInet(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmInet"));
    setWindowTitle(QStringLiteral("Internet"));
    auto* layout = new QVBoxLayout(this);
    edUrl = new QLineEdit(this);
    edUrl->setObjectName(QStringLiteral("edUrl"));
    layout->addWidget(edUrl);
    layout->addStretch();
}

}  // namespace corvane
