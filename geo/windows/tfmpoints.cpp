#include "geo/windows/tfmpoints.h"

#include <QDialogButtonBox>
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
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(lbStyle, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

}  // namespace corvane
