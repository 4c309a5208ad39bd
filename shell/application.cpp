#include "shell/application.h"

#include <QLocale>
#include <QMetaObject>

#include <cstdio>
#include <exception>

namespace corvane {
namespace {

Application::ExceptionHandler& handlerSlot()
{
    static Application::ExceptionHandler handler;
    return handler;
}

bool g_inHandler = false;

void report(QObject* receiver, const QString& message)
{
    if (g_inHandler || !handlerSlot()) {
        std::fprintf(stderr, "corvane: %s: %s\n", message.toLocal8Bit().constData(),
                     shortClassName(receiver).toLocal8Bit().constData());
        return;
    }
    g_inHandler = true;
    try {
        handlerSlot()(receiver, message);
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

bool Application::guardedDeliver(QObject* receiver, const std::function<bool()>& deliver)
{
    try {
        return deliver();
    } catch (const std::exception& e) {
        report(receiver, QString::fromUtf8(e.what()));
    } catch (...) {
        report(receiver, QStringLiteral("Неизвестная ошибка"));
    }
    return false;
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
    return colon < 0 ? name : name.mid(colon + 2);
}

}  // namespace corvane
