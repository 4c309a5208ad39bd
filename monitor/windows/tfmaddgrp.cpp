/*
 * Asks for a group name of up to 128 characters, which stays readable in edName after the dialog
 * closes. The OK button and Enter in the field both lead to ok_press, while the other button
 * rejects directly.
 */
#include "monitor/windows/tfmaddgrp.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

TfmAddGrp::TfmAddGrp(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAddGrp"));
    setWindowTitle(QStringLiteral("Имя группы"));
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMaxLength(128);
    auto* column = new QVBoxLayout(this);
    column->addWidget(edName);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("ОК"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("btOk"));
    buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("btClose"));
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfmAddGrp::ok_press);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(edName, &QLineEdit::returnPressed, this, &TfmAddGrp::ok_press);
}

// Takes the place of a direct accept so that an empty name leaves the dialog open and the user can
// go on typing.
void TfmAddGrp::ok_press()
{
    if (!edName->text().isEmpty())
        accept();
}

}  // namespace corvane
