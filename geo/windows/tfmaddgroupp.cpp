#include "geo/windows/tfmaddgroupp.h"

#include "geo/bookmark_edit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

TfmAddGroupP::TfmAddGroupP(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAddGroupP"));
    setWindowTitle(QStringLiteral("Группа"));
    auto* column = new QVBoxLayout(this);
    auto* caption = new QLabel(QStringLiteral("Введите имя группы/подгруппы:"), this);
    caption->setObjectName(QStringLiteral("lbName"));
    column->addWidget(caption);
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMaxLength(256);
    column->addWidget(edName);
    lbRefused = new QLabel(this);
    lbRefused->setObjectName(QStringLiteral("lbRefused"));
    lbRefused->setStyleSheet(QStringLiteral("color: #b00000"));
    lbRefused->hide();
    column->addWidget(lbRefused);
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
    connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(edName, &QLineEdit::textChanged, lbRefused, &QWidget::hide);
}

QString TfmAddGroupP::name() const
{
    return edName->text();
}

void TfmAddGroupP::btOkClick()
{
    const QString n = name();
    if (n.isEmpty())
        return;
    if (!validGroupName(n)) {
        lbRefused->setText(QStringLiteral("Имя группы не может содержать символ \"|\""));
        lbRefused->show();
        return;
    }
    accept();
}

}  // namespace corvane
