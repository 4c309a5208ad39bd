#include "geo/windows/tfmnameprofile.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace corvane {

TfmNameProfile::TfmNameProfile(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmNameProfile"));
    setWindowTitle(QStringLiteral("Имя профиля"));
    auto* layout = new QVBoxLayout(this);
    auto* lbName = new QLabel(QStringLiteral("Введите име профиля:"), this);
    lbName->setObjectName(QStringLiteral("lbName"));
    layout->addWidget(lbName);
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

void TfmNameProfile::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    edName->selectAll();
    edName->setFocus();
}

}  // namespace corvane
