#include "geo/windows/tfmadddirsett.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

TfmAddDirSett::TfmAddDirSett(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAddDirSett"));
    setWindowTitle(QStringLiteral("Населенный пункт"));
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMaxLength(255);
    edCrd = new QLineEdit(this);
    edCrd->setObjectName(QStringLiteral("edCrd"));
    edCrd->setReadOnly(true);
    form->addRow(QStringLiteral("Имя пункта:"), edName);
    form->addRow(QStringLiteral("Координаты:"), edCrd);
    column->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btOk = new QPushButton(QStringLiteral("OK"), this);
    btOk->setObjectName(QStringLiteral("btOk"));
    btOk->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    buttons->addWidget(btOk);
    buttons->addWidget(btCancel);
    column->addLayout(buttons);
    btOk->setEnabled(false);
    connect(edName, &QLineEdit::textChanged, this,
            [this](const QString& t) { btOk->setEnabled(!t.trimmed().isEmpty()); });
    connect(btOk, &QPushButton::clicked, this, [this] {
        if (!name().trimmed().isEmpty())
            accept();
    });
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmAddDirSett::prepare(const QString& crdText, const QString& name)
{
    edCrd->setText(crdText);
    edName->setText(name);
    btOk->setEnabled(!name.trimmed().isEmpty());
}

QString TfmAddDirSett::name() const
{
    return edName->text();
}

}  // namespace corvane
