#include "data/windows/status_board_toggle.h"

#include <QPoint>
#include <QWidget>

namespace corvane {

QPoint statusBoardPlace(const QRect& frame, const QPoint& home, std::span<const QRect> screens)
{
    if (frame.topLeft() == QPoint(0, 0) || home == frame.topLeft())
        return home;
    if (screens.empty())
        return frame.topLeft();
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
    const QPoint place = statusBoardPlace(QRect(board.pos(), board.frameGeometry().size()), home, screens);
    if (place != board.pos())
        board.move(place);
    board.show();
    board.raise();
}

}  // namespace corvane
