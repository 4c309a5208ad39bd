/*
 * Shows and edits the device settings of one tracked object in two sets of pages built by the same
 * code: an editable one for settings to be sent and a read-only one for those the device has
 * taken. Records come from the service, a file or the store into the object's hard and hard2 and
 * reach the widgets as a ProgramForm; savetobase reads the edited form back, checks it and stores
 * the record. What follows a save is kept as a SaveStep and run by afterSave once the store's
 * answer arrives with the awaited ticket. FormShow hides the pages, so a load has to go on to
 * showPages or showFileLoaded before the user sees them again.
 */
#include "intake/windows/tfmuniprog.h"

#include "data/objects.h"
#include "intake/device_settings_exchange.h"
#include "shell/frame.h"
#include "shell/message_balloon.h"
#include "shell/status_log.h"
#include "shell/windows/tfmpassword.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>


namespace corvane {

namespace {

// White is an ordinary editable field, red one that check_form rejected, and yellow a fixed field
// of the new-settings pages. Each style sets the text colour too, so the text stays readable
// whatever the desktop theme.
const QString kWhite = QStringLiteral("background-color: white; color: black;");
const QString kRed = QStringLiteral("background-color: red; color: white;");
const QString kFixed = QStringLiteral("background-color: rgb(240, 205, 42); color: black;");
// Added to the object names of the second set of pages only. The edits and checks maps of both
// sets are keyed by the plain name, so one ProgramForm fits either set.
const QString kSecondSuffix = QStringLiteral("_2");

// The name becomes the widget's object name and its key in the maps, and for a button it also
// decides the widget type (see isRadio). Names are read as Latin-1, captions as UTF-8.
struct Caption {
    const char* name;
    const char* text;
};

// The edit fields of the parameter page in page order, with their captions.
const Caption kSatEdits[] = {
    {"AdvEdit1", "Номер объекта (1...65535)"},
    {"AdvEdit9", "Множитель базового интервала: Х (1...15)"},
    {"AdvEdit11", "Пауза в ПАССИВНОМ режиме (70...65535 сек)"},
    {"AdvEdit12", "Пауза в ДЕЖУРНОМ режиме (120...65535 сек)"},
    {"AdvEdit13", "Пауза в СПЯЩЕМ режиме (600...65535 сек)"},
    {"AdvEdit10", "Активный период SAT (30...65535 сек)"},
    {"AdvEdit14", "Активный период SAT в ТРЕВОЖНОМ режиме (30...65535 сек)"},
    {"AdvEdit15", "Активный период SAT в КОНФИДЕНЦИАЛЬНОМ режиме (30...65535 сек)"},
    {"AdvEdit8", "Величина постоянной времени (1...255)"},
    {"AdvEdit35", "Аналоговый вход 4, интервал в движении: (10...65535 сек)"},
    {"AdvEdit34", "Аналоговый вход 4, интервал на стоянке: (10...65535 сек)"},
    {"AdvEdit2", "Уровень топлива, интервал в движении (10...65535 сек)"},
    {"AdvEdit5", "Уровень топлива, интервал на стоянке (10...65535 сек)"},
    {"AdvEdit3", "Интервал изменения уровня (1...255 сек)"},
    {"AdvEdit4", "Величина изменения уровня (5...10000)"},
    {"AdvEdit6", "Количество импульсов на 0.1 литра (1...65535)"},
    {"AdvEdit7", "Расход топлива, интервал передачи (10...65535 сек)"},
};

// The two buttons of a radio choice have separate rows here; radioPairs joins them later. A name
// that radioPairs returns needs a row here or in kModemChecks, because buildPages puts the
// looked-up button into a group without testing it for null.
const Caption kFlagTexts[] = {
    {"AdvOfficeCheckBox6", "КОНФИДЕНЦИАЛЬНЫЙ режим (передача координат только в тревожном режиме)"},
    {"AdvOfficeRadioButton12", "Базовый интервал передачи сообщений SAT зависит от скорости движения"},
    {"AdvOfficeRadioButton11", "Базовый интервал передачи сообщений SAT постоянный"},
    {"chPoint", "Включить контроль входа \"Тревожная кнопка\""},
    {"AdvOfficeCheckBox1", "Включить контроль входа \"Автосигнализация\""},
    {"AdvOfficeRadioButton9", "от 1.0 сек (>90 км/ч) до 12.7 сек"},
    {"AdvOfficeRadioButton10", "от 3.2 сек (>80 км/ч) до 12.7 сек"},
    {"AdvOfficeRadioButton17", "10 в"},
    {"AdvOfficeRadioButton18", "5 в"},
    {"chSmena2", "Режим калибровки датчика"},
    {"AdvOfficeRadioButton8", "х 1 мс"},
    {"AdvOfficeRadioButton7", "х 100 мс"},
    {"AdvOfficeRadioButton2", "ДУТ-Е \"Стрела\""},
    {"AdvOfficeRadioButton1", "Штатный датчик уровня (показания зависят от бортового напряжения)"},
    {"AdvOfficeCheckBox3", "Передавать значения на стоянках"},
    {"AdvOfficeCheckBox2", "На стоянке"},
    {"AdvOfficeCheckBox7", "В движении"},
    {"AdvOfficeRadioButton4", "12 В"},
    {"AdvOfficeRadioButton3", "24 В"},
    {"AdvOfficeRadioButton6", "5 В"},
    {"AdvOfficeRadioButton5", "10 В"},
    {"chSmena1", "Датчик уровня топлива: Включен"},
    {"AdvOfficeCheckBox4", "Датчик расхода топлива: Включен"},
    {"AdvOfficeCheckBox5", "Включен датчик обратного потока"},
    {"chSmena3", "Включен второй датчик уровня топлива"},
};

// The position in this list is the value kept in ProgramForm::sched, so the order is part of the
// data: index 0 is "1 сек" and index 2 is "6.4...9.5 сек". Inserting or moving a line would change
// the meaning of stored settings.
const char* const kSchedItems[] = {"1 сек",          "3.2...6.3 сек",   "6.4...9.5 сек",   "9.6...12.7 сек",
                                   "12.8...15.9 сек", "16.0...19.1 сек", "19.2...22.3 сек", "22.4...25.5 сек"};

// These rows and the phone rows built in buildPages together supply the fields named in
// kFixedFields, which are looked up there without a null test. Removing a row means removing its
// name from that list as well.
const Caption kModemEdits[] = {
    {"AdvEdit18", "IP адрес/доменное имя сервера:"},
    {"AdvEdit20", "Порт:"},
    {"AdvEdit32", "SIM 1, ID SIM:"},
    {"AdvEdit21", "SIM 1, PIN-код:"},
    {"AdvEdit22", "SIM 1, Точка доступа (APN):"},
    {"AdvEdit23", "SIM 1, Имя пользователя:"},
    {"AdvEdit24", "SIM 1, Пароль:"},
    {"edPhone11", "SIM 1, Номер телефона SIM-карты:"},
    {"AdvEdit33", "SIM 2, ID SIM:"},
    {"AdvEdit16", "SIM 2, PIN-код:"},
    {"AdvEdit17", "SIM 2, Точка доступа (APN):"},
    {"AdvEdit29", "SIM 2, Имя пользователя:"},
    {"AdvEdit30", "SIM 2, Пароль:"},
    {"edPhone12", "SIM 2, Номер телефона SIM-карты:"},
    {"AdvEdit79", "Длительность включения выхода (0..60 сек) 0 - требуется SMS или вызов"},
};

// As in kFlagTexts, a name with the radio prefix becomes a radio button and the others become
// check boxes.
const Caption kModemChecks[] = {
    {"AdvOfficeCheckBox8", "SIM 1: Активная SIM-карта"},
    {"AdvOfficeRadioButton14", "SIM 1: Регистрация только в домашней сети"},
    {"AdvOfficeRadioButton13", "SIM 1: Автоматический выбор сети"},
    {"AdvOfficeCheckBox9", "SIM 2: Активная SIM-карта"},
    {"AdvOfficeRadioButton16", "SIM 2: Регистрация только в домашней сети"},
    {"AdvOfficeRadioButton15", "SIM 2: Автоматический выбор сети"},
    {"AdvOfficeCheckBox32", "Включать выход по входящему звонку "},
};

// Runs parallel to kPhoneChecks: the same index gives the field and the tick of one phone row, so
// both arrays must keep the same order and length.
const char* const kPhoneEdits[4] = {"AdvEdit36", "AdvEdit37", "AdvEdit38", "AdvEdit39"};
const char* const kPhoneChecks[4] = {"AdvOfficeCheckBox10", "AdvOfficeCheckBox11", "AdvOfficeCheckBox12",
                                     "AdvOfficeCheckBox13"};

// The read-only fields of the new-settings pages.
const char* const kFixedFields[] = {"AdvEdit18", "AdvEdit20", "AdvEdit21", "AdvEdit22", "AdvEdit23",
                                    "AdvEdit24", "AdvEdit16", "AdvEdit17", "AdvEdit29", "AdvEdit30",
                                    "AdvEdit36", "edPhone11", "edPhone12"};
// The boxes the user cannot change there.
const char* const kFixedBoxes[] = {"AdvOfficeCheckBox10", "AdvOfficeCheckBox8", "AdvOfficeCheckBox9",
                                   "AdvOfficeRadioButton14", "AdvOfficeRadioButton16", "AdvOfficeRadioButton15"};
// The editable fields that take digits only.
const char* const kDigitFields[] = {"AdvEdit37", "AdvEdit38", "AdvEdit39", "AdvEdit32", "AdvEdit33", "AdvEdit79"};

QString n(const char* s) { return QString::fromLatin1(s); }

// The name alone decides between QRadioButton and QCheckBox in buildPages, and showForm uses the
// same test to decide what it may untick. Renaming a control across this prefix changes both.
bool isRadio(const QString& name) { return name.startsWith(QLatin1String("AdvOfficeRadioButton")); }

// The radio buttons that form one choice: the two values of a bit.
QVector<QPair<QString, QString>> radioPairs()
{
    QVector<QPair<QString, QString>> pairs;
    // A flag with an empty clear name is a plain check box and forms no pair. One with both names
    // is shown as two radio buttons, set for the bit at 1 and clear for the bit at 0.
    for (const ProgramFlag& f : programFlags())
        if (*f.clear)
            pairs.append({n(f.set), n(f.clear)});
    pairs.append({n("AdvOfficeRadioButton14"), n("AdvOfficeRadioButton13")});
    pairs.append({n("AdvOfficeRadioButton16"), n("AdvOfficeRadioButton15")});
    return pairs;
}

}  // namespace

TfmUniprog::TfmUniprog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmUniprog"));
    setWindowTitle(QStringLiteral("Программатор прибора"));
    auto* layout = new QVBoxLayout(this);

    MainPager = new QTabWidget(this);
    MainPager->setObjectName(QStringLiteral("MainPager"));
    opNew = new QWidget;
    opNew->setObjectName(QStringLiteral("opNew"));
    opActual = new QWidget;
    opActual->setObjectName(QStringLiteral("opActual"));
    MainPager->addTab(opNew, QStringLiteral("Новые настройки прибора (на обновление)"));
    MainPager->addTab(opActual, QStringLiteral("Актуальные настройки, принятые прибором"));
    // The set has to be stored in the member itself: applyRules tells the editable pages from the
    // read-only ones by comparing its argument's address with that of fresh.
    fresh = buildPages(QString(), true);
    fresh.pager->setObjectName(QStringLiteral("new2"));
    (new QVBoxLayout(opNew))->addWidget(fresh.pager);
    actual = buildPages(kSecondSuffix, false);
    actual.pager->setObjectName(QStringLiteral("actual2"));
    (new QVBoxLayout(opActual))->addWidget(actual.pager);
    layout->addWidget(MainPager, 1);

    paFirst = new QGroupBox(QStringLiteral("Протокол работы"), this);
    paFirst->setObjectName(QStringLiteral("paFirst"));
    memo = new QListWidget(paFirst);
    memo->setObjectName(QStringLiteral("memo"));
    (new QVBoxLayout(paFirst))->addWidget(memo);
    layout->addWidget(paFirst);

    auto* buttons = new QHBoxLayout;
    auto button = [&](QPushButton*& b, const char* name, const QString& text) {
        b = new QPushButton(text, this);
        b->setObjectName(n(name));
        // Without this, Enter typed in a field of the dialog could press one of these buttons, for
        // instance start a load over the values being edited.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    };
    button(AdvGlowButton4, "AdvGlowButton4", QStringLiteral("Загрузить настройки прибора с сервера"));
    button(AdvGlowButton3, "AdvGlowButton3", QStringLiteral("Загрузить настройки из файла"));
    button(AdvGlowButton2, "AdvGlowButton2", QStringLiteral("Сохранить настройки в файл"));
    button(AdvGlowButton1, "AdvGlowButton1", QStringLiteral("Передать настройки прибора на сервер"));
    buttons->addStretch();
    button(TeButton2, "TeButton2", QStringLiteral("Закрыть"));
    layout->addLayout(buttons);

    connect(AdvGlowButton1, &QPushButton::clicked, this, [this] { AdvGlowButton1Click(); });
    connect(AdvGlowButton2, &QPushButton::clicked, this, [this] { AdvGlowButton2Click(); });
    connect(AdvGlowButton3, &QPushButton::clicked, this, [this] { AdvGlowButton3Click(); });
    connect(AdvGlowButton4, &QPushButton::clicked, this, [this] { AdvGlowButton4Click(); });
    connect(TeButton2, &QPushButton::clicked, this, [this] { TeButton2Click(); });

    // Waiting for the store disables the buttons and the end of the wait enables them, so a second
    // command cannot be started from them while a save or read is under way.
    connect(&answer_, &AwaitedAnswer::waitingChanged, this, [this](bool waiting) { setBusy(waiting); });
    connect(&store_, &ObjectRowStore::saved, this, &TfmUniprog::storeSaved);
    connect(&store_, &ObjectRowStore::hardRead, this, &TfmUniprog::storeHardRead);

    // FormCreate
    memo->clear();
}

void TfmUniprog::setContext(Context context)
{
    // The context is moved into ctx_ first, and the store is then given the connections from ctx_,
    // because the parameter is no longer usable after the move.
    ctx_ = std::move(context);
    store_.setConnections(ctx_.connections);
}

// Closing by TeButton2, Escape or the title bar comes here through reject(). A save already handed
// to the store is not called back, but its answer is no longer taken, so the step left in
// afterSave_ does not run.
void TfmUniprog::done(int result)
{
    // What the store answers from now on belongs to a window that is gone.
    answer_.drop();
    // Otherwise a load cut short by closing would leave the mark set, and a later load_options not
    // started by the button would show the pages.
    showLoadedOptions_ = false;
    QDialog::done(result);
}

// Builds one full set of pages. The suffix keeps object names distinct between the sets, while the
// maps use plain names. With editable false the fields are read-only and the boxes and the
// interval list disabled, and none of the signal connections at the end are made.
TfmUniprog::Pages TfmUniprog::buildPages(const QString& suffix, bool editable)
{
    Pages p;
    p.pager = new QTabWidget;
    auto* sat = new QWidget;
    auto* modem = new QWidget;
    sat->setObjectName(QStringLiteral("rbGrd1") + suffix);
    modem->setObjectName(QStringLiteral("rbGrd2") + suffix);
    p.pager->addTab(sat, QStringLiteral("Параметры передачи SAT"));
    p.pager->addTab(modem, QStringLiteral("Параметры модема"));

    auto edit = [&](QFormLayout* form, const Caption& c) {
        auto* e = new QLineEdit;
        e->setObjectName(n(c.name) + suffix);
        e->setReadOnly(!editable);
        form->addRow(QString::fromUtf8(c.text), e);
        p.edits.insert(n(c.name), e);
        return e;
    };
    auto box = [&](const Caption& c) -> QAbstractButton* {
        const QString name = n(c.name);
        // The cast is needed because the two branches of the conditional have different pointer
        // types with no common one chosen by the language.
        QAbstractButton* b = isRadio(name) ? static_cast<QAbstractButton*>(new QRadioButton(QString::fromUtf8(c.text)))
                                           : new QCheckBox(QString::fromUtf8(c.text));
        b->setObjectName(name + suffix);
        b->setEnabled(editable);
        p.checks.insert(name, b);
        return b;
    };

    auto* satForm = new QFormLayout(sat);
    p.cbSched = new QComboBox;
    p.cbSched->setObjectName(QStringLiteral("cbSched") + suffix);
    for (const char* item : kSchedItems)
        p.cbSched->addItem(QString::fromUtf8(item));
    p.cbSched->setEnabled(editable);
    satForm->addRow(QStringLiteral("Базовый интервал:"), p.cbSched);
    for (const Caption& c : kSatEdits)
        edit(satForm, c);
    for (const Caption& c : kFlagTexts)
        satForm->addRow(box(c));

    auto* modemForm = new QFormLayout(modem);
    for (const Caption& c : kModemEdits)
        edit(modemForm, c);
    for (const Caption& c : kModemChecks)
        modemForm->addRow(box(c));
    auto label = [&](const char* name, const QString& text) {
        auto* l = new QLabel(text);
        l->setObjectName(n(name) + suffix);
        l->setWordWrap(true);
        modemForm->addRow(l);
    };
    label("lbPhones",
          QStringLiteral("Разрешенные номера телефонов для программирования прибора посредством предачи sms-сообщений:"));
    for (int k = 0; k < 4; ++k) {
        auto* row = new QHBoxLayout;
        // The box is made with an empty caption and gets its numbered text on the next line, since
        // the number comes from the loop: k = 0 gives "Телефон №1:".
        QAbstractButton* b = box({kPhoneChecks[k], ""});
        b->setText(QStringLiteral("Телефон №%1:").arg(k + 1));
        auto* e = new QLineEdit;
        e->setObjectName(n(kPhoneEdits[k]) + suffix);
        e->setReadOnly(!editable);
        p.edits.insert(n(kPhoneEdits[k]), e);
        row->addWidget(b);
        row->addWidget(e);
        modemForm->addRow(row);
    }
    label("lbNote1", QStringLiteral("Модем SIM300 (без буквы D) требует IP адрес сервера, а не доменное имя."));
    label("lbNote2", QStringLiteral("После выбора \"Регистрация только в домашней сети\" убедитесь, "
                                    "что модем зарегистрировался в домашней сети."));

    // Radio buttons under one parent exclude each other by default, so all choices on a page would
    // act as a single one. A group for each pair limits the exclusion to its two buttons. The
    // pager owns the groups, so they live as long as the buttons.
    for (const auto& pair : radioPairs()) {
        auto* group = new QButtonGroup(p.pager);
        group->addButton(p.checks.value(pair.first));
        group->addButton(p.checks.value(pair.second));
    }

    // Must come after the phone rows, since AdvEdit36 and AdvOfficeCheckBox10 are created there
    // and the lookups below are not tested for null. The read-only marks are set first because the
    // loop after them uses isReadOnly() to choose which signals a field gets.
    if (editable) {
        for (const char* name : kFixedFields)
            p.edits.value(n(name))->setReadOnly(true);
        for (const char* name : kFixedBoxes)
            p.checks.value(n(name))->setEnabled(false);
        for (auto it = p.edits.cbegin(); it != p.edits.cend(); ++it) {
            QLineEdit* e = it.value();
            if (e->isReadOnly()) {
                connect(e, &QLineEdit::textChanged, this, [this] { noedits(); });
                continue;
            }
            // Selecting text in a field, like giving it focus, turns it white again and so removes
            // a red mark left by the last check.
            connect(e, &QLineEdit::selectionChanged, this, [this, e] { AdvEdit1Click(e); });
            e->installEventFilter(this);
        }
        // These are the controls whose change can enable or disable others. The clicked signal
        // comes from the user and not from setChecked, so showForm can fill the boxes without
        // running the rules on a half-filled form.
        for (const QString& rule : {QStringLiteral("chSmena1"), QStringLiteral("AdvOfficeRadioButton1"),
                                    QStringLiteral("AdvOfficeRadioButton2"), QStringLiteral("AdvOfficeCheckBox3"),
                                    QStringLiteral("AdvOfficeCheckBox4"), QStringLiteral("AdvOfficeCheckBox6"),
                                    QStringLiteral("AdvOfficeRadioButton11"), QStringLiteral("AdvOfficeRadioButton12"),
                                    QStringLiteral("AdvOfficeCheckBox2"), QStringLiteral("AdvOfficeCheckBox7"),
                                    QStringLiteral("AdvOfficeCheckBox32")})
            connect(p.checks.value(rule), &QAbstractButton::clicked, this, [this] { applyRules(fresh); });
    }
    return p;
}

bool TfmUniprog::eventFilter(QObject* watched, QEvent* event)
{
    auto* e = qobject_cast<QLineEdit*>(watched);
    if (e && event->type() == QEvent::FocusIn)
        AdvEdit1Click(e);
    if (e && event->type() == QEvent::KeyPress) {
        // AdvEdit36KeyPress: digits, backspace and Enter only.
        const auto* key = static_cast<QKeyEvent*>(event);
        // The object name can be compared directly with the control names because the filter is
        // installed only on the editable pages, whose suffix is empty.
        const bool numeric = programNumbers().end() != std::find_if(programNumbers().begin(), programNumbers().end(),
                                                                    [e](const ProgramNumber& num) {
                                                                        return e->objectName() == n(num.control);
                                                                    });
        bool digitField = numeric || e->objectName() == n(kMultiplierControl);
        for (const char* name : kDigitFields)
            digitField = digitField || e->objectName() == n(name);
        if (digitField) {
            const QString text = key->text();
            // These keys are recognised by code because some of them carry text, such as the
            // control character of Backspace, and would fail the digit test. Keys without text,
            // such as Shift or Home, pass through the isEmpty() test further down.
            const bool editing = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Return ||
                                 key->key() == Qt::Key_Enter || key->key() == Qt::Key_Left ||
                                 key->key() == Qt::Key_Right || key->key() == Qt::Key_Delete ||
                                 key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
            const bool digit = text.size() == 1 && text[0] >= u'0' && text[0] <= u'9';
            if (!editing && !digit && !text.isEmpty()) {
                QApplication::beep();
                // Returning true keeps the key from the field: "7" goes in, while "a" only beeps.
                // This filters typing alone; the ranges of the values are left to check_form in
                // savetobase.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfmUniprog::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

// Finds the object by id at each call and returns null when there is no object list or the id is
// not in it. The pointer goes into allObjects, so it should not be kept across a service call, a
// dialog or a wait for the store, during which the list may change.
all_obj* TfmUniprog::current()
{
    if (!ctx_.objects)
        return nullptr;
    const int at = ctx_.objects->ind_from_id_obj(idObj_);
    return ctx_.objects->valid(at) ? &ctx_.objects->allObjects[size_t(at)] : nullptr;
}

// Also called after each load to refill the pages, not only when the window opens. It leaves the
// pages and the save and upload buttons hidden; the code that ends the load shows them again.
void TfmUniprog::FormShow()
{
    AdvGlowButton1->setVisible(false);
    AdvGlowButton2->setVisible(false);
    MainPager->setVisible(false);
    refreshs();
}

// The order matters: fields are whitened first, then filled, and the rules run after the values
// they depend on are in place. Whitening also removes red marks, so this has to run before a check
// whose marks should stay.
void TfmUniprog::refreshs()
{
    for (QLineEdit* e : std::as_const(fresh.edits))
        if (!e->isReadOnly())
            AdvEdit1Click(e);
    refresh_datas();
    applyRules(fresh);
    refresh_datas2();
    refresh_controls2();
    noedits();
}

// Copies a form into one set of pages. Names in the form without a widget are skipped, and widgets
// the form does not name keep their state.
void TfmUniprog::showForm(Pages& pages, const ProgramForm& form)
{
    for (auto it = form.text.cbegin(); it != form.text.cend(); ++it)
        if (QLineEdit* e = pages.edits.value(it.key())) {
            // Filling a field must not look like an edit: without the blocker, setText would emit
            // the textChanged and selectionChanged signals connected in buildPages.
            const QSignalBlocker quiet(e);
            e->setText(it.value());
        }
    // Ticked buttons go first, since ticking one radio button clears its partner. The second pass
    // leaves radio buttons out, because a checked button in an exclusive group cannot be unticked
    // by setChecked(false). For a pair that goes from A to B, ticking B is thus enough.
    for (auto it = form.ticked.cbegin(); it != form.ticked.cend(); ++it)
        if (QAbstractButton* b = pages.checks.value(it.key()); b && it.value())
            b->setChecked(true);
    for (auto it = form.ticked.cbegin(); it != form.ticked.cend(); ++it)
        if (QAbstractButton* b = pages.checks.value(it.key()); b && !it.value() && !isRadio(it.key()))
            b->setChecked(false);
    // An index outside the list is moved to the nearest end instead of leaving the list without a
    // selection: with eight items, 9 selects index 7 and -1 selects index 0.
    pages.cbSched->setCurrentIndex(qBound(0, form.sched, pages.cbSched->count() - 1));
}

ProgramForm TfmUniprog::readForm(const Pages& pages) const
{
    ProgramForm form;
    for (auto it = pages.edits.cbegin(); it != pages.edits.cend(); ++it)
        form.text.insert(it.key(), it.value()->text());
    for (auto it = pages.checks.cbegin(); it != pages.checks.cend(); ++it)
        form.ticked.insert(it.key(), it.value()->isChecked());
    form.sched = pages.cbSched->currentIndex();
    return form;
}

// Asks enabling() which controls make sense for the values now shown and applies the answer by
// name. On the read-only pages boxes and the interval list stay disabled whatever the rule says,
// as they have no read-only mode; line edits do, so there the rule can still grey them or not.
void TfmUniprog::applyRules(Pages& pages)
{
    const QHash<QString, bool> rules = enabling(readForm(pages));
    const bool editable = &pages == &fresh;
    for (auto it = rules.cbegin(); it != rules.cend(); ++it) {
        if (it.key() == QLatin1String("cbSched")) {
            pages.cbSched->setEnabled(it.value() && editable);
        } else if (QLineEdit* e = pages.edits.value(it.key())) {
            e->setEnabled(it.value());
        } else if (QAbstractButton* b = pages.checks.value(it.key())) {
            b->setEnabled(it.value() && editable);
        }
    }
}

void TfmUniprog::refresh_datas()
{
    if (all_obj* o = current())
        showForm(fresh, corvane::refresh_datas(o->obj.hard));
}

void TfmUniprog::refresh_datas2()
{
    if (all_obj* o = current())
        showForm(actual, corvane::refresh_datas(o->obj.hard2));
}

void TfmUniprog::refresh_controls2() { applyRules(actual); }

void TfmUniprog::noedits()
{
    for (const char* name : kFixedFields)
        if (QLineEdit* e = fresh.edits.value(n(name)))
            e->setStyleSheet(kFixed);
}

void TfmUniprog::AdvEdit1Click(QLineEdit* field)
{
    if (field && !field->isReadOnly())
        field->setStyleSheet(kWhite);
}

// Checks the editable pages against the object's hard record, then stores that record and runs the
// step. Rejected fields turn red and the page named by the check comes to the front. Since the
// input is the form and not the record, a freshly loaded record must be shown by FormShow before
// this call, or the old field values would be used.
void TfmUniprog::savetobase(SaveStep step)
{
    all_obj* o = current();
    if (!o)
        return afterSave(false, step);
    const ProgramCheck r = check_form(readForm(fresh), o->obj.hard);
    for (const QString& name : r.bad)
        if (QLineEdit* e = fresh.edits.value(name))
            e->setStyleSheet(kRed);
    if (r.page >= 0)
        fresh.pager->setCurrentIndex(r.page);
    // The step runs at once in two cases: with false after a failed check, and with true when the
    // check passed but there is no connection to store through.
    if (!r.ok || !store_.hasConnections())
        return afterSave(r.ok, step);
    // The step is put away before the request is made, so that it is in place when storeSaved gets
    // the answer.
    afterSave_ = std::move(step);
    answer_.await(store_.saveHard(o->obj.row_id, o->obj.hard));
}

void TfmUniprog::storeSaved(quint64 ticket, const QString& error)
{
    // An answer whose ticket is not the one awaited, for instance after done() dropped it, changes
    // nothing here.
    if (!answer_.take(ticket))
        return;
    if (!error.isEmpty())
        errorBalloon(QStringLiteral("Настройки прибора не сохранены: ") + error);
    // The step is moved out before it runs, so afterSave_ is empty by then and whatever the step
    // sets off can store a new one without changing the step in use.
    afterSave(error.isEmpty(), std::exchange(afterSave_, SaveStep()));
}

// Continues a command after its save. A failed save stops a file save or an upload, while a load
// from the service still ends in optionsDone, so that its listeners get an answer.
void TfmUniprog::afterSave(bool saved, const SaveStep& step)
{
    switch (step.next) {
    case AfterSave::LoadActual:
        if (!saved)
            return optionsDone(step.flags);
        log(QStringLiteral("Настройки получены"));
        return loadActual(step.got, step.flags);
    case AfterSave::ShowFileLoaded:
        if (saved)
            return showFileLoaded(step.file);
        // FormShow hid the pages before this save was tried, so they are shown here even though
        // the load did not finish.
        MainPager->setVisible(true);  // the marks must be seen
        MainPager->setTabVisible(MainPager->indexOf(opActual), false);
        return;
    case AfterSave::SaveToFile: {
        if (!saved)
            return;
        // Looked up again, because the object may have left the list while the store was
        // answering.
        all_obj* o = current();
        QString why;
        if (!o || !save_hard_file(step.file, o->obj.hard, &why)) {
            errorBalloon(QStringLiteral("Настройки не сохранены в файл \"") + step.file + QStringLiteral("\": ") + why);
            return;
        }
        doneBalloon(QStringLiteral("Настройки сохранены в файл \"") + step.file + QStringLiteral("\"..."));
        return;
    }
    case AfterSave::Upload:
        if (saved)
            upload();
        return;
    }
}

void TfmUniprog::Memo_Lines_Add(const QString& text)
{
    // The test comes before the line is added, so the list can reach kMaxLogLines + 1 lines; the
    // next line then clears it and becomes the first.
    if (memo->count() > kMaxLogLines)
        memo->clear();
    memo->addItem(text);
    memo->setCurrentRow(memo->count() - 1);
    // repaint() draws at once instead of waiting for the event loop, so a line logged just before
    // a service call is visible while the call runs.
    memo->repaint();
}

void TfmUniprog::log(const QString& line)
{
    Memo_Lines_Add(line);
    if (ctx_.statusLog)
        ctx_.statusLog->Memo_Lines_Add(line, true);
}

void TfmUniprog::doneBalloon(const QString& text)
{
    if (ctx_.balloon)
        ctx_.balloon->ask(QStringLiteral("ВЫПОЛНЕНО!"), text, BalloonKind::Information, BalloonButtons::Ok);
}

void TfmUniprog::errorBalloon(const QString& text)
{
    if (ctx_.balloon)
        ctx_.balloon->ask(QStringLiteral("ОШИБКА!"), text, BalloonKind::Error, BalloonButtons::Ok);
}

void TfmUniprog::hideProgress()
{
    if (ctx_.frame) {
        ctx_.frame->invisible(false);
        ctx_.frame->showBreakButton(false);  // status-bar panel 1 back to no width
    }
}

// Used both for waits on the store, through waitingChanged, and directly around the service calls,
// which return their result in place. The window can still be closed by Escape or the title bar,
// which done() allows for.
void TfmUniprog::setBusy(bool busy)
{
    for (QPushButton* b : {AdvGlowButton1, AdvGlowButton2, AdvGlowButton3, AdvGlowButton4, TeButton2})
        b->setEnabled(!busy);
}

// Reports a failed step and returns true if there was one that concerns the caller. Command 0
// accepts any failure; another value accepts only a failure of that command. So if the request for
// the actual settings failed, the check for the update settings returns false and loadActual
// reports it later.
bool TfmUniprog::fetchFailed(const ProgrammerFetch& got, quint8 command)
{
    if (got.failed == ProgrammerStep::None || (command && got.failedCommand != command))
        return false;
    errorBalloon(QStringLiteral("Настройки не загружены с сервера: ошибка на шаге \"") + programmerStepText(got.failed) +
                 QStringLiteral("\"."));
    return true;
}

// One service call brings both the update and the actual settings; the log lines after it retell
// its steps from the result. The result flags are bits: 1 for non-empty settings for update, 2 for
// non-empty actual ones, so 3 means both. Each early return goes through optionsDone, so the
// caller of the load is told.
void TfmUniprog::load_options()
{
    all_obj* o = current();
    if (!o || !service_)
        return optionsDone(0);
    log(QStringLiteral("Подключение к удаленному сервису"));
    setBusy(true);
    const ProgrammerFetch got = service_->load_options(o->obj);
    setBusy(false);
    // The object is looked up again after the call, before its name is logged or its record is
    // written.
    o = current();
    if (!o)
        return optionsDone(0);
    if (got.failed == ProgrammerStep::Connection) {
        fetchFailed(got, 0);
        return optionsDone(0);
    }
    log(QStringLiteral("Авторизация") + QString::number(o->obj.id_obj) + QLatin1Char(':') + o->obj.name);
    if (got.failed == ProgrammerStep::Login) {
        fetchFailed(got, 0);
        return optionsDone(0);
    }
    int flags = 0;
    log(QStringLiteral("Запрос настроек на обновление прибора"));
    if (fetchFailed(got, kCommandUpdateSettings))
        return optionsDone(flags);
    // With no answer about an update there is nothing new to store, so the save is skipped and the
    // actual settings are handled directly.
    if (!got.updateCame)
        return loadActual(got, flags);
    if (!got.update.isEmpty())
        flags |= 1;
    load_hard_blb(got.update, o->obj.hard);
    // The form has to show the loaded record now, because savetobase reads its values from the
    // form. The fetched result travels in the step, as the actual settings are taken only after
    // the save is answered.
    FormShow();
    savetobase({.next = AfterSave::LoadActual, .got = got, .flags = flags});
}

// Second half of the load, reached directly or after the save. It adds bit 2 to the flags it was
// given: 1 becomes 3 when non-empty actual settings came. They go into hard2 and no save follows
// for them here.
void TfmUniprog::loadActual(const ProgrammerFetch& got, int flags)
{
    log(QStringLiteral("Запрос настроек прибора"));
    if (fetchFailed(got, kCommandActualSettings))
        return optionsDone(flags);
    all_obj* o = current();
    if (got.actualCame && o) {
        if (!got.actual.isEmpty())
            flags |= 2;
        load_hard_blb(got.actual, o->obj.hard2);
        FormShow();
        log(QStringLiteral("Настройки получены"));
    }
    if (flags != 0)
        doneBalloon(QStringLiteral("Настройки загружены с сервера..."));
    else
        errorBalloon(QStringLiteral("Настройки не загружены с сервера: в ответах сервиса нет настроек прибора."));
    optionsDone(flags);
}

// Common end of a load. The pages are shown only if AdvGlowButton4 started it, and the exchange
// clears that mark so it serves one load. The signal goes out in either case, possibly while
// showLoaded is still waiting for the stored record.
void TfmUniprog::optionsDone(int flags)
{
    if (std::exchange(showLoadedOptions_, false))
        showLoaded(flags);
    emit optionsLoaded(flags);
}

void TfmUniprog::AdvGlowButton4Click()
{
    memo->clear();
    // Set before the call, because load_options may reach optionsDone before it returns.
    showLoadedOptions_ = true;
    load_options();
}

// Without settings for update from the service the stored ones are shown.
void TfmUniprog::showLoaded(int flags)
{
    all_obj* o = current();
    if (!(flags & 2))
        Memo_Lines_Add(QStringLiteral("На сервере нет настроек (прибор ни разу не выходил на связь с сервером)"));
    // The stored record is read only when the service sent no settings for update; with bit 1 set,
    // the record in memory is the one just received. Without an object or a connection, the pages
    // show what there is.
    if ((flags & 1) || !o || !store_.hasConnections())
        return showPages(flags);
    // The flags wait in a member because the store's answer brings only the blob; storeHardRead
    // passes them on to showPages.
    readFlags_ = flags;
    answer_.await(store_.readHard(o->obj.row_id));
}

void TfmUniprog::storeHardRead(quint64 ticket, const QByteArray& blob, const QString&)
{
    if (!answer_.take(ticket))
        return;
    all_obj* o = current();
    // A failed or empty read keeps the record in memory as it is, and the pages are shown all the
    // same. FormShow hides them for a moment, so showPages must come after it.
    if (o && !blob.isEmpty()) {
        load_hard_blb(blob, o->obj.hard);
        FormShow();
    }
    showPages(readFlags_);
}

void TfmUniprog::showPages(int flags)
{
    AdvGlowButton1->setVisible(true);
    AdvGlowButton2->setVisible(true);
    MainPager->setVisible(true);
    // The tab of actual settings appears only with bit 2: flags 1 show the new settings alone,
    // flags 2 or 3 show both tabs.
    MainPager->setTabVisible(MainPager->indexOf(opActual), (flags & 2) != 0);
    MainPager->setTabVisible(MainPager->indexOf(opNew), true);
    if (flags == 3)
        Memo_Lines_Add(QStringLiteral("Настроки прибора получены."));
    refreshs();
    hideProgress();
}

void TfmUniprog::AdvGlowButton3Click()
{
    memo->clear();
    // askFileName replaces the system dialog when set; false asks for a file to open, true for one
    // to save. An empty name means the user cancelled.
    const QString file = askFileName ? askFileName(false)
                                     : QFileDialog::getOpenFileName(this, QStringLiteral("Выберите BLB-файл (настройки прибора)"),
                                                                    QString(), QStringLiteral("blb - файлы (*.blb)"));
    // Taken after the dialog, which runs its own event loop, so the pointer is not held while the
    // list may change.
    all_obj* o = current();
    if (file.isEmpty() || !o)
        return;
    if (load_hard_file(file, o->obj.hard) == 0 && !QFileInfo::exists(file))
        Memo_Lines_Add(QStringLiteral("Файл не прочитан: ") + file);
    // Puts the record from the file into the fields, which savetobase reads next; without it the
    // earlier field values would be saved over the loaded ones.
    FormShow();
    savetobase({.next = AfterSave::ShowFileLoaded, .file = file});
}

// Reached after the loaded record passed the check and was stored, or when there is no store
// connection. A file says nothing about what the device has taken, so the tab of actual settings
// is hidden, even if an earlier load had shown it.
void TfmUniprog::showFileLoaded(const QString& file)
{
    const QString text = QStringLiteral("Настройки загружены из файла \"") + file + QStringLiteral("\"...");
    doneBalloon(text);
    Memo_Lines_Add(text);
    Memo_Lines_Add(QStringLiteral("Актуальные настройки прибора неизвестны!"));
    AdvGlowButton1->setVisible(true);
    AdvGlowButton2->setVisible(true);
    MainPager->setVisible(true);
    MainPager->setTabVisible(MainPager->indexOf(opActual), false);
    MainPager->setTabVisible(MainPager->indexOf(opNew), true);
    paFirst->setVisible(true);
    refreshs();
    MainPager->setVisible(true);
    AdvGlowButton1->setVisible(true);
    AdvGlowButton2->setVisible(true);
}

void TfmUniprog::AdvGlowButton2Click()
{
    QString file = askFileName ? askFileName(true)
                               : QFileDialog::getSaveFileName(this, QStringLiteral("Введите имя BLB-файла (настройки прибора)"),
                                                              QString(), QStringLiteral("blb - файлы (*.blb)"));
    if (file.isEmpty())
        return;
    // Only a name without a suffix is completed: "unit" becomes "unit.blb", while "unit.1" already
    // has the suffix "1" and stays as typed.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".blb");
    // The file is written in afterSave, so it is not touched if the check fails or the store
    // reports an error.
    savetobase({.next = AfterSave::SaveToFile, .file = file});
}

void TfmUniprog::AdvGlowButton1Click()
{
    // askAccessCode stands in for the password dialog when set. The lambda is called on the spot,
    // so the dialog exists only in that branch and is gone before the save starts. Without the
    // code nothing is saved or sent.
    const bool code = askAccessCode ? askAccessCode() : [this] {
        TfmPassword dialog(this);
        return dialog.exec() == QDialog::Accepted;
    }();
    if (!code)
        return;
    savetobase({.next = AfterSave::Upload});
}

// Runs only after the save succeeded, so what is sent is the record that passed the check.
// save_f_levels is called before the object is looked up, so the pointer is taken after that hook
// has finished.
void TfmUniprog::upload()
{
    if (ctx_.save_f_levels)
        ctx_.save_f_levels();
    all_obj* o = current();
    if (!o || !service_)
        return;
    setBusy(true);
    const bool sent = service_->upload_device_settings(o->obj);
    setBusy(false);
    if (sent)
        doneBalloon(QStringLiteral("Настройки переданы на сервер..."));
    else
        errorBalloon(QStringLiteral("Настройки не переданы на сервер: сервис не подтвердил прием (подключение, "
                                    "авторизация или ответ; подробности в протоколе)."));
    hideProgress();
}

void TfmUniprog::TeButton2Click()
{
    // The progress display belongs to the main frame and not to this window, so it is reset before
    // the window closes.
    hideProgress();
    reject();
}

}  // namespace corvane
