#include "geo/windows/tfmcomment.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace corvane {

TfmComment::TfmComment(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmComment"));
    setWindowTitle(QStringLiteral("Примечание"));
    auto* layout = new QVBoxLayout(this);
    lbComment = new QLabel(QStringLiteral("Текст примечания:"), this);
    lbComment->setObjectName(QStringLiteral("lbComment"));
    layout->addWidget(lbComment);
    edComment = new QLineEdit(this);
    edComment->setObjectName(QStringLiteral("edComment"));
    layout->addWidget(edComment);
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TfmComment::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    edComment->selectAll();
    edComment->setFocus();
}

}  // namespace corvane
