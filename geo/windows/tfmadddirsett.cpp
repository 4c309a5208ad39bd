/*
 * Asks for a name and lets OK through only when something other than spaces is typed. The caller
 * fills both fields with prepare and reads name() afterwards. Trimming serves the test only, so
 * the returned name keeps its outer spaces.
 */
#include "geo/windows/tfmadddirsett.h"

#include "shell/windows/dialog_buttons.h"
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
    std::tie(btOk, btCancel)
        = addDialogButtons(this, column, "btOk", QStringLiteral("OK"), "btCancel", QStringLiteral("Отмена"));
    btOk->setEnabled(false);
    connect(edName, &QLineEdit::textChanged, this,
            [this](const QString& t) { btOk->setEnabled(!t.trimmed().isEmpty()); });
    // The name is tested again at the click, so acceptance does not rest on the button's state
    // alone.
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
    // textChanged is not emitted when the new text equals the old one, so the button's state is
    // set here as well.
    btOk->setEnabled(!name.trimmed().isEmpty());
}

QString TfmAddDirSett::name() const
{
    return edName->text();
}

}  // namespace corvane
