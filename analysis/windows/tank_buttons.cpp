/*
 * Builds a row of three checkable buttons and keeps the one for the current tank choice pressed. A
 * click runs its handler and then press(), which records the choice, redraws the row and emits
 * tankChosen, or just redraws when the press is refused. The stored choice decides what is shown,
 * since a click toggles a button by itself.
 */
#include "analysis/windows/tank_buttons.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace corvane {

namespace {

QToolButton* makeButton(QWidget* parent, const char* name, const QString& text, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    b->setCheckable(true);
    b->setAutoRaise(true);
    return b;
}

}  // namespace

TankButtons::TankButtons(QWidget* parent) : QWidget(parent)
{
    m_bt1 = makeButton(this, "btZond1", QStringLiteral("1"), QStringLiteral("Первый бак"));
    m_bt2 = makeButton(this, "btZond2", QStringLiteral("2"), QStringLiteral("Второй бак"));
    m_bt12 = makeButton(this, "btZond12", QStringLiteral("1+2"), QString());
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(m_bt1);
    row->addWidget(m_bt2);
    row->addWidget(m_bt12);
    connect(m_bt1, &QToolButton::clicked, this, [this] { btZond1MouseUp(); });
    connect(m_bt2, &QToolButton::clicked, this, [this] { btZond2Click(); });
    connect(m_bt12, &QToolButton::clicked, this, [this] { btZond12MouseUp(); });
    showPressed();
}

QToolButton* TankButtons::button(TankChoice tank) const
{
    switch (tank) {
    case TankChoice::Tank1:
        return m_bt1;
    case TankChoice::Tank2:
        return m_bt2;
    case TankChoice::Both:
        break;
    }
    return m_bt12;
}

void TankButtons::showPressed()
{
    m_bt1->setChecked(m_tank == TankChoice::Tank1);
    m_bt2->setChecked(m_tank == TankChoice::Tank2);
    m_bt12->setChecked(m_tank == TankChoice::Both);
}

// Pressing the tank already chosen is not filtered out: its button is checked again and tankChosen
// is emitted once more.
void TankButtons::press(TankChoice tank)
{
    if (m_busy || !m_choice || !m_choice->objectChosen()) {
        showPressed();  // a click toggled the button: put it back
        return;
    }
    // Held during the emit, so a press made from within a slot is refused; the choice is stored
    // first, so slots calling tank() get the new one.
    m_busy = true;
    m_tank = tank;
    showPressed();
    emit tankChosen(tank);
    m_busy = false;
}

}  // namespace corvane
