/*
 * Shows the rows of a shared error log in a floating frame and turns its buttons into calls on
 * that log. The list view reads the log's own model, so the panel keeps no copy of the entries.
 * The log drives the panel through two signals: one opens it, the other moves the current row. The
 * log is held by reference and has to outlive the panel's use of it. The position is worked out
 * anew at each showPanel().
 */
#include "shell/windows/error_panel.h"

#include "shell/error_log.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMainWindow>
#include <QStringListModel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {

ErrorPanel::ErrorPanel(ErrorLog& log, QWidget* parent) : QFrame(parent), log_(log)
{
    setObjectName(QStringLiteral("paErrors"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);

    auto* caption = new QLabel(QStringLiteral("Протокол ошибок"), this);
    caption->setObjectName(QStringLiteral("lbErrorsCaption"));
    caption->setAlignment(Qt::AlignCenter);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);

    btClose = new QToolButton(this);
    btClose->setObjectName(QStringLiteral("btCloseErrors"));
    btClose->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    btClose->setAutoRaise(true);
    connect(btClose, &QToolButton::clicked, this, &QWidget::hide);

    lbErrors = new QListView(this);
    lbErrors->setObjectName(QStringLiteral("lbErrors"));
    lbErrors->setModel(log.model());
    // Item views open an editor on a double click by default, which would let the user alter
    // entries of an editable model.
    lbErrors->setEditTriggers(QAbstractItemView::NoEditTriggers);

    btCopyErrors = new QToolButton(this);
    btCopyErrors->setObjectName(QStringLiteral("btCopyErrors"));
    btCopyErrors->setToolTip(QStringLiteral("Копировать протокол в буфер обмена"));
    btCopyErrors->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    connect(btCopyErrors, &QToolButton::clicked, this, &ErrorPanel::btCopyErrorsClick);

    btClearEr = new QToolButton(this);
    btClearEr->setObjectName(QStringLiteral("btClearEr"));
    btClearEr->setToolTip(QStringLiteral("Очистить протокол"));
    btClearEr->setIcon(style()->standardIcon(QStyle::SP_DialogDiscardButton));
    connect(btClearEr, &QToolButton::clicked, this, &ErrorPanel::btClearErClick);

    auto* top = new QHBoxLayout;
    top->addWidget(caption, 1);
    top->addWidget(btClose);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btCopyErrors);
    bottom->addWidget(btClearEr);
    bottom->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addWidget(lbErrors, 1);
    layout->addLayout(bottom);

    connect(&log, &ErrorLog::showRequested, this, &ErrorPanel::showPanel);
    connect(&log, &ErrorLog::currentRowChanged, this, [this](int row) {
        // A negative row names no entry: the list keeps its current one and is only repainted.
        if (row >= 0) {
            const QModelIndex index = lbErrors->model()->index(row, 0);
            lbErrors->setCurrentIndex(index);
            lbErrors->scrollTo(index);
        }
        lbErrors->update();
    });
    // A child widget would otherwise appear together with its parent.
    hide();
}

void ErrorPanel::showPanel()
{
    // Left 24, top 138 of the main window, counted from the map area's
    // corner when docks stand left of or above the map: the panel never
    // covers a dock panel's controls.
    QRect place(24, 138, 320, 320);
    // With the map's corner at (300, 160) the panel goes to left 300 + 24 = 324 and top max(138,
    // 160) = 160; with the corner at (0, 100) it stays at 24, 138. A parent that is no
    // QMainWindow, or has no central widget, leaves the fixed place.
    if (auto* main = qobject_cast<QMainWindow*>(parentWidget()); main && main->centralWidget()) {
        const QRect map = main->centralWidget()->geometry();
        place.moveLeft(std::max(place.left(), map.left() + place.left()));
        place.moveTop(std::max(place.top(), map.top()));
    }
    setGeometry(place);
    show();
    // Sibling widgets stacked higher would otherwise hide the panel.
    raise();
    update();
}

void ErrorPanel::btCopyErrorsClick()
{
    SetClipboardText(log_.copyText());
}

void ErrorPanel::btClearErClick()
{
    log_.clear();
}

bool ErrorPanel::SetClipboardText(const QString& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->setText(text);
    return true;
}

}  // namespace corvane
