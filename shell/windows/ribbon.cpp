#include "shell/windows/ribbon.h"

#include "shell/windows/ribbon_group.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace corvane {
namespace {

// A control that takes the room left over (the work log's list).
bool grows(const QWidget* w)
{
    return (w->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag) ||
           (w->layout() && (w->layout()->expandingDirections() & Qt::Horizontal));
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
    page->installEventFilter(this);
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
    // A button shown, hidden or renamed later (the start-up shows some only
    // for some data sources) asks the group for a new layout: the page is
    // fitted anew.
    group->installEventFilter(this);
    return group;
}


void Ribbon::fitPage(int index)
{
    auto* scroll = qobject_cast<QScrollArea*>(widget(index));
    QWidget* row = scroll ? scroll->widget() : nullptr;
    if (!row || !row->layout())
        return;
    QLayout* layout = row->layout();
    // The groups the program shows (a folded group is hidden by the folding).
    QList<QGroupBox*> groups;
    for (int i = 0; i < layout->count(); ++i)
        if (auto* g = qobject_cast<QGroupBox*>(layout->itemAt(i)->widget()))
            if (!g->isHidden() || ribbonGroupMode(g) == RibbonGroupMode::Folded)
                groups << g;
    const int room = width();
    // The width the row asks for: what each shown control asks, a growing
    // one (the work log) only its least.
    auto needed = [layout] {
        const QMargins m = layout->contentsMargins();
        int width = m.left() + m.right();
        for (int i = 0; i < layout->count(); ++i) {
            QWidget* w = layout->itemAt(i)->widget();
            if (!w || w->isHidden())
                continue;
            width += (grows(w) ? w->minimumSizeHint() : w->sizeHint()).width() + layout->spacing();
        }
        return width;
    };
    // Large first; then small, group by group from the right end; then,
    // where that is not enough, the widest groups fold into a drop-down.
    for (QGroupBox* g : groups)
        setRibbonGroupMode(g, RibbonGroupMode::Large);
    for (qsizetype i = groups.size() - 1; i >= 0 && needed() > room; --i)
        setRibbonGroupMode(groups[i], RibbonGroupMode::Small);
    QList<QGroupBox*> widest = groups;
    std::stable_sort(widest.begin(), widest.end(), [](const QGroupBox* a, const QGroupBox* b) {
        return a->sizeHint().width() > b->sizeHint().width();
    });
    for (QGroupBox* g : widest) {
        if (needed() <= room)
            break;
        // The work log's list only shrinks; it is never folded away.
        if (!grows(g))
            setRibbonGroupMode(g, RibbonGroupMode::Folded);
    }
    fittedButtons_[row] = shownButtons(*row);
}

bool Ribbon::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest && !refitQueued_) {
        auto* w = qobject_cast<QWidget*>(watched);
        QWidget* current = page(currentIndex());
        if (w && current && (w == current || w->parentWidget() == current) &&
            shownButtons(*current) != fittedButtons_.value(current))
            refitSoon();
    }
    return QTabWidget::eventFilter(watched, event);
}

void Ribbon::changeEvent(QEvent* event)
{
    // Another language gives the buttons and groups other widths; its
    // texts are all in place once the switch is done.
    if (event->type() == QEvent::LanguageChange)
        refitSoon();
    QTabWidget::changeEvent(event);
}

void Ribbon::refitSoon()
{
    if (refitQueued_)
        return;
    refitQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        refitQueued_ = false;
        fitPage(currentIndex());
    });
}

QString Ribbon::shownButtons(const QWidget& page)
{
    QString captions;
    for (const QGroupBox* g : page.findChildren<QGroupBox*>(QString(), Qt::FindDirectChildrenOnly)) {
        captions += g->title() + QChar(0x1e);
        for (const QWidget* w : ribbonGroupContent(g)) {
            if (w->isHidden())
                continue;
            const auto* b = qobject_cast<const QToolButton*>(w);
            captions += (b ? b->text() : w->objectName()) + QChar(0x1f);
        }
    }
    return captions;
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
