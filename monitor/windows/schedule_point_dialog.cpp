/*
 * Builds the name, latitude and longitude rows of a point dialog and lets it close as accepted
 * only through ok_press. The constructor adds the shared rows, a subclass appends its own, and
 * addButtons comes last because the form keeps rows in the order they were added. Both ways of
 * confirming, the OK button and Enter in the name, run the same test.
 */
#include "monitor/windows/schedule_point_dialog.h"

#include "shell/numtext.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace corvane {

QString positionText(double degrees)
{
    return NumText(okr2(6, degrees));
}

SchedulePointDialog::SchedulePointDialog(const char* window, const QString& title, int nameLength, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QLatin1String(window));
    setWindowTitle(title);
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMaxLength(nameLength);
    edLat = new QLineEdit(this);
    edLat->setObjectName(QStringLiteral("edLat"));
    edLon = new QLineEdit(this);
    edLon->setObjectName(QStringLiteral("edLon"));
    for (QLineEdit* e : {edLat, edLon}) {
        e->setReadOnly(true);
        e->setEnabled(false);
    }
    form_ = new QFormLayout(this);
    form_->addRow(QStringLiteral("Имя точки:"), edName);
    form_->addRow(QStringLiteral("Широта:"), edLat);
    form_->addRow(QStringLiteral("Долгота:"), edLon);
}

// OK goes to ok_press rather than straight to accept, so a click cannot get round the name test;
// Cancel rejects without one.
void SchedulePointDialog::addButtons()
{
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("ОК"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("btOk"));
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("btCancel"));
    form_->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &SchedulePointDialog::ok_press);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(edName, &QLineEdit::returnPressed, this, &SchedulePointDialog::ok_press);
}

void SchedulePointDialog::showPosition(double lon, double lat)
{
    edLon->setText(positionText(lon));
    edLat->setText(positionText(lat));
}

// With an empty name nothing happens: the dialog stays open and its exec() does not return.
void SchedulePointDialog::ok_press()
{
    if (!edName->text().isEmpty())
        accept();
}

void SchedulePointDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    edName->setFocus();
    edName->selectAll();
}

}  // namespace corvane
