/*
 * Edits the SMS notification template of one object and saves it without blocking the window.
 * setObject names the object, FormShow fills the widgets from its record in memory, and
 * refresh_temp redraws the preview after changes. Applying asks for an access code, builds a
 * record from the widgets and hands it to the store; the answer returns to storeSaved by ticket,
 * and only then does the object in memory change. Each running save keeps its own copy in saving_,
 * so the answer can still be used after the window has closed.
 */
#include "intake/windows/tfmsms.h"

#include "data/objects.h"
#include "intake/sms_template.h"
#include "platform/worker_call.h"
#include "shell/message_balloon.h"
#include "shell/strings.h"
#include "shell/windows/tfmpassword.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {

namespace {

// The position is the event index used throughout the class: entry k captions ch[k] and ed[k] and
// belongs to names[k], enabled[k] and defaultSmsName(k). Reordering the captions alone would put
// them beside the wrong settings. Pairs need not be neighbours: the battery's discharge is entry 2
// and its recovery entry 9.
const char* const kEventCaptions[10] = {
    "Пропажа бортового питания",       "Восстановление бортового питания", "Разряд встроенного аккумулятора",
    "Нажата тревожная кнопка",          "Восстановление тревожной кнопки",  "Тревога по автосигнализации",
    "Восстановление автосигнализации",  "Срабатывание входа",               "Восстановление входа",
    "Восстановление встроенного аккумулятора",
};

const char* const kHelp[] = {
    "%MESSAGE% - название сообщения",
    "%OBJECT% - название прибора (объекта)",
    "%DATA% - данные сообщения (есть не у всех сообщений)",
    "%VERSION% - версия прибора",
    "%PHONE% - номер телефона активной SIM-карты",
    "%TIME% - время получения сообщения",
};

}  // namespace

TfmSMS::TfmSMS(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSMS"));
    setWindowTitle(QStringLiteral("Настройка шаблона SMS-уведомлений"));
    auto* layout = new QVBoxLayout(this);

    auto* events = new QGridLayout;
    for (int k = 0; k < 10; ++k) {
        ch[size_t(k)] = new QCheckBox(QString::fromUtf8(kEventCaptions[k]), this);
        // Object names count from 1 while the arrays count from 0, so ch[0] is "ch1" and ch[9] is
        // "ch10".
        ch[size_t(k)]->setObjectName(QStringLiteral("ch%1").arg(k + 1));
        ed[size_t(k)] = new QLineEdit(this);
        ed[size_t(k)]->setObjectName(QStringLiteral("ed%1").arg(k + 1));
        events->addWidget(ch[size_t(k)], k, 0);
        events->addWidget(ed[size_t(k)], k, 1);
    }
    layout->addLayout(events);

    grLogin = new QGroupBox(QStringLiteral(" Логин и пароль от сервиса ") + QString::fromLatin1(kSmsGatewayDomain),
                            this);
    grLogin->setObjectName(QStringLiteral("grLogin"));
    auto* login = new QFormLayout(grLogin);
    edLogin = new QLineEdit(grLogin);
    edLogin->setObjectName(QStringLiteral("edLogin"));
    edPassword = new QLineEdit(grLogin);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    login->addRow(QStringLiteral("Логин:"), edLogin);
    login->addRow(QStringLiteral("Пароль:"), edPassword);
    layout->addWidget(grLogin);

    int helpNo = 0;
    for (const char* h : kHelp) {
        auto* help = new QLabel(QString::fromUtf8(h), this);
        help->setObjectName(QStringLiteral("lbHelp%1").arg(++helpNo));
        layout->addWidget(help);
    }
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo2 = new QPlainTextEdit(this);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setReadOnly(true);
    layout->addWidget(Memo1);
    layout->addWidget(Memo2);
    chTr = new QCheckBox(QStringLiteral("Включить транслит (увеличивает длину одного SMS"), this);
    chTr->setObjectName(QStringLiteral("chTr"));
    layout->addWidget(chTr);
    auto* trTail = new QLabel(QStringLiteral("сообщения с 70 до 160 символов)"), this);
    trTail->setObjectName(QStringLiteral("lbTr"));
    layout->addWidget(trTail);
    auto* phone = new QFormLayout;
    edPhone = new QLineEdit(this);
    edPhone->setObjectName(QStringLiteral("edPhone"));
    phone->addRow(QStringLiteral("Телефон для отправки SMS:"), edPhone);
    layout->addLayout(phone);

    auto* buttons = new QHBoxLayout;
    AdvGlowButton1 = new QPushButton(QStringLiteral("Применить"), this);
    AdvGlowButton1->setObjectName(QStringLiteral("AdvGlowButton1"));
    TeButton1 = new QPushButton(QStringLiteral("Закрыть"), this);
    TeButton1->setObjectName(QStringLiteral("TeButton1"));
    buttons->addStretch();
    buttons->addWidget(AdvGlowButton1);
    buttons->addWidget(TeButton1);
    layout->addLayout(buttons);

    // textChanged fires for setPlainText too, which FormShow has to allow for; clicked of chTr
    // does not fire for setChecked.
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] { refresh_temp(); });
    connect(chTr, &QCheckBox::clicked, this, [this] { refresh_temp(); });
    connect(AdvGlowButton1, &QPushButton::clicked, this, [this] { AdvGlowButton1Click(); });
    connect(TeButton1, &QPushButton::clicked, this, [this] { TeButton1Click(); });
    // With both buttons off, the user cannot start a second save while the first is awaited. The
    // window can still be closed with Escape or from its frame, which done takes care of.
    connect(&answer_, &AwaitedAnswer::waitingChanged, this, [this](bool waiting) {
        AdvGlowButton1->setEnabled(!waiting);
        TeButton1->setEnabled(!waiting);
    });
    connect(&store_, &ObjectRowStore::saved, this, &TfmSMS::storeSaved);
}

// Call this before showing the window, since FormShow reads the object at that moment. A save
// already running is not redirected, because its entry in saving_ holds its own object number.
// With null objects the form shows defaults and applying ends in notStored.
void TfmSMS::setObject(Objects* objects, ConnectionSource* connections, qint32 idObj,
                       MessageBalloon* balloon)
{
    balloon_ = balloon;
    objects_ = objects;
    store_.setConnections(connections);
    idObj_ = idObj;
}

// Both accept and reject end here. storeSaved removes its entry before it calls accept, so a save
// that has just succeeded is not among those marked as dropped.
void TfmSMS::done(int result)
{
    // Closed while a save runs: its answer still decides what the object
    // in memory holds, and a failure is still said.
    for (Saving& s : saving_)
        s.dropped = true;
    answer_.drop();
    QDialog::done(result);
}

void TfmSMS::showEvent(QShowEvent* event)
{
    // The fields are loaded from memory again, so edits abandoned by closing the window do not
    // come back at the next showing.
    FormShow();
    QDialog::showEvent(event);
}

void TfmSMS::FormShow()
{
    // Without an object list, or when the number is not found, this stays a default-constructed
    // record and the form is filled from that.
    smservice s;
    if (objects_) {
        const int at = objects_->ind_from_id_obj(idObj_);
        if (at >= 0)
            s = objects_->allObjects[size_t(at)].obj.sms;
    }
    for (int k = 0; k < 10; ++k) {
        const QString& name = s.names[size_t(k)];
        // An empty stored name is displayed as the default one, and applying then writes that
        // visible text into the record explicitly.
        ed[size_t(k)]->setText(name.isEmpty() ? defaultSmsName(k) : name);
        ch[size_t(k)]->setChecked(s.enabled[size_t(k)]);
    }
    // This has to follow the loop, because it measures the texts now standing in the edits.
    fitShortNames();
    edLogin->setText(s.login);
    edPassword->setText(s.password);
    {
        // Without the blocker, setPlainText would refresh the preview while chTr still has its old
        // state. The call at the end draws it once, with everything set.
        const QSignalBlocker quiet(Memo1);
        Memo1->setPlainText(s.text.isEmpty() ? defaultSmsTemplate() : s.text);
    }
    chTr->setChecked(s.translit);
    edPhone->setText(s.phone);
    refresh_temp();
}

// Gives all ten edits the same minimum width. With a widest text of 150 px and zero margins, inner
// is 150 + 4 + 2 = 156, and the style then turns this into the full width with its frame. The
// value is computed afresh each time, so it can also shrink.
void TfmSMS::fitShortNames()
{
    // The widest of the default names (in the interface's language) and of
    // the names shown, with the box's own margins and frame around it.
    int widest = 0;
    for (int k = 0; k < 10; ++k) {
        const QFontMetrics fm = ed[size_t(k)]->fontMetrics();
        widest = std::max({widest, fm.horizontalAdvance(defaultSmsName(k)), fm.horizontalAdvance(ed[size_t(k)]->text())});
    }
    QLineEdit* box = ed[0];
    const QMargins text = box->textMargins();
    const QMargins contents = box->contentsMargins();
    // QLineEdit keeps 2 px of air on either side of its text.
    const int inner = widest + 2 * 2 + text.left() + text.right() + contents.left() + contents.right() + 2;
    QStyleOptionFrame frame;
    frame.initFrom(box);
    frame.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, box);
    const int width = box->style()->sizeFromContents(QStyle::CT_LineEdit, &frame, QSize(inner, box->height()), box).width();
    for (QLineEdit* e : ed)
        e->setMinimumWidth(width);
}

void TfmSMS::refresh_temp()
{
    // The time handed over is that of this refresh; the preview does not follow the clock between
    // edits.
    Memo2->setPlainText(sms_preview(Memo1->toPlainText(), chTr->isChecked(), now()));
}

void TfmSMS::AdvGlowButton1Click()
{
    // askAccessCode, when set, replaces the built-in password dialog; otherwise the lambda is
    // called on the spot. A refusal leaves the window open with the edits untouched.
    const bool code = askAccessCode ? askAccessCode() : [this] {
        TfmPassword dialog(this);
        return dialog.exec() == QDialog::Accepted;
    }();
    if (!code)
        return;
    smservice s;
    for (int k = 0; k < 10; ++k) {
        s.enabled[size_t(k)] = ch[size_t(k)]->isChecked();
        s.names[size_t(k)] = ed[size_t(k)]->text();
    }
    s.login = edLogin->text();
    s.password = edPassword->text();
    // The memo's lines as the text has them: CR LF between lines, each
    // break a blank.
    s.text = replace_cr(Memo1->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
    s.translit = chTr->isChecked();
    s.phone = edPhone->text();
    // With no object list or no connections prepare_sms is skipped, and the default SmsApplied
    // must read as not ok for the check below to stop the save.
    const SmsApplied applied = objects_ && store_.hasConnections() ? prepare_sms(*objects_, idObj_, s) : SmsApplied();
    if (!applied.ok) {
        notStored(applied.error);
        return;
    }
    const quint64 ticket = store_.saveOptions(idObj_, applied.rowId, applied.sel);
    // The record is copied because the widgets and idObj_ may change before the answer comes.
    // storeSaved ignores a ticket it cannot find here, so the entry must exist before the store
    // emits saved.
    saving_.insert(ticket, Saving{idObj_, s, false});
    answer_.await(ticket);
}

// The store's answer to "Применить". The object in memory takes the record
// once it is stored, whether the window still waits or was closed meanwhile.
void TfmSMS::storeSaved(quint64 ticket, const QString& error)
{
    const auto it = saving_.constFind(ticket);
    if (it == saving_.constEnd())
        return;
    // The entry is copied out first, because erasing it invalidates the iterator.
    const Saving s = *it;
    saving_.erase(it);
    // Memory changes only after a successful save, so a failed one leaves the object as it was.
    // Without a selectedObject callback, -1 is passed as the selection.
    if (error.isEmpty() && objects_)
        apply_sms(*objects_, s.idObj, s.sms, selectedObject ? selectedObject() : -1);
    // The window still waits for this ticket: success closes it, while a failure keeps it open
    // with the edits in place for another try.
    if (answer_.take(ticket)) {
        if (error.isEmpty())
            accept();
        else
            notStored(error);
        return;
    }
    // During shutdown no balloon is raised for a window that is already closed.
    if (!error.isEmpty() && s.dropped && !programClosing())
        notStored(error);  // the window is closed: the failure is still said
}

void TfmSMS::notStored(const QString& why)
{
    if (balloon_)
        balloon_->ask(QStringLiteral("ОШИБКА!"), QStringLiteral("Шаблон SMS-уведомлений не сохранен: ") + why,
                      BalloonKind::Error, BalloonButtons::Ok);
}

void TfmSMS::TeButton1Click() { reject(); }

}  // namespace corvane
