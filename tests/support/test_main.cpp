// Entry of every test program: a QApplication (offscreen under ctest) so that
// widget, network and database tests share one event loop. The private
// database server, started by the first test that needs it, is shut down
// after the last test.
#include "tests/support/private_server_fixture.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    corvane::test::registerPrivateServerEnvironment();
    return RUN_ALL_TESTS();
}
