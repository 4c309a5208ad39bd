#include "shell/windows/ribbon_group.h"

#include "shell/windows/ribbon_compact_style.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>

#include <algorithm>
#include <cstdlib>
#include <QHBoxLayout>
#include <QPointer>
#include <QScreen>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolTip>
#include <QHelpEvent>
#include <QStyle>
#include <QVBoxLayout>
#include <QToolButton>

namespace corvane {
namespace {

constexpr char kIconSizeProperty[] = "corvaneIconSize";
constexpr char kMinimumWidthProperty[] = "corvaneMinimumWidth";
constexpr char kMaximumHeightProperty[] = "corvaneMaximumHeight";
constexpr char kStyleProperty[] = "corvaneButtonStyle";
constexpr int kSmallRows = 3;
constexpr int kSmallIcon = 16;

// What a group remembers of its buttons while they are not in its layout.
class GroupState : public QObject {
public:
    explicit GroupState(QGroupBox* group) : QObject(group) { setObjectName(QStringLiteral("ribbonGroupState")); }

    RibbonGroupMode mode = RibbonGroupMode::Large;
    QList<QPointer<QToolButton>> buttons;  // in their order, while not large
    QPointer<QToolButton> drop;
    QPointer<QFrame> popup;
    // A group of other controls folds with its own layout, moved as it is
    // into the drop-down (under this holder) and back.
    QPointer<QWidget> holder;
    bool layoutMoved = false;
    bool hiddenByFold = false;
};

GroupState* stateOf(const QGroupBox* group)
{
    return group->findChild<GroupState*>(QStringLiteral("ribbonGroupState"), Qt::FindDirectChildrenOnly);
}

// The buttons in the group's own layout; empty when it holds anything else.
// `ok` tells the two empty cases apart.
QList<QToolButton*> layoutButtons(const QGroupBox* group, const QToolButton* drop, bool* ok)
{
    QList<QToolButton*> out;
    *ok = true;
    const QLayout* l = group->layout();
    if (!l)
        return out;
    for (int i = 0; i < l->count(); ++i) {
        QLayoutItem* item = l->itemAt(i);
        if (item->spacerItem())
            continue;
        auto* b = qobject_cast<QToolButton*>(item->widget());
        if (!b) {
            *ok = false;
            return {};
        }
        if (b != drop)
            out << b;
    }
    return out;
}

void remember(QToolButton* b)
{
    if (b->property(kStyleProperty).isValid())
        return;
    b->setProperty(kIconSizeProperty, b->iconSize());
    b->setProperty(kMinimumWidthProperty, b->minimumWidth());
    b->setProperty(kMaximumHeightProperty, b->maximumHeight());
    b->setProperty(kStyleProperty, int(b->toolButtonStyle()));
}

void makeSmall(QToolButton* b)
{
    remember(b);
    b->setStyle(RibbonCompactStyle::instance());
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setIconSize(QSize(kSmallIcon, kSmallIcon));
    // Sized for the caption on one line, whatever styles it later.
    const QSize small = RibbonCompactStyle::instance()->smallSize(b);
    b->setMinimumWidth(small.width());
    b->setMaximumHeight(small.height());
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void makeLarge(QToolButton* b)
{
    if (!b->property(kStyleProperty).isValid())
        return;
    b->setStyle(nullptr);
    b->setToolButtonStyle(Qt::ToolButtonStyle(b->property(kStyleProperty).toInt()));
    b->setIconSize(b->property(kIconSizeProperty).toSize());
    b->setMinimumWidth(b->property(kMinimumWidthProperty).toInt());
    b->setMaximumHeight(b->property(kMaximumHeightProperty).toInt());
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    b->setProperty(kStyleProperty, QVariant());
}

// Moves `b` under `parent`, keeping whether it was hidden by the program.
// A button in a drop-down closes it when clicked.
void moveTo(QToolButton* b, QWidget* parent)
{
    if (b->parentWidget() == parent)
        return;
    if (QWidget* old = b->parentWidget(); old && old->isWindow())
        QObject::disconnect(b, &QToolButton::clicked, old, &QWidget::hide);
    const bool hidden = b->isHidden();
    b->setParent(parent);
    b->setVisible(!hidden);
    if (parent->isWindow())
        QObject::connect(b, &QToolButton::clicked, parent, &QWidget::hide, Qt::UniqueConnection);
}

// The widgets a layout holds, its inner layouts' too.
void collectWidgets(const QLayout* l, QList<QWidget*>& out)
{
    if (!l)
        return;
    for (int i = 0; i < l->count(); ++i) {
        QLayoutItem* item = l->itemAt(i);
        if (QWidget* w = item->widget())
            out << w;
        else if (item->layout())
            collectWidgets(item->layout(), out);
    }
}

// Moves the whole layout of `from` (with its widgets) onto `to`, keeping
// which of its widgets the program hid.
void moveLayout(QWidget* from, QWidget* to)
{
    QList<QWidget*> widgets;
    collectWidgets(from->layout(), widgets);
    QList<bool> hidden;
    for (QWidget* w : widgets)
        hidden << w->isHidden();
    to->setLayout(from->layout());
    for (int i = 0; i < widgets.size(); ++i)
        widgets[i]->setVisible(!hidden[i]);
}

QFrame* makePopup(QGroupBox* group, GroupState* state)
{
    auto* popup = new QFrame(group, Qt::Popup);
    popup->setObjectName(group->objectName() + QStringLiteral("Popup"));
    popup->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(popup);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(0);
    state->popup = popup;
    return popup;
}

// A caption on two lines, broken at the blank nearest its middle.
QString twoLines(const QString& caption)
{
    qsizetype best = -1;
    for (qsizetype i = 0; i < caption.size(); ++i)
        if (caption[i] == QLatin1Char(' ') &&
            (best < 0 || std::abs(i - caption.size() / 2) < std::abs(best - caption.size() / 2)))
            best = i;
    QString wrapped = caption;
    if (best >= 0)
        wrapped[best] = QLatin1Char('\n');
    return wrapped;
}

// The folded group's button stands in the page's row where the group was;
// the group itself is hidden meanwhile. It shows the group's title as it is
// now (the language switch retitles the group, not this button), so it has
// no text of its own.
class FoldedGroupButton : public QToolButton {
public:
    FoldedGroupButton(QGroupBox* group, GroupState* state) : QToolButton(group->parentWidget()), group_(group)
    {
        setObjectName(group->objectName() + QStringLiteral("Drop"));
        setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        setAutoRaise(true);
        setMinimumWidth(64);
        setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
        connect(this, &QToolButton::clicked, this, [this, state] { openPopup(state->popup); });
    }

    QString caption() const { return group_ ? twoLines(group_->title()) + QStringLiteral(" \u25BE") : QString(); }

    QSize sizeHint() const override
    {
        QStyleOptionToolButton opt;
        initStyleOption(&opt);
        opt.text = caption();
        const QFontMetrics fm = fontMetrics();
        QSize text = fm.size(Qt::TextShowMnemonic, opt.text);
        text.rwidth() += fm.horizontalAdvance(QLatin1Char(' ')) * 2;
        const QSize contents(std::max(opt.iconSize.width(), text.width()), opt.iconSize.height() + 4 + text.height());
        return style()->sizeFromContents(QStyle::CT_ToolButton, &opt, contents, this).expandedTo(minimumSize());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionToolButton opt;
        initStyleOption(&opt);
        opt.text = caption();
        painter.drawComplexControl(QStyle::CC_ToolButton, opt);
    }

    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::ToolTip && group_) {
            QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), group_->title(), this);
            return true;
        }
        return QToolButton::event(e);
    }

private:
    void openPopup(QFrame* popup)
    {
        if (!popup)
            return;
        popup->adjustSize();
        // Below the button, kept on its screen.
        QPoint at = mapToGlobal(QPoint(0, height()));
        if (const QScreen* s = screen()) {
            const QRect room = s->availableGeometry();
            at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - popup->width())));
            at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - popup->height())));
        }
        popup->move(at);
        popup->show();
    }

    QPointer<QGroupBox> group_;
};

QToolButton* makeDrop(QGroupBox* group, GroupState* state)
{
    state->drop = new FoldedGroupButton(group, state);
    return state->drop;
}

void showDrop(QGroupBox* group, GroupState* state, const QIcon& icon)
{
    QToolButton* drop = state->drop ? state->drop.data() : makeDrop(group, state);
    drop->setIcon(icon);
    drop->updateGeometry();
    if (auto* row = qobject_cast<QBoxLayout*>(group->parentWidget() ? group->parentWidget()->layout() : nullptr);
        row && row->indexOf(drop) < 0)
        row->insertWidget(row->indexOf(group), drop);
    // Other parts add their controls to the group's layout, folded or not.
    if (!group->layout())
        new QHBoxLayout(group);
    state->hiddenByFold = !group->isHidden();
    group->hide();
    drop->show();
}

void hideDrop(QGroupBox* group, GroupState* state)
{
    if (state->drop)
        state->drop->hide();
    if (state->hiddenByFold)
        group->show();
    state->hiddenByFold = false;
}

// Folds (or unfolds) a group of other controls: its layout moves into the
// drop-down as it is.
bool setMixedFolded(QGroupBox* group, GroupState* state, bool folded)
{
    if (state->layoutMoved == folded)
        return true;
    if (folded) {
        QList<QWidget*> widgets;
        collectWidgets(group->layout(), widgets);
        QFrame* popup = state->popup ? state->popup.data() : makePopup(group, state);
        if (!state->holder) {
            state->holder = new QWidget(popup);
            popup->layout()->addWidget(state->holder);
        }
        moveLayout(group, state->holder);
        QIcon icon;
        for (QWidget* w : widgets)
            if (auto* b = qobject_cast<QToolButton*>(w); b && icon.isNull() && !b->icon().isNull())
                icon = b->icon();
        if (icon.isNull())
            icon = group->style()->standardIcon(QStyle::SP_TitleBarUnshadeButton);
        showDrop(group, state, icon);
        state->mode = RibbonGroupMode::Folded;
    } else {
        // What was added to the group while it was folded goes after the rest.
        QList<QWidget*> added;
        collectWidgets(group->layout(), added);
        hideDrop(group, state);
        delete group->layout();
        moveLayout(state->holder, group);
        for (QWidget* w : added) {
            const bool hidden = w->isHidden();
            group->layout()->addWidget(w);
            w->setVisible(!hidden);
        }
        state->mode = RibbonGroupMode::Large;
    }
    state->layoutMoved = folded;
    group->updateGeometry();
    return true;
}

}  // namespace

QList<QWidget*> ribbonGroupContent(const QGroupBox* group)
{
    QList<QWidget*> out;
    const GroupState* state = stateOf(group);
    if (state && state->layoutMoved && state->holder)
        collectWidgets(state->holder->layout(), out);
    else if (state && state->mode != RibbonGroupMode::Large)
        for (const QPointer<QToolButton>& b : state->buttons)
            if (b)
                out << b;
    // Controls added to the layout since (other parts fill some groups later).
    QList<QWidget*> now;
    collectWidgets(group->layout(), now);
    for (QWidget* w : now)
        if (!out.contains(w) && (!state || w != state->drop))
            out << w;
    return out;
}

RibbonGroupMode ribbonGroupMode(const QGroupBox* group)
{
    const GroupState* state = stateOf(group);
    return state ? state->mode : RibbonGroupMode::Large;
}

QToolButton* ribbonGroupDropButton(const QGroupBox* group)
{
    const GroupState* state = stateOf(group);
    return state && state->mode == RibbonGroupMode::Folded ? state->drop.data() : nullptr;
}

QList<QToolButton*> ribbonGroupButtons(const QGroupBox* group)
{
    const GroupState* state = stateOf(group);
    QList<QToolButton*> out;
    if (state && state->mode != RibbonGroupMode::Large)
        for (const QPointer<QToolButton>& b : state->buttons)
            if (b)
                out << b;
    // Buttons added to the layout since (other parts fill some groups later).
    bool ok = true;
    for (QToolButton* b : layoutButtons(group, state ? state->drop.data() : nullptr, &ok))
        if (!out.contains(b))
            out << b;
    return out;
}

bool setRibbonGroupMode(QGroupBox* group, RibbonGroupMode mode)
{
    GroupState* state = stateOf(group);
    if ((state ? state->mode : RibbonGroupMode::Large) == mode)
        return true;
    bool ok = true;
    layoutButtons(group, state ? state->drop.data() : nullptr, &ok);
    if (state && state->layoutMoved) {
        setMixedFolded(group, state, mode == RibbonGroupMode::Folded);
        return mode != RibbonGroupMode::Small;
    }
    if (!ok) {
        // Other controls: only folded (with their own layout) or as they are.
        if (mode == RibbonGroupMode::Small)
            return false;
        return setMixedFolded(group, state ? state : new GroupState(group), mode == RibbonGroupMode::Folded);
    }
    const QList<QToolButton*> buttons = ribbonGroupButtons(group);
    if (buttons.isEmpty())
        return false;
    if (!state)
        state = new GroupState(group);
    delete group->layout();  // the buttons stay where they are
    if (state->popup && state->popup->layout())
        while (QLayoutItem* item = state->popup->layout()->takeAt(0))
            delete item;
    hideDrop(group, state);

    // The shown buttons first, the hidden ones after them (a showing fits
    // the page again and so places them).
    QList<QToolButton*> ordered;
    for (QToolButton* b : buttons)
        if (!b->isHidden())
            ordered << b;
    for (QToolButton* b : buttons)
        if (b->isHidden())
            ordered << b;

    state->mode = mode;
    state->buttons.clear();
    for (QToolButton* b : buttons)
        state->buttons << b;
    switch (mode) {
    case RibbonGroupMode::Large: {
        auto* row = new QHBoxLayout(group);
        row->setContentsMargins(4, 2, 4, 2);
        row->setSpacing(2);
        for (QToolButton* b : buttons) {
            moveTo(b, group);
            makeLarge(b);
            row->addWidget(b);
        }
        state->buttons.clear();
        break;
    }
    case RibbonGroupMode::Small: {
        auto* grid = new QGridLayout(group);
        grid->setContentsMargins(2, 0, 2, 0);
        grid->setSpacing(0);
        for (int i = 0; i < ordered.size(); ++i) {
            moveTo(ordered[i], group);
            makeSmall(ordered[i]);
            // Each as wide as its own caption, not the widest of its column.
            grid->addWidget(ordered[i], i % kSmallRows, i / kSmallRows, Qt::AlignLeft | Qt::AlignVCenter);
        }
        break;
    }
    case RibbonGroupMode::Folded: {
        QFrame* popup = state->popup ? state->popup.data() : makePopup(group, state);
        for (QToolButton* b : ordered) {
            moveTo(b, popup);
            makeSmall(b);
            b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            popup->layout()->addWidget(b);
        }
        // The first shown button's picture that can be used stands for the group.
        QIcon icon = ordered.first()->icon();
        for (QToolButton* b : ordered)
            if (!b->isHidden() && b->isEnabled()) {
                icon = b->icon();
                break;
            }
        showDrop(group, state, icon);
        break;
    }
    }
    group->updateGeometry();
    return true;
}

}  // namespace corvane
