#include "monitor/windows/tfmschedulepoints2.h"

#include "monitor/windows/tfmschedulepoints.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace corvane {

TfmSchedulePoints2::TfmSchedulePoints2(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSchedulePoints2"));
    setWindowTitle(QStringLiteral("Промежуточная точка (остановка)"));
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMaxLength(255);
    edLat = new QLineEdit(this);
    edLat->setObjectName(QStringLiteral("edLat"));
    edLon = new QLineEdit(this);
    edLon->setObjectName(QStringLiteral("edLon"));
    for (QLineEdit* e : {edLat, edLon}) {
        e->setReadOnly(true);
        e->setEnabled(false);
    }
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Имя точки:"), edName);
    form->addRow(QStringLiteral("Широта:"), edLat);
    form->addRow(QStringLiteral("Долгота:"), edLon);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("ОК"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("btOk"));
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("btCancel"));
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfmSchedulePoints2::ok_press);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(edName, &QLineEdit::returnPressed, this, &TfmSchedulePoints2::ok_press);
}

void TfmSchedulePoints2::showPosition(double lon, double lat)
{
    edLon->setText(positionText(lon));
    edLat->setText(positionText(lat));
}

void TfmSchedulePoints2::ok_press()
{
    if (!edName->text().isEmpty())
        accept();
}

void TfmSchedulePoints2::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    edName->setFocus();
    edName->selectAll();
}

}  // namespace corvane
