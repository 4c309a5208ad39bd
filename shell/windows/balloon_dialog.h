#pragma once
// The message balloon on screen: a modal box with the title, an icon of the
// message's kind, the text and either "OK" or "Да" / "Нет".
#include "shell/message_balloon.h"

#include <QDialog>

class QCheckBox;

namespace corvane {

class BalloonDialog : public QDialog {
    Q_OBJECT
public:
    BalloonDialog(const BalloonMessage& message, QWidget* parent);

    // Shows the message modally; returns 1 (OK), 6 (Yes) or 7 (No). Closing
    // the box without a button gives OK for an OK message and No otherwise.
    // The extra check box's state goes to message.checked.
    static int present(BalloonMessage& message, QWidget* parent);

private:
    int result_ = MessageBalloon::None;
    BalloonButtons buttons_;
    QCheckBox* checkBox_ = nullptr;
};

}  // namespace corvane
