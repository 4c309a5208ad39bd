#include "shell/message_balloon.h"

#include "shell/language.h"

#include <exception>

namespace corvane {

int MessageBalloon::show(const QString& text, BalloonKind kind, BalloonButtons buttons)
{
    last_ = BalloonMessage{title_, text, kind, buttons};
    const Presenter& present = testHook_ ? testHook_ : presenter_;
    if (!present)
        return None;
    int result = None;
    try {
        result = present(last_);
    } catch (const std::exception&) {
        return None;
    } catch (...) {
        return None;
    }
    const bool valid = buttons == BalloonButtons::Ok ? result == Ok
                                                     : (result == Yes || result == No);
    return valid ? result : None;
}

int MessageBalloon::ask(const QString& title, const QString& text, BalloonKind kind,
                        BalloonButtons buttons)
{
    setTitle(title);
    return show(text, kind, buttons);
}

int MessageBalloon::OperationComplete(const QString& text)
{
    // restr0 "ВЫПОЛНЕНО!", restr1 ". Операция успешно завершена!", in the
    // current language.
    return ask(restr(0), text + restr(1), BalloonKind::Information, BalloonButtons::Ok);
}

}  // namespace corvane
