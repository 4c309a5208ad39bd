#include "geo/windows/tfmpoints.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace corvane {

TfmPoints::TfmPoints(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmPoints"));
    setWindowTitle(QStringLiteral("Выбор типа точки"));
    auto* layout = new QVBoxLayout(this);
    lbStyle = new QListWidget(this);
    lbStyle->setObjectName(QStringLiteral("lbStyle"));
    layout->addWidget(lbStyle);
}

}  // namespace corvane
