// The toggle button of the status board.
#include "data/windows/status_board_toggle.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

TEST(StatusBoardToggle, DownShowsOnTopAndAClickMovesToTheCorner)
{
    QWidget board;
    board.move(300, 200);

    // Shown from code: on top, where it was.
    btStatObjectsClick(board, true, false);
    EXPECT_TRUE(board.isVisible());
    EXPECT_TRUE(board.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(board.pos(), QPoint(300, 200));

    // Up closes it.
    btStatObjectsClick(board, false, true);
    EXPECT_FALSE(board.isVisible());

    // Shown by a click: in the top left corner.
    btStatObjectsClick(board, true, true);
    EXPECT_TRUE(board.isVisible());
    EXPECT_EQ(board.pos(), QPoint(0, 0));
}

}  // namespace
}  // namespace corvane::test
