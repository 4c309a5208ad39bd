/*
 * Decides where a board window is shown and signals when its place has to be settled again. The
 * click handler closes the board or brings it up on top; the keeper watches the board and its
 * hosts through an event filter that lets each event pass. Its signals go out through zero timers,
 * after the triggering event has been handled.
 */
#include "data/windows/status_board_toggle.h"

#include <QEvent>
#include <QPoint>
#include <QTimer>
#include <QWidget>

namespace corvane {

QPoint statusBoardPlace(const QRect& frame, const QPoint& home, std::span<const QRect> screens)
{
    if (frame.topLeft() == QPoint(0, 0) || home == frame.topLeft())
        return home;
    if (screens.empty())
        return frame.topLeft();
    // The whole frame must fit one screen: 300 wide at x 1700 on a single screen 1920 wide, it
    // sticks out and the board goes home.
    for (const QRect& s : screens)
        if (s.contains(frame))
            return frame.topLeft();
    return home;
}

void btStatObjectsClick(QWidget& board, bool down, const QPoint& home, std::span<const QRect> screens)
{
    if (!down) {
        board.close();
        return;
    }
    if (!board.windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        board.setWindowFlag(Qt::WindowStaysOnTopHint, true);  // hides the window; show() below
    // pos() counts from the outer frame, so it is paired with the frame's size.
    const QPoint place = statusBoardPlace(QRect(board.pos(), board.frameGeometry().size()), home, screens);
    if (place != board.pos())
        board.move(place);
    board.show();
    board.raise();
}

StatusBoardKeeper::StatusBoardKeeper(QWidget& board, const bool& restoring) : board_(&board), restoring_(restoring)
{
    board.installEventFilter(this);
}

StatusBoardKeeper::~StatusBoardKeeper()
{
    if (board_)
        board_->removeEventFilter(this);
    for (const QPointer<QWidget>& h : hosts_)
        if (h)
            h->removeEventFilter(this);
}

void StatusBoardKeeper::followHosts(std::initializer_list<QWidget*> hosts)
{
    for (QWidget* h : hosts)
        if (h && h != board_) {
            hosts_ << h;
            h->installEventFilter(this);
        }
}

bool StatusBoardKeeper::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != board_) {
        const QEvent::Type t = event->type();
        const bool moved = t == QEvent::Move || t == QEvent::Resize || t == QEvent::Show || t == QEvent::Hide;
        // A burst of host events before the timer runs gives one hostsMoved().
        if (moved && !hostMoveQueued_) {
            hostMoveQueued_ = true;
            QTimer::singleShot(0, this, [this] {
                hostMoveQueued_ = false;
                emit hostsMoved();
            });
        }
        return false;
    }
    if (watched != board_)
        return false;
    // A move counts only while restoring_ is set or when it ends at (0, 0); other moves, such as a
    // drag by the user, ask for nothing.
    const bool moved = event->type() == QEvent::Move
                       && (restoring_ || board_->pos() == QPoint(0, 0));
    if (event->type() == QEvent::Show || moved)
        QTimer::singleShot(0, this, [this] { emit placeDue(); });
    return false;
}

}  // namespace corvane
