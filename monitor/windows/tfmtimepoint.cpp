#include "monitor/windows/tfmtimepoint.h"

#include "shell/daycount.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace corvane {

TfmTimePoint::TfmTimePoint(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmTimePoint"));
    setWindowTitle(QStringLiteral("Время прохождения точки"));
    auto* top = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Задайте время прохождения точки:"), this);
    label->setObjectName(QStringLiteral("lbTime"));
    top->addWidget(label);
    auto* row = new QHBoxLayout;
    dtDate = new QDateEdit(this);
    dtDate->setObjectName(QStringLiteral("dtDate"));
    dtDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    dtDate->setCalendarPopup(true);
    dtTime = new QTimeEdit(this);
    dtTime->setObjectName(QStringLiteral("dtTime"));
    dtTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    row->addWidget(dtDate);
    row->addWidget(dtTime);
    top->addLayout(row);
    auto* buttons = new QHBoxLayout;
    btOk = new QPushButton(QStringLiteral("OK"), this);
    btOk->setObjectName(QStringLiteral("btOk"));
    btCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    buttons->addStretch();
    buttons->addWidget(btOk);
    buttons->addWidget(btCancel);
    top->addLayout(buttons);
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmTimePoint::setNow(double now)
{
    const QDateTime dt = fromDayCount(now);
    dtDate->setDate(dt.date());
    dtTime->setTime(dt.time());
}

double TfmTimePoint::value() const
{
    return toDayCount(QDateTime(dtDate->date(), dtTime->time(), Qt::UTC));
}

void TfmTimePoint::showEvent(QShowEvent* event)
{
    setNow(Now());
    QDialog::showEvent(event);
}

}  // namespace corvane
