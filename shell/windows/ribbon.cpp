#include "shell/windows/ribbon.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>

namespace corvane {

Ribbon::Ribbon(QWidget* parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("MainPager"));
    setDocumentMode(true);
    setFixedHeight(kExpandedHeight);
}

QWidget* Ribbon::addPage(const QString& caption, const QString& objectName)
{
    // A page narrower than its groups scrolls sideways instead of squeezing
    // their controls (pickers and buttons would lose their texts).
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(objectName + QStringLiteral("Scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->horizontalScrollBar()->setObjectName(objectName + QStringLiteral("ScrollBar"));
    auto* page = new QWidget;
    page->setObjectName(objectName);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(4);
    row->addStretch(1);
    scroll->setWidget(page);
    addTab(scroll, caption);
    return page;
}

QWidget* Ribbon::page(int index) const
{
    auto* scroll = qobject_cast<QScrollArea*>(widget(index));
    return scroll ? scroll->widget() : nullptr;
}

QGroupBox* Ribbon::addGroup(QWidget* page, const QString& caption, const QString& objectName)
{
    auto* group = new QGroupBox(caption, page);
    group->setObjectName(objectName);
    group->setAlignment(Qt::AlignHCenter);
    // A group keeps at least the width its controls ask for.
    group->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    auto* content = new QHBoxLayout(group);
    content->setContentsMargins(4, 2, 4, 2);
    content->setSpacing(2);
    auto* row = static_cast<QHBoxLayout*>(page->layout());
    row->insertWidget(row->count() - 1, group);
    return group;
}

QStackedWidget* Ribbon::stack() const
{
    return findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly);
}

void Ribbon::setCollapsed(bool collapsed)
{
    collapsed_ = collapsed;
    if (QStackedWidget* s = stack())
        s->setVisible(!collapsed);
    if (collapsed) {
        int h = tabBar()->sizeHint().height();
        for (Qt::Corner c : {Qt::TopLeftCorner, Qt::TopRightCorner})
            if (QWidget* w = cornerWidget(c))
                h = std::max(h, w->sizeHint().height());
        setFixedHeight(h + 2);
    } else {
        setFixedHeight(kExpandedHeight);
    }
}

}  // namespace corvane
