/*
 * Lets the user choose between all trips and a number of recent days, and reports the choice
 * through days() as one integer. The radio buttons share this dialog as parent, so Qt makes them
 * exclusive although they sit in different layouts.
 */
#include "analysis/windows/tfmcalcraces.h"

#include "shell/windows/dialog_buttons.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace corvane {

TfmCalcRaces::TfmCalcRaces(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmCalcRaces"));
    setWindowTitle(QStringLiteral("Пересчет рейсов"));
    auto* column = new QVBoxLayout(this);
    rb1 = new QRadioButton(QStringLiteral("Пересчитать все рейсы"), this);
    rb1->setObjectName(QStringLiteral("rb1"));
    rb1->setChecked(true);
    column->addWidget(rb1);
    auto* last = new QHBoxLayout;
    rb2 = new QRadioButton(QStringLiteral("Пересчитать рейсы за последние"), this);
    rb2->setObjectName(QStringLiteral("rb2"));
    spInterval = new QSpinBox(this);
    spInterval->setObjectName(QStringLiteral("spInterval"));
    // The minimum of 1 keeps a chosen period distinct from the 0 that days() returns for all
    // trips.
    spInterval->setRange(1, 1000);
    spInterval->setValue(2);
    lbDays = new QLabel(QStringLiteral("суток"), this);
    lbDays->setObjectName(QStringLiteral("lbDays"));
    last->addWidget(rb2);
    last->addWidget(spInterval);
    last->addWidget(lbDays);
    last->addStretch(1);
    column->addLayout(last);
    std::tie(btOk, btCancel)
        = addDialogButtons(this, column, "btOk", QStringLiteral("ОК"), "btCancel", QStringLiteral("Отмена"));

    // The number of days counts only while its choice is made.
    const auto follow = [this] {
        spInterval->setEnabled(rb2->isChecked());
        lbDays->setEnabled(rb2->isChecked());
    };
    // toggled fires only on a change, so the initial state, with the day count disabled, needs
    // this direct call.
    follow();
    connect(rb2, &QRadioButton::toggled, this, follow);
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TfmCalcRaces::days() const
{
    // The spin box keeps its number while disabled: with 5 entered and rb1 then chosen, the result
    // is still 0.
    return rb2->isChecked() ? spInterval->value() : 0;
}

}  // namespace corvane
