/*
 * Creates four report buttons in a ribbon group and hands their pointers back in one struct,
 * connecting no clicks here, so the caller wires them through that struct.
 */
#include "analysis/windows/report_ribbon_buttons.h"

#include "shell/windows/tool_buttons.h"

#include <QString>
#include <QToolButton>

namespace corvane {

namespace {

// The caption is passed twice, so the button's label and its hint cannot drift apart.
QToolButton* reportButton(QWidget* group, const char* name, const QString& caption, QStyle::StandardPixmap icon)
{
    return ribbonToolButton(group, name, caption, caption, icon);
}

}  // namespace

ReportRibbonButtons addReportRibbonButtons(QWidget* group)
{
    // The calls run in the order the buttons stand in the group, so moving one moves its button.
    ReportRibbonButtons b;
    b.AdvGlowButton40 = reportButton(group, "AdvGlowButton40", QStringLiteral("Заправки/сливы"),
                                     QStyle::SP_FileDialogDetailedView);
    b.btCharge = reportButton(group, "btCharge", QStringLiteral("Показать заправки/сливы топлива на треке"),
                              QStyle::SP_DialogApplyButton);
    b.btIn4 = reportButton(group, "btIn4", QStringLiteral("Диаграмма входа №4"), QStyle::SP_FileDialogInfoView);
    b.btProbeg = reportButton(group, "btProbeg", QStringLiteral("Перерасчет пробега по объектам"),
                              QStyle::SP_BrowserReload);
    return b;
}

}  // namespace corvane
