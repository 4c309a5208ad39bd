#pragma once
// The three tank buttons beside the fuel gauge: `btZond1` ("1", the first
// tank), `btZond2` ("2", the second tank), `btZond12` ("1+2", both; pressed
// at start). Exactly one of them is pressed. A press does nothing while no
// object is selected or while another press is being handled; otherwise it
// becomes the pressed one and the gauge is refreshed.
#include "analysis/fuel_level.h"

#include <QWidget>

#include <functional>

class QToolButton;

namespace corvane {

class TankButtons : public QWidget {
    Q_OBJECT
public:
    explicit TankButtons(QWidget* parent = nullptr);

    // Whether an object is selected (get_select_object() >= 0).
    void setHasSelection(std::function<bool()> fn) { m_hasSelection = std::move(fn); }
    // refresh_fuel_level.
    void setRefresh(std::function<void()> fn) { m_refresh = std::move(fn); }

    TankChoice tank() const { return m_tank; }

    // The handlers of the three buttons.
    void btZond1MouseUp() { press(TankChoice::Tank1); }
    void btZond2Click() { press(TankChoice::Tank2); }
    void btZond12MouseUp() { press(TankChoice::Both); }

    QToolButton* button(TankChoice tank) const;

private:
    void press(TankChoice tank);
    void showPressed();

    QToolButton* m_bt1;
    QToolButton* m_bt2;
    QToolButton* m_bt12;
    TankChoice m_tank = TankChoice::Both;
    bool m_busy = false;
    std::function<bool()> m_hasSelection;
    std::function<void()> m_refresh;
};

}  // namespace corvane
