#pragma once
// The planner of the scheduled maintenance tasks "Календарь событий": per
// task its switch chOperN, the date and time of its last run (dtOperN,
// tmOperN, local), its period kind cbOperN and the minutes of the kind
// "Другое" spOperN; chShutdown switches the computer off after the tasks.
// On show the controls take the settings; "Применить" (AdvGlowButton2)
// puts them back and closes with OK, "Закрыть" (AdvGlowButton1) with
// cancel. Saving and the timer are the caller's.
#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QPushButton;
class QSpinBox;
class QTimeEdit;

namespace corvane {

struct Settings;

class TfmCalendar : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTasks = 5;

    explicit TfmCalendar(QWidget* parent = nullptr);

    // The settings the dialog shows and changes (none: the dialog does nothing).
    void setSettings(Settings* settings) { settings_ = settings; }

    // The controls from the settings / back into them.
    void load();
    void apply();
    // A task's controls enabled by its switch; spOperN only for the kind "Другое".
    void refreshEnabled(int task);

    std::array<QCheckBox*, kTasks> chOper{};
    std::array<QDateEdit*, kTasks> dtOper{};
    std::array<QTimeEdit*, kTasks> tmOper{};
    std::array<QComboBox*, kTasks> cbOper{};
    std::array<QSpinBox*, kTasks> spOper{};
    QCheckBox* chShutdown = nullptr;
    QPushButton* AdvGlowButton1 = nullptr;
    QPushButton* AdvGlowButton2 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    Settings* settings_ = nullptr;
};

}  // namespace corvane
