/*
 * Fills a given panel with a read-only text box above two buttons and hides it; the widgets are
 * children of the panel, which deletes them.
 */
#include "monitor/windows/plan_reminder.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

PlanReminder::PlanReminder(QFrame& panel)
{
    // A layout already on the panel must be a QBoxLayout, since the cast does not check it.
    auto* layout = panel.layout() ? static_cast<QBoxLayout*>(panel.layout()) : new QVBoxLayout(&panel);
    mePlan = new QPlainTextEdit(&panel);
    mePlan->setObjectName(QStringLiteral("mePlan"));
    mePlan->setReadOnly(true);
    // Stretch 1 gives the text the spare height.
    layout->addWidget(mePlan, 1);
    auto* buttons = new QHBoxLayout;
    btCheckPlan = new QPushButton(QStringLiteral("Проверить"), &panel);
    btCheckPlan->setObjectName(QStringLiteral("btCheckPlan"));
    btCloPlan = new QPushButton(QStringLiteral("Закрыть"), &panel);
    btCloPlan->setObjectName(QStringLiteral("btCloPlan"));
    buttons->addWidget(btCheckPlan);
    buttons->addWidget(btCloPlan);
    layout->addLayout(buttons);
    panel.hide();
}

}  // namespace corvane
