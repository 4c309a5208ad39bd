/*
 * Builds a list dialog for picking one object. It neither fills the list nor reads the choice; it
 * only turns the buttons and a double click into accepted or rejected.
 */
#include "monitor/windows/tfmobjects.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

TfmObjects::TfmObjects(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmObjects"));
    setWindowTitle(QStringLiteral("Объекты"));
    auto* layout = new QVBoxLayout(this);
    lbObjects = new QListWidget(this);
    lbObjects->setObjectName(QStringLiteral("lbObjects"));
    layout->addWidget(lbObjects);
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    // button() returns null when the box has no such button; the comma keeps both calls under this
    // one test.
    if (QPushButton* go = buttons->button(QDialogButtonBox::Ok))
        go->setObjectName(QStringLiteral("btGo")), go->setText(QStringLiteral("Перейти к выбранному объекту"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(lbObjects, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

}  // namespace corvane
