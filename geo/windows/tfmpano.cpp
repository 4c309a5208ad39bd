#include "geo/windows/tfmpano.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace corvane {

TfmPano::TfmPano(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmPano"));
    setWindowTitle(QStringLiteral("Panoramio"));
    auto* layout = new QVBoxLayout(this);
    lb = new QListWidget(this);
    lb->setObjectName(QStringLiteral("lb"));
    layout->addWidget(lb);
}

}  // namespace corvane
