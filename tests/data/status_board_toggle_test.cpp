// The toggle button of the status board.
#include "data/windows/status_board_toggle.h"

#include <QPoint>
#include <QWidget>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

TEST(StatusBoardToggle, DownShowsOnTopAtItsHomeUntilTheUserPlacesIt)
{
    const QPoint home(40, 130);  // inside the main window, below the ribbon
    QWidget board;

    // No place yet (the top left corner, over the application menu): home.
    btStatObjectsClick(board, true, home);
    EXPECT_TRUE(board.isVisible());
    EXPECT_TRUE(board.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(board.pos(), home);

    // Up closes it.
    btStatObjectsClick(board, false, home);
    EXPECT_FALSE(board.isVisible());

    // A place the user chose is kept, shown again or not.
    board.move(300, 200);
    btStatObjectsClick(board, true, home);
    EXPECT_EQ(board.pos(), QPoint(300, 200));
    btStatObjectsClick(board, false, home);
    btStatObjectsClick(board, true, home);
    EXPECT_EQ(board.pos(), QPoint(300, 200));
}

}  // namespace
}  // namespace corvane::test
