/*
 * Edits one timetable row. load() keeps a copy of the whole row and shows its editable part in the
 * widgets; values() starts from that copy and overwrites just the edited fields, so load() has to
 * come before values() for the rest of the row to be right. OK and Enter both go through ok_press.
 */
#include "monitor/windows/tfmaddschedule.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace corvane {
namespace {

QSpinBox* spin(QWidget* parent, const char* name, int max)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    // The lower bound is 1, so a loaded 0 is shown, and given back by values(), as 1.
    s->setRange(1, max);
    return s;
}

// Puts a field and its unit label side by side so that the form can take them as one row. Adding
// the field to the row's layout makes the box its parent, and the names of box and label derive
// from the field's, as in "spFuelBox" and "spFuelUnit".
QWidget* withUnit(QWidget* field, const QString& unit)
{
    auto* box = new QWidget(field->parentWidget());
    box->setObjectName(field->objectName() + QStringLiteral("Box"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(field);
    auto* label = new QLabel(unit, box);
    label->setObjectName(field->objectName() + QStringLiteral("Unit"));
    row->addWidget(label);
    return box;
}

}  // namespace

TfmAddSchedule::TfmAddSchedule(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAddSchedule"));
    setWindowTitle(QStringLiteral("Расписание"));
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMaxLength(128);
    cbGroup = new QComboBox(this);
    cbGroup->setObjectName(QStringLiteral("cbGroup"));
    spInterval1 = spin(this, "spInterval1", 7199);
    spInterval2 = spin(this, "spInterval2", 7200);
    spFuel = spin(this, "spFuel", 100000);

    auto* form = new QFormLayout(this);
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    form->addRow(QStringLiteral("Введите имя расписания:"), edName);
    form->addRow(QStringLiteral("Выберите группу расписания:"), cbGroup);
    form->addRow(QStringLiteral("Интервал времени, не являющийся нарушением:"),
                 withUnit(spInterval1, QStringLiteral("секунд")));
    form->addRow(QStringLiteral("Допустимое незначительное нарушение расписания:"),
                 withUnit(spInterval2, QStringLiteral("секунд")));
    form->addRow(QStringLiteral("Плановый расход топлива по данному расписанию:"),
                 withUnit(spFuel, QStringLiteral("литров")));
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("ОК"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btOk"));
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("btCancel"));
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfmAddSchedule::ok_press);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(edName, &QLineEdit::returnPressed, this, &TfmAddSchedule::ok_press);
}

void TfmAddSchedule::load(const ScheduleRow& row, const QVector<ScheduleGroup>& groups)
{
    row_ = row;
    edName->setText(row.name);
    cbGroup->clear();
    int at = 0;
    for (const ScheduleGroup& g : groups) {
        if (g.id == row.idGroup)
            at = cbGroup->count();
        // The group id travels as item data, so values() does not depend on names, which may
        // repeat.
        cbGroup->addItem(g.name, g.id);
    }
    if (cbGroup->count() > 0)
        cbGroup->setCurrentIndex(at);
    spInterval1->setValue(row.interval1);
    spInterval2->setValue(row.interval2);
    // The limit is applied in 64 bits before narrowing: a plan of 5000000000 becomes 100000
    // instead of being cut to an unrelated int.
    spFuel->setValue(int(std::min<qint64>(row.planFuel, spFuel->maximum())));
}

ScheduleRow TfmAddSchedule::values() const
{
    ScheduleRow r = row_;
    r.name = edName->text();
    // With no groups in the list nothing is selected, and the row keeps the group id it was loaded
    // with.
    if (cbGroup->currentIndex() >= 0)
        r.idGroup = cbGroup->currentData().toInt();
    r.interval1 = spInterval1->value();
    r.interval2 = spInterval2->value();
    r.planFuel = spFuel->value();
    return r;
}

void TfmAddSchedule::ok_press()
{
    if (edName->text().isEmpty())
        return;
    accept();
}

// Puts the cursor in the name each time the dialog is shown, since the name is what OK depends on.
void TfmAddSchedule::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    edName->setFocus();
}

}  // namespace corvane
