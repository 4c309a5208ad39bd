// The remote service client wired into the program: the shutdown's close
// reaches the control every running exchange reads, and the report lands in
// the status log.
#include "app/service_wiring.h"
#include "data/data_module.h"
#include "platform/appdir.h"
#include "shell/app.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>

namespace corvane {
namespace CORVANE_TU {

TEST(ServiceWiring, ShutdownClosesTheClientAndLinesReachTheStatusLog)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    App app;
    app.statusLog.setLogFilePath(home.filePath(QStringLiteral("log.txt")));
    {
        LinkState lamp;
        auto wiring = wireService(app, lamp);
        ASSERT_EQ(app.seams.intake.service, wiring.get());
        std::thread worker([&] { wiring->link.report().status(QStringLiteral("Соединение установлено")); });
        worker.join();
        QCoreApplication::processEvents();
        EXPECT_EQ(app.statusLog.line(app.statusLog.lineCount() - 1), QStringLiteral("Соединение установлено"));

        const auto control = wiring->link.control();
        EXPECT_FALSE(control->closed());
        app.seams.intake.close_sock();
        EXPECT_TRUE(control->closed());
        EXPECT_TRUE(control->breakRequested());
    }
    EXPECT_EQ(app.seams.intake.service, nullptr);
}

}  // namespace
}  // namespace corvane
