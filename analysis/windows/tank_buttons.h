#pragma once
// The three tank buttons beside the fuel gauge: `btZond1` ("1", the first
// tank), `btZond2` ("2", the second tank), `btZond12` ("1+2", both; pressed
// at start). Exactly one of them is pressed. A press does nothing while no
// object is selected or while another press is being handled; otherwise it
// becomes the pressed one and the gauge is refreshed.
#include "analysis/fuel_level.h"

#include <QWidget>

class QToolButton;

namespace corvane {

// Whether an object is chosen (get_select_object() >= 0).
class TankObjectChoice {
public:
    virtual ~TankObjectChoice() = default;
    virtual bool objectChosen() const = 0;
};

class TankButtons : public QWidget {
    Q_OBJECT
public:
    explicit TankButtons(QWidget* parent = nullptr);

    // Where the buttons ask whether an object is chosen; none: never.
    void setObjectChoice(const TankObjectChoice* choice) { m_choice = choice; }

    TankChoice tank() const { return m_tank; }

    // The handlers of the three buttons.
    void btZond1MouseUp() { press(TankChoice::Tank1); }
    void btZond2Click() { press(TankChoice::Tank2); }
    void btZond12MouseUp() { press(TankChoice::Both); }

    QToolButton* button(TankChoice tank) const;

signals:
    // A press made `tank` the pressed one: the gauge is refreshed
    // (refresh_fuel_level). A press during it is ignored.
    void tankChosen(TankChoice tank);

private:
    void press(TankChoice tank);
    void showPressed();

    QToolButton* m_bt1;
    QToolButton* m_bt2;
    QToolButton* m_bt12;
    TankChoice m_tank = TankChoice::Both;
    bool m_busy = false;
    const TankObjectChoice* m_choice = nullptr;
};

}  // namespace corvane
