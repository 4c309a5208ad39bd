// The App: its window registry and the course of a long operation.
#include "shell/app.h"
#include "tests/support/trace_frame.h"
#include "tests/shell/qt_print.h"

#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace CORVANE_TU {

TEST(AppTest, WindowsAreFoundByVariableAndDeletedWithTheApp)
{
    QPointer<QWidget> main;
    QPointer<QObject> module;
    {
        App app;
        main = new QWidget;
        main->setObjectName(QStringLiteral("Form1"));
        app.addWindow(main);
        auto* dialog = new QWidget(main);
        dialog->setObjectName(QStringLiteral("fmAbout"));
        app.addWindow(dialog);
        module = new QObject;
        module->setObjectName(QStringLiteral("modul"));
        app.addWindow(module);

        EXPECT_EQ(app.mainWindow(), main.data());
        EXPECT_EQ(app.window(u"fmAbout"), dialog);
        EXPECT_EQ(app.window<QWidget>(u"modul"), nullptr);
        EXPECT_EQ(app.window(u"fmNone"), nullptr);

        delete dialog;  // a window deleted elsewhere drops out
        EXPECT_EQ(app.windows().size(), 2u);
    }
    EXPECT_TRUE(main.isNull());
    EXPECT_TRUE(module.isNull());
}

TEST(LongOperationTest, AStaleBreakIsClearedWhenTheNextOperationStarts)
{
    App app;
    test::TraceFrame frame;
    app.setFrame(&frame);

    app.session.requestBreak();  // pressed while nothing ran, or left over
    {
        LongOperation op(app);
        EXPECT_FALSE(app.session.breakRequested);
        EXPECT_FALSE(app.session.downloadBreak);
        EXPECT_FALSE(app.session.manualDownloadBreak);
        EXPECT_FALSE(app.session.ctrlCalcBreak);
        op.setProgress(150);
        app.session.requestBreak();
    }
    EXPECT_EQ(frame.trace, "lock 0 bar break 100 nobreak nobar unlock ");
    // A break pressed during the operation stays visible to whoever ran it.
    EXPECT_TRUE(app.session.breakRequested);
}

TEST(AppTest, AWriteFailureOfTheLogReachesTheErrorPanelOnce)
{
    QTemporaryDir dir;
    App app;
    app.statusLog.setLogFilePath(dir.path());  // a folder: cannot be opened as a file
    app.Memo_Lines_Add(QStringLiteral("a"));
    app.statusLog.flush();
    app.Memo_Lines_Add(QStringLiteral("b"));
    app.statusLog.flush();
    EXPECT_EQ(app.statusLog.lineCount(), 2);
    EXPECT_EQ(app.errorLog.entryCount(), 1);
}

}  // namespace
}  // namespace corvane
