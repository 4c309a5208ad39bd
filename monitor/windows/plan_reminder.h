#pragma once
// The contents of the main window's reminder panel paPlan: the read-only
// text mePlan over the buttons btCheckPlan ("Проверить") and btCloPlan
// ("Закрыть"). The panel starts hidden; the reminder shows it.
class QFrame;
class QPlainTextEdit;
class QPushButton;

namespace corvane {

struct PlanReminder {
    // Fills `panel` (its own vertical layout when it has none).
    explicit PlanReminder(QFrame& panel);

    QPlainTextEdit* mePlan = nullptr;
    QPushButton* btCheckPlan = nullptr;
    QPushButton* btCloPlan = nullptr;
};

}  // namespace corvane
