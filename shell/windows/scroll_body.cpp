/*
 * Wraps the content of a dialog in a scroll area by rehousing its layout items. The dialog keeps
 * its own layout object; the items go one by one into a new layout of the same kind inside the
 * scroll area, which then takes the freed place. Box and grid layouts are handled, and a dialog
 * already wrapped is left alone.
 */
#include "shell/windows/scroll_body.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QScrollArea>
#include <QWidget>

namespace corvane {
namespace {

// Marks a wrapped dialog: contentScrollArea() searches by this name, so a second call finds the
// area and changes nothing.
constexpr char kScrollName[] = "corvaneContentScroll";

// An item made of buttons only (a push-button row, a button box).
bool onlyButtons(QLayoutItem* item)
{
    if (QWidget* w = item->widget())
        return qobject_cast<QDialogButtonBox*>(w) || qobject_cast<QAbstractButton*>(w);
    QLayout* l = item->layout();
    if (!l)
        return false;
    // Spacers are skipped but don't count, so a row of spacers alone is not taken for a button
    // row.
    bool any = false;
    for (int i = 0; i < l->count(); ++i) {
        QLayoutItem* it = l->itemAt(i);
        if (it->spacerItem())
            continue;
        if (!onlyButtons(it))
            return false;
        any = true;
    }
    return any;
}

// Moves item `item` (already taken out of its layout) into `to`.
void moveItem(QLayoutItem* item, QBoxLayout& to, int stretch)
{
    if (QWidget* w = item->widget()) {
        const Qt::Alignment a = item->alignment();
        // The alignment lives in the item, so it is read before the delete; deleting a widget item
        // leaves the widget itself alive.
        delete item;
        to.addWidget(w, stretch, a);
    } else if (QLayout* l = item->layout()) {
        l->setParent(nullptr);
        to.addLayout(l, stretch);
    } else {
        to.addItem(item);
    }
}

QScrollArea* makeScroll(QWidget& dialog, QWidget*& inner)
{
    auto* scroll = new QScrollArea(&dialog);
    scroll->setObjectName(QString::fromLatin1(kScrollName));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    inner = new QWidget;
    inner->setObjectName(QStringLiteral("corvaneContent"));
    scroll->setWidget(inner);
    return scroll;
}

}  // namespace

bool putContentInScrollArea(QWidget& dialog)
{
    QLayout* top = dialog.layout();
    if (!top || contentScrollArea(dialog))
        return false;
    if (auto* box = qobject_cast<QBoxLayout*>(top)) {
        // With four items and a button row last, keep drops from 4 to 3: items 0 to 2 move and the
        // row stays. A single item moves even if it is all buttons.
        const bool vertical = box->direction() == QBoxLayout::TopToBottom;
        int keep = box->count();  // the first item that stays outside
        if (vertical && keep > 1 && onlyButtons(box->itemAt(keep - 1)))
            --keep;
        QWidget* inner = nullptr;
        QScrollArea* scroll = makeScroll(dialog, inner);
        auto* moved = new QBoxLayout(box->direction(), inner);
        moved->setContentsMargins(0, 0, 0, 0);
        moved->setSpacing(box->spacing());
        for (int i = 0; i < keep; ++i) {
            // Taking item 0 shifts the rest down, so index 0 is the next one each time, and its
            // stretch must be read before it leaves.
            const int stretch = box->stretch(0);
            moveItem(box->takeAt(0), *moved, stretch);
        }
        box->insertWidget(0, scroll, 1);
        return true;
    }
    if (auto* grid = qobject_cast<QGridLayout*>(top)) {
        QWidget* inner = nullptr;
        QScrollArea* scroll = makeScroll(dialog, inner);
        auto* moved = new QGridLayout(inner);
        moved->setContentsMargins(0, 0, 0, 0);
        while (grid->count() > 0) {
            int row = 0, column = 0, rows = 1, columns = 1;
            // The grid knows the cell and spans only while it holds the item, so they are asked
            // for before takeAt().
            grid->getItemPosition(0, &row, &column, &rows, &columns);
            QLayoutItem* item = grid->takeAt(0);
            if (QWidget* w = item->widget()) {
                const Qt::Alignment a = item->alignment();
                delete item;
                moved->addWidget(w, row, column, rows, columns, a);
            } else if (QLayout* l = item->layout()) {
                l->setParent(nullptr);
                moved->addLayout(l, row, column, rows, columns);
            } else {
                moved->addItem(item, row, column, rows, columns);
            }
        }
        grid->addWidget(scroll, 0, 0);
        return true;
    }
    return false;
}

QWidget* contentScrollArea(const QWidget& dialog)
{
    return dialog.findChild<QScrollArea*>(QString::fromLatin1(kScrollName), Qt::FindDirectChildrenOnly);
}

}  // namespace corvane
