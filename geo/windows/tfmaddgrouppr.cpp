#include "geo/windows/tfmaddgrouppr.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace corvane {

TfmAddGroupPr::TfmAddGroupPr(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAddGroupPr"));
    setWindowTitle(QStringLiteral("Имя группы примитивов"));
    auto* layout = new QVBoxLayout(this);
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    layout->addWidget(edName);
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (!edName->text().isEmpty())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TfmAddGroupPr::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    edName->selectAll();
    edName->setFocus();
}

}  // namespace corvane
