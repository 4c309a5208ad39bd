/*
 * Brings an exception that escaped event delivery on any thread to one handler on the main thread.
 * notify runs each delivery through guardedDeliver, which passes a failure to reportFailure; from
 * there it goes to invokeHandler, directly or through the main thread's event queue. With no
 * handler installed, or while one is already running, the failure is printed to stderr instead.
 */
#include "shell/application.h"

#include "shell/cached_icons_style.h"

#include <QLocale>
#include <QMetaObject>
#include <QThread>

#include <cstdio>

namespace corvane {
namespace {

// A static inside the function is built at its first use, so the handler can be set or read
// whatever the order of static initialisation.
Application::ExceptionHandler& handlerSlot()
{
    static Application::ExceptionHandler handler;
    return handler;
}

bool g_inHandler = false;  // main thread only

void toStderr(const QString& className, const QString& message)
{
    std::fprintf(stderr, "corvane: %s: %s\n", message.toLocal8Bit().constData(),
                 className.toLocal8Bit().constData());
}

// Main thread only.
void invokeHandler(const QString& className, const QString& objectName, const QString& message)
{
    // Without the flag, a handler that itself delivers events could fail there and be entered
    // again without end.
    if (g_inHandler || !handlerSlot()) {
        toStderr(className, message);
        return;
    }
    g_inHandler = true;
    // Nothing may leave this block: an escaping exception would skip the reset of g_inHandler and
    // send all later failures to stderr.
    try {
        handlerSlot()(className, objectName, message);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "corvane: failure in the exception handler: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "corvane: failure in the exception handler\n");
    }
    g_inHandler = false;
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    fixFormats();
    // The windows ask for the same standard icons again and again.
    setStyle(new CachedIconsStyle);
}

Application::~Application() = default;

bool Application::notify(QObject* receiver, QEvent* event)
{
    return guardedDeliver(receiver, [&] { return QApplication::notify(receiver, event); });
}

void Application::setExceptionHandler(ExceptionHandler handler)
{
    handlerSlot() = std::move(handler);
}

void Application::reportFailure(const QObject* receiver, const QString& message)
{
    // Both names are copied into strings now, because the receiver may be destroyed before the
    // queued call runs.
    const QString className = shortClassName(receiver);
    const QString objectName = receiver ? receiver->objectName() : QString();
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        QMetaObject::invokeMethod(
            app, [className, objectName, message] { invokeHandler(className, objectName, message); },
            Qt::QueuedConnection);
        return;
    }
    invokeHandler(className, objectName, message);
}

void Application::fixFormats()
{
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(c);
}

QString shortClassName(const QObject* object)
{
    if (!object)
        return QString();
    QString name = QString::fromLatin1(object->metaObject()->className());
    const qsizetype colon = name.lastIndexOf(QLatin1String("::"));
    // In "corvane::TForm1" the last "::" is at 7, so the name starts at 9: "TForm1".
    return colon < 0 ? name : name.mid(colon + 2);
}

}  // namespace corvane
