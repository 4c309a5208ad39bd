#pragma once
// The main window's toggle button "Статусы объектов" (`btStatObjects`): up
// closes the status board; down shows it as a stay-on-top window at
// statusBoardPlace().
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QList>
#include <QRect>

#include <span>

class QWidget;

namespace corvane {

// Where the board's frame (`frame`, its top left as pos() reads it) goes
// when it is shown: where it is when that is a place of its own, lying
// wholly on one of `screens`; otherwise `home`, a point in the main
// window's map area below the ribbon, so that it never covers the
// application menu. A board at the screen's top left corner (the start
// data's place, never moved by the user) has no place of its own.
QPoint statusBoardPlace(const QRect& frame, const QPoint& home, std::span<const QRect> screens);

void btStatObjectsClick(QWidget& board, bool down, const QPoint& home, std::span<const QRect> screens);

// Emits placeDue after the board is shown, after it is moved while the flag
// `restoring` says the start-up is putting the windows back, and after any
// move to the screen's top left corner (a window manager's late move of the
// saved corner too); any other move is the user's and stays. The flag
// outlives the keeper.
class StatusBoardKeeper : public QObject {
    Q_OBJECT
public:
    StatusBoardKeeper(QWidget& board, const bool& restoring);
    ~StatusBoardKeeper() override;

    // Emits hostsMoved (once, after the events being handled) when one of
    // `hosts` (the main window, the instruments panel beside the board's
    // home, the player bar under the map) is moved, resized, shown or
    // hidden: a board at its home goes with them.
    void followHosts(std::initializer_list<QWidget*> hosts);

signals:
    void placeDue();
    void hostsMoved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> board_;
    const bool& restoring_;
    QList<QPointer<QWidget>> hosts_;
    bool hostMoveQueued_ = false;
};

}  // namespace corvane
