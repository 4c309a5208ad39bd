#pragma once
// "Настройка шаблона SMS-уведомлений": the SMS notification template of one
// tracked object (its smservice record): which of ten device events send
// an SMS, their short names, the template with its preview, the
// transliteration switch, the gateway account and the phone. "Применить"
// stores it behind the service access code; "Закрыть" stores nothing.
#include "data/object_options_blob.h"
#include "shell/windows/awaited_answer.h"
#include "intake/object_row_store.h"

#include <QDialog>
#include <QHash>

#include <array>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace corvane {

class ConnectionSource;
class MessageBalloon;
class Objects;

// The SMS gateway whose account the window asks for.
inline constexpr char kSmsGatewayDomain[] = "sms-gateway.example";

class TfmSMS : public QDialog {
    Q_OBJECT
public:
    explicit TfmSMS(QWidget* parent = nullptr);

    // The object whose template is shown (found by id), where the store
    // takes its connection for the options text, and the balloon that says
    // when it was not stored. The connection source outlives the window's
    // use of it.
    void setObject(Objects* objects, ConnectionSource* connections, qint32 idObj,
                   MessageBalloon* balloon = nullptr);
    qint32 objectId() const { return idObj_; }

    std::array<QCheckBox*, 10> ch{};
    std::array<QLineEdit*, 10> ed{};
    QGroupBox* grLogin = nullptr;
    QLineEdit* edLogin = nullptr;
    QLineEdit* edPassword = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    QCheckBox* chTr = nullptr;
    QLineEdit* edPhone = nullptr;
    QPushButton* AdvGlowButton1 = nullptr;  // "Применить"
    QPushButton* TeButton1 = nullptr;       // "Закрыть"

    void FormShow();
    // Every short name whole in its box: the boxes as wide as the widest
    // default name and the widest name shown.
    void fitShortNames();
    void refresh_temp();
    void AdvGlowButton1Click();
    void TeButton1Click();

    // The access-code dialog TfmPassword: true when the code was typed.
    std::function<bool()> askAccessCode;
    // The position of the object selected in the tree, whose settings
    // Objects::sel holds (asked when a save is answered); -1 or unset: none.
    std::function<int()> selectedObject;
    // The clock of the preview (tests fix it).
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

    // "Применить" waits for the store: the buttons are disabled meanwhile.
    // The object in memory takes the record once it is stored, whether the
    // window is still open or not; a failure after closing is still said.
    bool waiting() const { return answer_.waiting(); }
    // Where the window stores (tests follow its answers).
    ObjectRowStore& store() { return store_; }
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void notStored(const QString& why);
    // The store's answer to "Применить", whether the window still waits or not.
    void storeSaved(quint64 ticket, const QString& error);

    // A save asked and not yet answered, by its ticket.
    struct Saving {
        qint32 idObj = 0;
        smservice sms;
        bool dropped = false;  // the window closed meanwhile
    };

    Objects* objects_ = nullptr;
    qint32 idObj_ = 0;
    MessageBalloon* balloon_ = nullptr;
    ObjectRowStore store_;
    AwaitedAnswer answer_;
    QHash<quint64, Saving> saving_;
};

}  // namespace corvane
