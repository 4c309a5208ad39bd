#pragma once
// The planner's two floating panels of the main window: the notice paShed
// (lbShed, the explanation, the due tasks mem, btShed "Отменить задания",
// btShedStart "Выполнить немедленно") and the power-off countdown paShut
// (lbShut, btShut "Отменить"). Built into the frames the main window keeps;
// the buttons call the planner. And the planner's ribbon button.
#include "data/maintenance_planner.h"

class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;
class QWidget;

namespace corvane {

class PlannerPanels : public PlannerView {
public:
    PlannerPanels(QFrame* paShed, QFrame* paShut, MaintenancePlanner& planner);

    void showNotice(const QStringList& dueTasks) override;
    void hideNotice() override;
    void setNoticeText(const QString& text) override;
    void showShutdown(bool shown) override;
    void setShutdownText(const QString& text) override;

    QLabel* lbShed = nullptr;
    QListWidget* mem = nullptr;
    QPushButton* btShed = nullptr;
    QPushButton* btShedStart = nullptr;
    QLabel* lbShut = nullptr;
    QPushButton* btShut = nullptr;

private:
    void centre(QFrame* panel);

    QFrame* paShed_;
    QFrame* paShut_;
};

// "Планировщик" (`btCalendar`, the calendar of the program's service
// events) at the end of a ribbon group.
QToolButton* addCalendarButton(QWidget* group);

}  // namespace corvane
