#include "geo/windows/tfmpoints.h"

#include "geo/primitive_art.h"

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
    connect(buttons, &QDialogButtonBox::accepted, this, &TfmPoints::acceptIfChosen);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(lbStyle, &QListWidget::itemDoubleClicked, this, &TfmPoints::acceptIfChosen);
    // The point types with their symbols, index = type.
    lbStyle->setIconSize(QSize(16, 16));
    for (int i = 0; i < kPointTypeCount; ++i)
        new QListWidgetItem(QIcon(QPixmap::fromImage(pointSymbol(i))), pointTypeNames().at(i), lbStyle);
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    lbStyle->setFont(mono);
}

void TfmPoints::acceptIfChosen()
{
    if (lbStyle->currentRow() >= 0)
        accept();
}

}  // namespace corvane
