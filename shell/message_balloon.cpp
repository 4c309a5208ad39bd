#include "shell/message_balloon.h"

#include "platform/worker_call.h"
#include "shell/language.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <exception>

namespace corvane {

int MessageBalloon::show(const QString& text, BalloonKind kind, BalloonButtons buttons)
{
    return present(title_, text, kind, buttons);
}

int MessageBalloon::ask(const QString& title, const QString& text, BalloonKind kind,
                        BalloonButtons buttons)
{
    return present(title, text, kind, buttons);
}

int MessageBalloon::askWithCheckBox(const QString& title, const QString& text, BalloonKind kind,
                                    BalloonButtons buttons, const QString& checkBox, bool* checked,
                                    bool initiallyChecked)
{
    return present(title, text, kind, buttons, checkBox, checked, initiallyChecked);
}

int MessageBalloon::present(const QString& title, const QString& text, BalloonKind kind,
                            BalloonButtons buttons, const QString& checkBox, bool* checked,
                            bool initiallyChecked)
{
    if (checked)
        *checked = false;
    // A worker's question is asked on the main thread, which owns every
    // window; the worker waits for the answer.
    QCoreApplication* application = QCoreApplication::instance();
    if (application && QThread::currentThread() != application->thread()) {
        int result = None;
        QMetaObject::invokeMethod(
            application,
            [&] { result = present(title, text, kind, buttons, checkBox, checked, initiallyChecked); },
            Qt::BlockingQueuedConnection);
        return result;
    }
    title_ = title;
    last_ = BalloonMessage{title, text, kind, buttons, checkBox, !checkBox.isEmpty() && initiallyChecked};
    // While the waits give up for the program's end nothing is asked any
    // more: the answer is 0 (the shutdown asks its own once they have
    // unwound).
    if (NestedWaits::givingUp())
        return None;
    const Presenter& presenter = testHook_ ? testHook_ : presenter_;
    if (!presenter)
        return None;
    int result = None;
    try {
        result = presenter(last_);
        if (checked)
            *checked = !checkBox.isEmpty() && last_.checked;
    } catch (const std::exception&) {
        return None;
    } catch (...) {
        return None;
    }
    const bool valid = buttons == BalloonButtons::Ok ? result == Ok
                                                     : (result == Yes || result == No);
    return valid ? result : None;
}

int MessageBalloon::OperationComplete(const QString& text)
{
    // restr0 "ВЫПОЛНЕНО!", restr1 ". Операция успешно завершена!", in the
    // current language.
    return ask(restr(0), text + restr(1), BalloonKind::Information, BalloonButtons::Ok);
}

}  // namespace corvane
