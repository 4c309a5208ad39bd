/*
 * Builds a status bar of fixed panels and keeps three arrays indexed by the panel's enum value:
 * the widget, its text label if it has one, and the width asked for. The constructor creates the
 * widgets first and then lays them out through setPanelWidth(), which treats 0 as hidden and
 * leaves a negative width to the layout. Text calls go through textLabel(), whose null answer
 * makes them do nothing for panels without text.
 */
#include "shell/windows/status_panels.h"

#include <QLabel>

#include <algorithm>
#include <QProgressBar>
#include <QStyle>
#include <QToolButton>

namespace corvane {

StatusPanels::StatusPanels(QWidget* parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("status"));
    setSizeGripEnabled(true);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("statusProgress"));
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setTextVisible(true);

    break_ = new QToolButton(this);
    break_->setObjectName(QStringLiteral("statusBreak"));
    break_->setText(QStringLiteral("Прервать"));
    break_->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
    break_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    break_->setAutoRaise(true);
    connect(break_, &QToolButton::clicked, this, [this] { emit panelClicked(StatusPanel::Break); });

    image_ = new QLabel(this);
    image_->setObjectName(QStringLiteral("statusImage"));
    image_->setAlignment(Qt::AlignCenter);
    image_->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    using enum StatusPanel;
    panels_[size_t(Progress)] = progress_;
    panels_[size_t(Break)] = break_;
    for (StatusPanel panel : {Coordinates, TimeZone, Activity, Countdown}) {
        const auto i = size_t(panel);
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("statusText%1").arg(i));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        texts_[i] = label;
        panels_[i] = label;
    }
    panels_[size_t(Image)] = image_;

    waitNotice_ = new QLabel(this);
    waitNotice_->setObjectName(QStringLiteral("statusWriteWait"));
    waitNotice_->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    // In enum order. The -1 leaves Countdown without a fixed width, and its stretch of 1 in the
    // loop gives it the space the others don't use.
    const std::array<int, kCount> widths{kProgressWidth, kBreakWidth, 200, 250, 300, 30, -1};
    for (int i = 0; i < kCount; ++i) {
        const auto panel = static_cast<StatusPanel>(i);
        addWidget(panels_[size_t(i)], panel == Countdown ? 1 : 0);
        setPanelWidth(panel, widths[size_t(i)]);
        if (panel == Activity)
            addWidget(waitNotice_);
    }
    waitNotice_->hide();
}

void StatusPanels::setWaitNotice(const QString& notice)
{
    waitNotice_->setText(notice);
    waitNotice_->setToolTip(notice);
    waitNotice_->setVisible(!notice.isEmpty());
}

QString StatusPanels::waitNotice() const
{
    return waitNotice_->text();
}

int StatusPanels::panelWidth(StatusPanel panel) const
{
    const auto index = size_t(panel);
    if (index >= size_t(kCount))
        return 0;
    // Its stored width is -1, so the laid-out width is reported. isVisibleTo() answers for the
    // panel itself even while the main window is not shown.
    if (panel == StatusPanel::Countdown)
        return panels_[index]->isVisibleTo(this) ? panels_[index]->width() : 0;
    return widths_[index];
}

void StatusPanels::setPanelWidth(StatusPanel panel, int width)
{
    const auto index = size_t(panel);
    if (index >= size_t(kCount))
        return;
    // Stored even when 0, since setPanelText() reads it to leave a hidden TimeZone panel at its
    // size.
    widths_[index] = width;
    QWidget* p = panels_[index];
    if (width == 0) {
        p->hide();
        return;
    }
    if (width > 0)
        p->setFixedWidth(width);
    p->show();
}

QLabel* StatusPanels::textLabel(StatusPanel panel) const
{
    const auto index = size_t(panel);
    return index < size_t(kCount) ? texts_[index] : nullptr;
}

QString StatusPanels::panelText(StatusPanel panel) const
{
    QLabel* l = textLabel(panel);
    return l ? l->text() : QString();
}

void StatusPanels::setPanelText(StatusPanel panel, const QString& text)
{
    if (QLabel* l = textLabel(panel)) {
        l->setText(text);
        // A text wider than its panel can still be read whole.
        l->setToolTip(text);
        // The zone's name is said once and never changes by itself: its panel
        // grows to show it whole (the offset at its end is what counts).
        if (panel == StatusPanel::TimeZone && widths_[size_t(panel)] > 0) {
            // With 250 asked for, a 280 pixel text, frame 1 and margin 0 need 280 + 2 + 0 + 4 =
            // 286, so the panel grows to 286; a 100 pixel text needs 106 and gets 250. widths_ is
            // not changed, so panelWidth() still answers 250 and a shorter text can shrink the
            // panel again.
            const int needed = l->fontMetrics().horizontalAdvance(text) + 2 * l->frameWidth() + 2 * l->margin() + 4;
            l->setFixedWidth(std::max(widths_[size_t(panel)], needed));
        }
    }
}

}  // namespace corvane
