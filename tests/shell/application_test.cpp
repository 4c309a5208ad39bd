// The application-wide exception handler: a failure in a slot reaches the
// status log and the error panel, the program goes on, nothing recurses.
#include "shell/app.h"
#include "tests/support/trace_frame.h"
#include "shell/application.h"
#include "tests/shell/qt_print.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <stdexcept>

namespace corvane {
namespace {

// Taken from the range above QEvent::User, so it differs from Qt's built-in event types and
// Thrower can tell it from them.
const QEvent::Type kBoom = static_cast<QEvent::Type>(QEvent::User + 7);

// Fails on demand inside event delivery. Q_OBJECT gives it a class name of its own in the
// meta-object, which the expected log lines end with; without it the name would be that of
// QObject.
class Thrower : public QObject {
    Q_OBJECT
public:
    int calls = 0;

public slots:
    // Counts before it throws, so `calls` includes the failed calls.
    void boom()
    {
        ++calls;
        throw std::runtime_error("Сбой чтения");
    }

protected:
    // The exception leaves through here and sendEvent() up to guardedDeliver(); event types other
    // than kBoom take the normal path and do not throw.
    bool event(QEvent* e) override
    {
        if (e->type() == kBoom) {
            boom();
            return true;
        }
        return QObject::event(e);
    }
};

// Delivers a kBoom event to `receiver` through the application's dispatch,
// guarded as the program's Application does it.
bool deliverBoom(QObject* receiver)
{
    // sendEvent() delivers before it returns and does not take ownership, so the event can live on
    // the stack.
    QEvent e(kBoom);
    return Application::guardedDeliver(receiver,
                                       [&] { return QCoreApplication::sendEvent(receiver, &e); });
}

// Routes failures into a fresh App. The installed handler is static and captures this fixture, so
// TearDown() must clear it before `app` is destroyed.
class ExceptionHandlerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.statusLog.setLogFilePath(dir.filePath(QStringLiteral("log.txt")));
        Application::setExceptionHandler(
            [this](const QString& c, const QString& o, const QString& m) { app.MyExcept(c, o, m); });
    }
    void TearDown() override { Application::setExceptionHandler(nullptr); }
    // Declared before `app` and therefore destroyed after it: the folder of the log file outlasts
    // the App that writes there.
    QTemporaryDir dir;
    App app;
};

TEST_F(ExceptionHandlerTest, AFailureInASlotIsLoggedWithTheClassNameAndTheProgramGoesOn)
{
    Thrower thrower;
    EXPECT_FALSE(deliverBoom(&thrower));

    // The status line is the message, a colon and the class name. The error panel puts the date
    // and time before the same text, so that entry is matched by its shape.
    ASSERT_EQ(app.statusLog.lineCount(), 1);
    EXPECT_EQ(app.statusLog.line(0), QStringLiteral("Сбой чтения: Thrower"));
    ASSERT_EQ(app.errorLog.entryCount(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral(
                    "^\\d\\d-\\d\\d-\\d{4} \\d\\d:\\d\\d:\\d\\d Сбой чтения: Thrower$"))
                    .match(app.errorLog.entry(0))
                    .hasMatch())
        << app.errorLog.entry(0).toStdString();

    // The same object keeps working, and so does the next failure.
    QEvent other(QEvent::User);
    // Sent without the guard: the type is not kBoom, so a throw here would mean that the earlier
    // failure had left the object broken.
    EXPECT_NO_THROW(QCoreApplication::sendEvent(&thrower, &other));
    EXPECT_FALSE(deliverBoom(&thrower));
    EXPECT_EQ(thrower.calls, 2);
    EXPECT_EQ(app.errorLog.entryCount(), 2);
}

TEST_F(ExceptionHandlerTest, TheClassNameIsTheReceiversOwn)
{
    QLineEdit edit;
    // An int carries no message, so the fixed text for an unknown error takes its place. The
    // lambda never touches `edit`, which shows that the name comes from the receiver passed in.
    EXPECT_FALSE(Application::guardedDeliver(&edit, []() -> bool { throw 42; }));
    EXPECT_EQ(app.statusLog.line(0), QStringLiteral("Неизвестная ошибка: QLineEdit"));
}

TEST_F(ExceptionHandlerTest, AFailureOfTheRibbonGoesToTheStatusLogOnlyAndExpandsIt)
{
    test::TraceFrame frame;
    app.setFrame(&frame);
    Thrower ribbon;
    // The object name makes the difference: the unnamed Thrower of the first test fails in the
    // same way and reaches both logs.
    ribbon.setObjectName(QStringLiteral("MainPager"));
    deliverBoom(&ribbon);
    EXPECT_EQ(app.statusLog.lineCount(), 1);
    EXPECT_EQ(app.errorLog.entryCount(), 0);
    EXPECT_EQ(frame.expanded, 1);
}

TEST_F(ExceptionHandlerTest, AFailureInsideTheHandlerNeitherRecursesNorEscapes)
{
    int handled = 0;
    Thrower thrower;
    Application::setExceptionHandler([&](const QString&, const QString&, const QString&) {
        ++handled;
        // A second failure while the first is handled, then the handler fails itself.
        deliverBoom(&thrower);
        throw std::runtime_error("handler");
    });
    // Starts as true so that the false checked below must come from deliverBoom().
    bool result = true;
    EXPECT_NO_THROW(result = deliverBoom(&thrower));
    EXPECT_FALSE(result);
    EXPECT_EQ(handled, 1);
    // The outer delivery makes calls 1 and enters the handler, handled 1; the nested delivery
    // makes calls 2 but does not enter the handler again, and the handler's own exception stops at
    // the guard.
    EXPECT_EQ(thrower.calls, 2);

    // The guard is usable again afterwards.
    Application::setExceptionHandler(
        [&](const QString&, const QString&, const QString&) { ++handled; });
    deliverBoom(&thrower);
    EXPECT_EQ(handled, 2);
}

TEST_F(ExceptionHandlerTest, AFailureOnAWorkerThreadIsHandledOnTheMainThread)
{
    QThread* worker = QThread::create([] {
        // Created inside the thread so that it belongs to it: sendEvent() must be called from the
        // receiver's own thread.
        Thrower local;
        deliverBoom(&local);
    });
    worker->start();
    // Blocks without running the main thread's events, so a report posted by the worker is still
    // pending at the next check.
    worker->wait();
    delete worker;
    EXPECT_EQ(app.statusLog.lineCount(), 0);  // nothing touched from the worker
    QCoreApplication::processEvents();
    ASSERT_EQ(app.statusLog.lineCount(), 1);
    // By now `local` is long destroyed, so its class name must have been taken on the worker
    // thread before the report was handed over.
    EXPECT_EQ(app.statusLog.line(0), QStringLiteral("Сбой чтения: Thrower"));
    EXPECT_EQ(app.errorLog.entryCount(), 1);
}

// QLineEdit has no namespace and stays as it is, Thrower is declared inside corvane and comes out
// bare, and a null object gives an empty string.
TEST(ShortClassNameTest, DropsTheNamespace)
{
    QLineEdit edit;
    EXPECT_EQ(shortClassName(&edit), QStringLiteral("QLineEdit"));
    Thrower t;
    EXPECT_EQ(shortClassName(&t), QStringLiteral("Thrower"));
    EXPECT_EQ(shortClassName(nullptr), QString());
}

}  // namespace
}  // namespace corvane

#include "application_test.moc"
