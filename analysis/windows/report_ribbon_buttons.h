#pragma once
// The report pages' buttons in a ribbon group, each with its caption as its
// hint: "Заправки/сливы" (`AdvGlowButton40`, the fills and drains window),
// `btCharge` (the fills and drains on the track), `btIn4` (the input-4
// chart) and `btProbeg` (the mileage recalculation).
class QToolButton;
class QWidget;

namespace corvane {

struct ReportRibbonButtons {
    QToolButton* AdvGlowButton40 = nullptr;
    QToolButton* btCharge = nullptr;
    QToolButton* btIn4 = nullptr;
    QToolButton* btProbeg = nullptr;
};

// The four, in this order, at the end of the group.
ReportRibbonButtons addReportRibbonButtons(QWidget* group);

}  // namespace corvane
