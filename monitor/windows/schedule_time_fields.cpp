/*
 * Makes the date, time and minutes fields that schedule dialogs share, with the same formats and
 * object names wherever they are used. The date and time editors can be taken singly or as part of
 * the grid. Each widget is a child of the dialog passed in, which deletes it.
 */
#include "monitor/windows/schedule_time_fields.h"

#include <QBoxLayout>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTimeEdit>

namespace corvane {

QDateEdit* scheduleDateEdit(QWidget* dialog)
{
    auto* date = new QDateEdit(dialog);
    date->setObjectName(QStringLiteral("dtDate"));
    date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    date->setCalendarPopup(true);
    return date;
}

QTimeEdit* scheduleTimeEdit(QWidget* dialog)
{
    auto* time = new QTimeEdit(dialog);
    time->setObjectName(QStringLiteral("dtTime"));
    time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    return time;
}

// Returns pointers the caller reads and fills but does not own. The minutes start at 15 and stay
// within 1 to 100, so they are never zero; date and time keep Qt's defaults until the caller sets
// them.
ScheduleMomentFields addScheduleMomentGrid(QWidget* dialog, QBoxLayout* column, const char* momentLabel,
                                           const QString& momentText, const QString& minutesText)
{
    auto label = [dialog](const char* name, const QString& text) {
        auto* l = new QLabel(text, dialog);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    ScheduleMomentFields f;
    auto* g = new QGridLayout;
    f.date = scheduleDateEdit(dialog);
    f.time = scheduleTimeEdit(dialog);
    f.minutes = new QSpinBox(dialog);
    f.minutes->setObjectName(QStringLiteral("spTime"));
    f.minutes->setRange(1, 100);
    f.minutes->setValue(15);
    g->addWidget(label(momentLabel, momentText), 0, 0);
    g->addWidget(f.date, 0, 1);
    g->addWidget(f.time, 0, 2);
    g->addWidget(label("lbSpTime", minutesText), 1, 0);
    g->addWidget(f.minutes, 1, 1);
    g->addWidget(label("lbSpTimeM", QStringLiteral("минут")), 1, 2);
    column->addLayout(g);
    return f;
}

}  // namespace corvane
