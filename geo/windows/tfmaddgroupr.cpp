#include "geo/windows/tfmaddgroupr.h"

#include "geo/bookmark_edit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

TfmAddGroupR::TfmAddGroupR(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAddGroupR"));
    setWindowTitle(QStringLiteral("Группа маршрутов"));
    auto* column = new QVBoxLayout(this);
    auto* caption = new QLabel(QStringLiteral("Введите имя группы/подгруппы маршрутов:"), this);
    caption->setObjectName(QStringLiteral("Label1"));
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
    TeButton1 = new QPushButton(QStringLiteral("OK"), this);
    TeButton1->setObjectName(QStringLiteral("TeButton1"));
    TeButton1->setDefault(true);
    TeButton2 = new QPushButton(QStringLiteral("Отмена"), this);
    TeButton2->setObjectName(QStringLiteral("TeButton2"));
    buttons->addWidget(TeButton1);
    buttons->addWidget(TeButton2);
    column->addLayout(buttons);
    connect(TeButton1, &QPushButton::clicked, this, [this] { TeButton1Click(); });
    connect(TeButton2, &QPushButton::clicked, this, &QDialog::reject);
    connect(edName, &QLineEdit::textChanged, lbRefused, &QWidget::hide);
}

QString TfmAddGroupR::name() const
{
    return edName->text();
}

void TfmAddGroupR::TeButton1Click()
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
