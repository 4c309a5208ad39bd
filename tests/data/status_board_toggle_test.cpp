// The toggle button of the status board and the board's place.
#include "data/windows/status_board_toggle.h"

#include <QCoreApplication>
#include <QPoint>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace corvane::test {
namespace CORVANE_TU {

const std::vector<QRect> kScreens = {QRect(0, 0, 1366, 740), QRect(1366, 0, 1600, 900)};

TEST(StatusBoardToggle, DownShowsOnTopAtItsHomeUntilTheUserPlacesIt)
{
    const QPoint home(40, 130);  // inside the main window, below the ribbon
    QWidget board;

    // No place yet (the top left corner, over the application menu): home.
    btStatObjectsClick(board, true, home, kScreens);
    EXPECT_TRUE(board.isVisible());
    EXPECT_TRUE(board.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(board.pos(), home);

    // Up closes it.
    btStatObjectsClick(board, false, home, kScreens);
    EXPECT_FALSE(board.isVisible());

    // A place the user chose is kept, shown again or not.
    board.move(300, 200);
    btStatObjectsClick(board, true, home, kScreens);
    EXPECT_EQ(board.pos(), QPoint(300, 200));
    btStatObjectsClick(board, false, home, kScreens);
    btStatObjectsClick(board, true, home, kScreens);
    EXPECT_EQ(board.pos(), QPoint(300, 200));
}

TEST(StatusBoardToggle, APlaceOfItsOwnIsKeptOnlyWhileItIsOnAScreen)
{
    const QPoint home(8, 146);
    const QSize size(422, 540);
    struct Case {
        QPoint at;
        QPoint expected;
        const char* why;
    } cases[] = {
        {{0, 0}, home, "the start data's corner is no place of its own"},
        {{300, 150}, {300, 150}, "on the first screen"},
        {{1400, 300}, {1400, 300}, "on the second screen"},
        {{1200, 100}, home, "across two screens: half of it on neither"},
        {{1000, 500}, home, "half below the first screen's available area"},
        {{-200, 100}, home, "half left of every screen"},
        {{3200, 100}, home, "right of every screen"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(statusBoardPlace(QRect(c.at, size), home, kScreens), c.expected) << c.why;
    EXPECT_EQ(statusBoardPlace(QRect(QPoint(5000, 5000), size), home, {}), QPoint(5000, 5000))
        << "no screens known: left as it is";
}

// The keeper places the board when it is shown, when the start-up moves it
// and when anything moves it to the screen's corner; a move by the user
// while no start-up runs is left alone.
TEST(StatusBoardToggle, TheKeeperPlacesTheBoardOnShowOnRestoreAndAtTheCorner)
{
    QWidget board;
    board.resize(100, 80);
    bool restoring = false;
    int placed = 0;
    StatusBoardKeeper keeper(board, restoring);
    QObject::connect(&keeper, &StatusBoardKeeper::placeDue, [&] { ++placed; });
    const auto settle = [] {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };
    board.move(300, 200);
    board.show();
    settle();
    EXPECT_EQ(placed, 1) << "shown";
    placed = 0;
    board.move(320, 220);
    settle();
    EXPECT_EQ(placed, 0) << "the user's move";
    restoring = true;
    board.move(340, 240);
    settle();
    EXPECT_EQ(placed, 1) << "moved while the start-up restores";
    restoring = false;
    placed = 0;
    board.move(0, 0);
    settle();
    EXPECT_EQ(placed, 1) << "moved to the corner";
}

TEST(StatusBoardToggle, TheKeeperFollowsItsHostsOnceForABurstOfChanges)
{
    QWidget board;
    QWidget mainWindow;
    QWidget instruments;
    int followed = 0;
    const bool restoring = false;
    StatusBoardKeeper keeper(board, restoring);
    mainWindow.show();
    instruments.show();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    keeper.followHosts({&mainWindow, &instruments});
    QObject::connect(&keeper, &StatusBoardKeeper::hostsMoved, [&] { ++followed; });
    mainWindow.move(10, 10);
    mainWindow.resize(800, 600);
    instruments.move(30, 40);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(followed, 1) << "a move and a resize of both, handled once";
    instruments.resize(200, 100);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(followed, 2);
    board.move(50, 50);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(followed, 2) << "the board's own moves are not its hosts'";
}

}  // namespace
}  // namespace corvane::test
