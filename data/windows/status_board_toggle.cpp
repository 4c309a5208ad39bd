#include "data/windows/status_board_toggle.h"

#include <QWidget>

namespace corvane {

void btStatObjectsClick(QWidget& board, bool down, bool fromClick)
{
    if (!down) {
        board.close();
        return;
    }
    if (!board.windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        board.setWindowFlag(Qt::WindowStaysOnTopHint, true);  // hides the window; show() below
    if (fromClick)
        board.move(0, 0);
    board.show();
    board.raise();
}

}  // namespace corvane
