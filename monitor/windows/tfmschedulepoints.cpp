#include "monitor/windows/tfmschedulepoints.h"

#include "shell/numtext.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>

namespace corvane {

QString positionText(double degrees)
{
    return NumText(okr2(6, degrees));
}

TfmSchedulePoints::TfmSchedulePoints(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSchedulePoints"));
    setWindowTitle(QStringLiteral("Точка расписания"));
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMaxLength(128);
    edLat = new QLineEdit(this);
    edLat->setObjectName(QStringLiteral("edLat"));
    edLon = new QLineEdit(this);
    edLon->setObjectName(QStringLiteral("edLon"));
    for (QLineEdit* e : {edLat, edLon}) {
        e->setReadOnly(true);
        e->setEnabled(false);
    }
    dtpTime = new QTimeEdit(this);
    dtpTime->setObjectName(QStringLiteral("dtpTime"));
    dtpTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    cbEndRace = new QComboBox(this);
    cbEndRace->setObjectName(QStringLiteral("cbEndRace"));
    cbEndRace->addItems({QStringLiteral("Нет"), QStringLiteral("Да")});
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Имя точки:"), edName);
    form->addRow(QStringLiteral("Широта:"), edLat);
    form->addRow(QStringLiteral("Долгота:"), edLon);
    form->addRow(QStringLiteral("Время точки:"), dtpTime);
    form->addRow(QStringLiteral("Окончание рейса:"), cbEndRace);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("ОК"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("btOk"));
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("btCancel"));
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfmSchedulePoints::ok_press);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(edName, &QLineEdit::returnPressed, this, &TfmSchedulePoints::ok_press);
}

void TfmSchedulePoints::showPosition(double lon, double lat)
{
    edLon->setText(positionText(lon));
    edLat->setText(positionText(lat));
}

void TfmSchedulePoints::ok_press()
{
    if (!edName->text().isEmpty())
        accept();
}

void TfmSchedulePoints::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    edName->setFocus();
    edName->selectAll();
}

}  // namespace corvane
