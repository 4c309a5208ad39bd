#include "monitor/windows/tfmobjects.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace corvane {

TfmObjects::TfmObjects(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmObjects"));
    setWindowTitle(QStringLiteral("Объекты"));
    auto* layout = new QVBoxLayout(this);
    lbObjects = new QListWidget(this);
    lbObjects->setObjectName(QStringLiteral("lbObjects"));
    layout->addWidget(lbObjects);
}

}  // namespace corvane
