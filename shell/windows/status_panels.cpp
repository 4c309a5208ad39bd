#include "shell/windows/status_panels.h"

#include <QLabel>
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
    connect(break_, &QToolButton::clicked, this, [this] { emit panelClicked(1); });

    image_ = new QLabel(this);
    image_->setObjectName(QStringLiteral("statusImage"));
    image_->setAlignment(Qt::AlignCenter);
    image_->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    panels_[0] = progress_;
    panels_[1] = break_;
    for (int i : {2, 3, 4, 6}) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("statusText%1").arg(i));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        texts_[i] = label;
        panels_[i] = label;
    }
    panels_[5] = image_;

    const std::array<int, kCount> widths{kProgressWidth, kBreakWidth, 200, 250, 300, 30, -1};
    for (int i = 0; i < kCount; ++i) {
        addWidget(panels_[i], i == 6 ? 1 : 0);
        setPanelWidth(i, widths[i]);
    }
}

int StatusPanels::panelWidth(int index) const
{
    if (index < 0 || index >= kCount)
        return 0;
    if (index == 6)
        return panels_[6]->isVisibleTo(this) ? panels_[6]->width() : 0;
    return widths_[index];
}

void StatusPanels::setPanelWidth(int index, int width)
{
    if (index < 0 || index >= kCount)
        return;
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

QLabel* StatusPanels::textLabel(int index) const
{
    return (index >= 0 && index < kCount) ? texts_[index] : nullptr;
}

QString StatusPanels::panelText(int index) const
{
    QLabel* l = textLabel(index);
    return l ? l->text() : QString();
}

void StatusPanels::setPanelText(int index, const QString& text)
{
    if (QLabel* l = textLabel(index)) {
        l->setText(text);
        // A text wider than its panel can still be read whole.
        l->setToolTip(text);
    }
}

}  // namespace corvane
