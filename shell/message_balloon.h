#pragma once
// The one message balloon of the program. A message has a title, a text, a
// kind and a button set; showing it is modal and gives the button that
// closed it: 1 OK, 6 Yes, 7 No, 0 when no balloon could be shown.
//
// The caller sets the title, then shows the text (two consecutive named
// texts of one message). The balloon widget installs itself as the
// presenter; tests install a hook that answers instead of a user.
//
// Reading the result: a destructive action goes on only when confirmed()
// (Yes); a balloon that could not be shown therefore counts as No. Only a
// harmless question may use notRefused() (anything but No).
#include <QString>

#include <functional>

namespace corvane {

enum class BalloonKind { Warning = 0, Error = 1, Information = 2, Confirmation = 3 };
enum class BalloonButtons { Ok, YesNo };

// Titles in use.
inline constexpr char kTitleAttention[] = "ВНИМАНИЕ!";
inline constexpr char kTitleNotice[] = "Внимание!";
inline constexpr char kTitleAreYouSure[] = "Вы уверены?";
inline constexpr char kTitleConfirm[] = "Подтвердите!";
inline constexpr char kTitleError[] = "ОШИБКА!";
inline constexpr char kTitleErrorLower[] = "Ошибка!";
// Spelt so in the program's texts; kept for the messages that use it.
inline constexpr char kTitleErrorMisspelt[] = "Ощибка!";
inline constexpr char kTitleDone[] = "ВЫПОЛНЕНО!";
inline constexpr char kTitleChecked[] = "Проверено";
inline constexpr char kTitleSearchDone[] = "Поиск выполнен";

struct BalloonMessage {
    QString title;
    QString text;
    BalloonKind kind = BalloonKind::Information;
    BalloonButtons buttons = BalloonButtons::Ok;
    // An extra check box under the text (none when empty); `checked` holds
    // its state when the box opens (unticked unless asked) and when it closed.
    QString checkBox;
    bool checked = false;
};

class MessageBalloon {
public:
    enum Result { None = 0, Ok = 1, Yes = 6, No = 7 };

    // Shows a message and returns the button that closed it (1, 6 or 7).
    // It sets `checked` of a message with a check box.
    using Presenter = std::function<int(BalloonMessage&)>;

    void setPresenter(Presenter presenter) { presenter_ = std::move(presenter); }
    // Answers every message instead of the presenter while set.
    void setTestHook(Presenter hook) { testHook_ = std::move(hook); }
    void clearTestHook() { testHook_ = nullptr; }

    void setTitle(const QString& title) { title_ = title; }
    QString title() const { return title_; }

    // Shows `text` under the current title. Returns 0 when there is no
    // presenter, when the presenter failed, or when the answer is not a button of the set (for instance Yes to an OK
    // message).
    // Called from a worker thread, the message is shown on the main thread
    // and the worker waits for its answer.
    int show(const QString& text, BalloonKind kind, BalloonButtons buttons);
    int ask(const QString& title, const QString& text, BalloonKind kind, BalloonButtons buttons);
    // The same with an extra check box captioned `checkBox`, ticked at first
    // when `initiallyChecked`; its state when the box closed goes to *checked.
    int askWithCheckBox(const QString& title, const QString& text, BalloonKind kind, BalloonButtons buttons,
                        const QString& checkBox, bool* checked, bool initiallyChecked = false);

    // Success message of an operation: "ВЫПОЛНЕНО!" and the text followed by
    // ". Операция успешно завершена!", information with OK.
    int OperationComplete(const QString& text);

    static bool confirmed(int result) { return result == Yes; }
    static bool notRefused(int result) { return result != No; }

    // The last message shown or attempted.
    const BalloonMessage& lastMessage() const { return last_; }

private:
    int present(const QString& title, const QString& text, BalloonKind kind,
                BalloonButtons buttons, const QString& checkBox = {}, bool* checked = nullptr,
                bool initiallyChecked = false);

    Presenter presenter_;
    Presenter testHook_;
    QString title_;
    BalloonMessage last_;
};

}  // namespace corvane
