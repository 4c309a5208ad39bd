#include "data/windows/status_board_toggle.h"

#include <QPoint>
#include <QWidget>

namespace corvane {

void btStatObjectsClick(QWidget& board, bool down, const QPoint& home)
{
    if (!down) {
        board.close();
        return;
    }
    if (!board.windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        board.setWindowFlag(Qt::WindowStaysOnTopHint, true);  // hides the window; show() below
    if (board.pos() == QPoint(0, 0) && home != QPoint(0, 0))
        board.move(home);
    board.show();
    board.raise();
}

}  // namespace corvane
