#include "shell/windows/ribbon.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>

namespace corvane {
namespace {

constexpr char kCompactProperty[] = "corvaneCompact";
constexpr char kCaptionProperty[] = "corvaneCaption";
constexpr char kIconSizeProperty[] = "corvaneIconSize";
constexpr int kCompactRows = 3;
constexpr int kCompactIcon = 16;
constexpr int kLargeButtonMinWidth = 64;

// The buttons of a group in their order; empty when the group holds
// anything else (pickers, lists), which keeps its layout as it is.
QList<QToolButton*> groupButtons(const QGroupBox* group)
{
    QList<QToolButton*> out;
    const QLayout* l = group->layout();
    if (!l)
        return out;
    for (int i = 0; i < l->count(); ++i) {
        QLayoutItem* item = l->itemAt(i);
        if (item->spacerItem())
            continue;
        auto* b = qobject_cast<QToolButton*>(item->widget());
        if (!b)
            return {};
        out << b;
    }
    return out;
}

void setCompact(QGroupBox* group, bool compact)
{
    if (Ribbon::isCompact(group) == compact)
        return;
    const QList<QToolButton*> buttons = groupButtons(group);
    if (buttons.isEmpty())
        return;
    delete group->layout();  // the buttons stay the group's children
    if (compact) {
        auto* grid = new QGridLayout(group);
        grid->setContentsMargins(2, 0, 2, 0);
        grid->setSpacing(0);
        for (int i = 0; i < buttons.size(); ++i) {
            QToolButton* b = buttons[i];
            b->setProperty(kCaptionProperty, b->text());
            b->setProperty(kIconSizeProperty, b->iconSize());
            b->setText(QString(b->text()).replace(u'\n', u' '));
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            b->setIconSize(QSize(kCompactIcon, kCompactIcon));
            b->setMinimumWidth(0);
            b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            grid->addWidget(b, i % kCompactRows, i / kCompactRows);
        }
    } else {
        auto* row = new QHBoxLayout(group);
        row->setContentsMargins(4, 2, 4, 2);
        row->setSpacing(2);
        for (QToolButton* b : buttons) {
            const QVariant caption = b->property(kCaptionProperty);
            if (caption.isValid() && QString(caption.toString()).replace(u'\n', u' ') == b->text())
                b->setText(caption.toString());
            b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            if (const QVariant size = b->property(kIconSizeProperty); size.isValid())
                b->setIconSize(size.toSize());
            b->setMinimumWidth(kLargeButtonMinWidth);
            b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
            row->addWidget(b);
        }
    }
    group->setProperty(kCompactProperty, compact);
    group->updateGeometry();
}

}  // namespace

Ribbon::Ribbon(QWidget* parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("MainPager"));
    setDocumentMode(true);
    setFixedHeight(kExpandedHeight);
    connect(this, &QTabWidget::currentChanged, this, [this](int index) { fitPage(index); });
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

bool Ribbon::isCompact(const QGroupBox* group)
{
    return group->property(kCompactProperty).toBool();
}

void Ribbon::fitPage(int index)
{
    auto* scroll = qobject_cast<QScrollArea*>(widget(index));
    QWidget* row = scroll ? scroll->widget() : nullptr;
    if (!row || !row->layout())
        return;
    QList<QGroupBox*> groups;
    for (int i = 0; i < row->layout()->count(); ++i)
        if (auto* g = qobject_cast<QGroupBox*>(row->layout()->itemAt(i)->widget()))
            groups << g;
    const int room = width();
    auto needed = [row, &groups] {
        const QMargins m = row->layout()->contentsMargins();
        int width = m.left() + m.right() + row->layout()->spacing() * int(groups.size());
        for (QGroupBox* g : groups)
            width += g->isHidden() ? 0 : g->sizeHint().width();
        return width;
    };
    for (QGroupBox* g : groups)
        setCompact(g, false);
    for (qsizetype i = groups.size() - 1; i >= 0 && needed() > room; --i)
        setCompact(groups[i], true);
}

void Ribbon::resizeEvent(QResizeEvent* event)
{
    QTabWidget::resizeEvent(event);
    fitPage(currentIndex());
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
