/*
 * Builds the contents of two frames it is given and shows, hides and rewrites them on request,
 * while clicks on their buttons go straight to the planner. Either frame may be null: its widgets
 * are then not made, their pointers stay null and the calls for that panel do nothing. The widgets
 * belong to the frames and are held here by plain pointers, so the panels must not be called once
 * the frames are gone.
 */
#include "data/windows/planner_panels.h"

#include "shell/windows/tool_buttons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane {

// The planner is the context object of each connection, so its destruction ends the connections
// and the reference in the lambdas is not used afterwards.
PlannerPanels::PlannerPanels(QFrame* paShed, QFrame* paShut, MaintenancePlanner& planner)
    : paShed_(paShed), paShut_(paShut)
{
    if (paShed_) {
        auto* column = new QVBoxLayout(paShed_);
        lbShed = new QLabel(QStringLiteral("Выполнение запланированных заданий начнется через 30 секунд"), paShed_);
        lbShed->setObjectName(QStringLiteral("lbShed"));
        QFont bold = lbShed->font();
        bold.setBold(true);
        lbShed->setFont(bold);
        column->addWidget(lbShed);
        auto* explanation = new QLabel(
            QStringLiteral("ВНИМАНИЕ!!! Имеются запланированные задания, срок\n"
                           "выполнения которых уже наступил. Выполнение этих заданий\n"
                           "может занять длительное время. Если вы хотите начать работать с\n"
                           "программой немедленно, нажмите кнопку \"Отменить задания\""),
            paShed_);
        explanation->setObjectName(QStringLiteral("lbShedInfo"));
        column->addWidget(explanation);
        mem = new QListWidget(paShed_);
        mem->setObjectName(QStringLiteral("mem"));
        column->addWidget(mem);
        auto* buttons = new QHBoxLayout;
        btShedStart = new QPushButton(QStringLiteral("Выполнить немедленно"), paShed_);
        btShedStart->setObjectName(QStringLiteral("btShedStart"));
        btShed = new QPushButton(QStringLiteral("Отменить задания"), paShed_);
        btShed->setObjectName(QStringLiteral("btShed"));
        buttons->addWidget(btShedStart);
        buttons->addWidget(btShed);
        column->addLayout(buttons);
        // centre() works with the panel's present size, so the frame gets one here: what the
        // layout asks for, but at least 420 x 240.
        paShed_->resize(paShed_->sizeHint().expandedTo(QSize(420, 240)));
        QObject::connect(btShed, &QPushButton::clicked, &planner, [&planner] { planner.btShedClick(); });
        QObject::connect(btShedStart, &QPushButton::clicked, &planner, [&planner] { planner.btShedStartClick(); });
    }
    if (paShut_) {
        auto* column = new QVBoxLayout(paShut_);
        lbShut = new QLabel(QStringLiteral("Компьютер будет выключен через 60 секунд"), paShut_);
        lbShut->setObjectName(QStringLiteral("lbShut"));
        column->addWidget(lbShut);
        btShut = new QPushButton(QStringLiteral("Отменить"), paShut_);
        btShut->setObjectName(QStringLiteral("btShut"));
        column->addWidget(btShut, 0, Qt::AlignHCenter);
        QObject::connect(btShut, &QPushButton::clicked, &planner, [&planner] { planner.btShutClick(); });
    }
}

void PlannerPanels::centre(QFrame* panel)
{
    QWidget* outer = panel->parentWidget();
    if (!outer)
        return;
    // A panel of 420 x 240 in a parent of 1000 x 700 goes to (290, 230). The place is worked out
    // once per showing and does not follow a later resize of the parent.
    panel->move((outer->width() - panel->width()) / 2, (outer->height() - panel->height()) / 2);
    // Siblings higher in the stacking order would otherwise cover the panel.
    panel->raise();
}

void PlannerPanels::showNotice(const QStringList& dueTasks)
{
    if (!paShed_)
        return;
    // A second notice replaces the tasks of the first.
    mem->clear();
    mem->addItems(dueTasks);
    centre(paShed_);
    paShed_->show();
}

void PlannerPanels::hideNotice()
{
    if (paShed_)
        paShed_->hide();
}

void PlannerPanels::setNoticeText(const QString& text)
{
    if (lbShed)
        lbShed->setText(text);
}

void PlannerPanels::showShutdown(bool shown)
{
    if (!paShut_)
        return;
    // Placed before it becomes visible, so it does not appear elsewhere and jump.
    if (shown)
        centre(paShut_);
    paShut_->setVisible(shown);
}

void PlannerPanels::setShutdownText(const QString& text)
{
    if (lbShut)
        lbShut->setText(text);
}

QToolButton* addCalendarButton(QWidget* group)
{
    QToolButton* b = ribbonToolButton(group, "btCalendar", QStringLiteral("Планировщик"),
                                      QStringLiteral("Планировщик сервисных событий программы"),
                                      QStyle::SP_FileDialogInfoView);
    b->setMinimumWidth(64);
    return b;
}

}  // namespace corvane
