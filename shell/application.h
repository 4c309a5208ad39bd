#pragma once
// The program's QApplication. It fixes the number and date formats that the
// program relies on and catches every exception that escapes an event
// handler or slot: such a failure is handed to one exception handler
// (MyExcept of the App) with the receiver's class and object name, and the
// event loop goes on.
#include <QApplication>
#include <QString>

#include <exception>
#include <functional>
#include <utility>

namespace corvane {

// The short date format fixed for the whole program.
inline constexpr char kShortDateFormat[] = "dd-MM-yyyy";

class Application : public QApplication {
    Q_OBJECT
public:
    // Receives a failure on the main thread: the class name (without
    // namespace) and object name of the receiver, and the message.
    using ExceptionHandler = std::function<void(const QString& className,
                                                const QString& objectName,
                                                const QString& message)>;

    Application(int& argc, char** argv);
    ~Application() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // The one application-wide handler, installed when the main window is
    // created. Without one, failures go to stderr.
    static void setExceptionHandler(ExceptionHandler handler);

    // Runs `deliver` and turns an exception escaping it into a call of the
    // handler; returns false then. A failure on another thread reaches the
    // handler queued on the main thread. A failure raised while the handler
    // runs is written to stderr and never reaches the handler again.
    template <class Deliver>
    static bool guardedDeliver(QObject* receiver, Deliver&& deliver)
    {
        try {
            return std::forward<Deliver>(deliver)();
        } catch (const std::exception& e) {
            reportFailure(receiver, QString::fromUtf8(e.what()));
        } catch (...) {
            reportFailure(receiver, QStringLiteral("Неизвестная ошибка"));
        }
        return false;
    }

    static void reportFailure(const QObject* receiver, const QString& message);

    // Decimal point ".", no digit grouping, for every locale-aware widget.
    static void fixFormats();
};

// The class name of an object without its namespace ("TForm1", "QLineEdit").
QString shortClassName(const QObject* object);

}  // namespace corvane
