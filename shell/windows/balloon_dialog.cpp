/*
 * Shows one message as a modal box and turns the way it was closed into a button number. The
 * constructor lays out icon, title, text, optional check box and buttons; each button stores its
 * number in the dialog and closes it. present() runs the box on its own stack, then reads the
 * stored number and the check state from it, so both have to be fetched before it returns.
 */
#include "shell/windows/balloon_dialog.h"

#include "shell/windows/modal_above.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace corvane {
namespace {

QStyle::StandardPixmap iconOf(BalloonKind kind)
{
    switch (kind) {
    case BalloonKind::Warning: return QStyle::SP_MessageBoxWarning;
    case BalloonKind::Error: return QStyle::SP_MessageBoxCritical;
    case BalloonKind::Confirmation: return QStyle::SP_MessageBoxQuestion;
    // Information leaves the switch for the shared return, which also covers a kind outside the
    // listed cases.
    case BalloonKind::Information: break;
    }
    return QStyle::SP_MessageBoxInformation;
}

}  // namespace

BalloonDialog::BalloonDialog(const BalloonMessage& message, QWidget* parent)
    : QDialog(parent), buttons_(message.buttons)
{
    setObjectName(QStringLiteral("Assistant"));
    setWindowTitle(message.title);
    setModal(true);

    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(iconOf(message.kind)).pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop);

    auto* title = new QLabel(message.title, this);
    title->setObjectName(QStringLiteral("balloonTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    title->setFont(bold);

    auto* text = new QLabel(message.text, this);
    text->setObjectName(QStringLiteral("balloonText"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setMinimumWidth(320);

    auto* box = new QDialogButtonBox(this);
    // Takes the number the button stands for, which decides both its object name and the result
    // stored on a click. The button is returned so that the caller can make it the default.
    auto addButton = [&](const QString& caption, int result, QDialogButtonBox::ButtonRole role) {
        QPushButton* b = box->addButton(caption, role);
        // Named so that a language switch finds the caption.
        b->setObjectName(result == MessageBalloon::Yes  ? QStringLiteral("btYes")
                         : result == MessageBalloon::No ? QStringLiteral("btNo")
                                                        : QStringLiteral("btOK"));
        connect(b, &QPushButton::clicked, this, [this, result] {
            // accept() is used for No as well, because it only ends exec(); the answer travels in
            // result_ and the return value of exec() is ignored.
            result_ = result;
            accept();
        });
        return b;
    };
    if (message.buttons == BalloonButtons::Ok) {
        addButton(QStringLiteral("OK"), MessageBalloon::Ok, QDialogButtonBox::AcceptRole)
            ->setDefault(true);
    } else {
        addButton(QStringLiteral("Да"), MessageBalloon::Yes, QDialogButtonBox::YesRole)
            ->setDefault(true);
        addButton(QStringLiteral("Нет"), MessageBalloon::No, QDialogButtonBox::NoRole);
    }

    auto* body = new QVBoxLayout;
    body->addWidget(title);
    body->addWidget(text, 1);
    // Without a caption no box is created and checkBox_ stays null, which present() has to test
    // for.
    if (!message.checkBox.isEmpty()) {
        checkBox_ = new QCheckBox(message.checkBox, this);
        checkBox_->setObjectName(QStringLiteral("balloonCheck"));
        checkBox_->setChecked(message.checked);
        body->addWidget(checkBox_);
    }
    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addLayout(body, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row, 1);
    layout->addWidget(box);
}

int BalloonDialog::present(BalloonMessage& message, QWidget* parent)
{
    // The box belongs to the window the user is working in (a login dialog
    // that stays on top, a modal dialog), not to the given main window, and
    // is shown above it.
    ModalAbove::install();
    BalloonDialog dialog(message, ModalAbove::ownerWindow(parent));
    dialog.exec();
    // Copied back however the box was closed, Escape included. A message without a check box
    // always comes back with checked false, even if it came in true.
    message.checked = dialog.checkBox_ && dialog.checkBox_->isChecked();
    if (dialog.result_ != MessageBalloon::None)
        return dialog.result_;
    // Only the button handlers set result_, so None here means Escape or the title bar closed the
    // box.
    return dialog.buttons_ == BalloonButtons::Ok ? MessageBalloon::Ok : MessageBalloon::No;
}

}  // namespace corvane
